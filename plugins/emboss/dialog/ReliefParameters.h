#pragma once

#include "common/ModelPluginInfo.h"

#include <QStringList>

namespace ZEL {
namespace Plugins {

class ImageModelDesignWidget;

// Id of the relief plug-in, written into every parameter list it stores.
constexpr int kReliefPluginId = 8;
// Entries of a stored parameter list.
constexpr int kReliefParameterCount = 9;

// The dialog's state as the nine stored strings: picture path; "1"/"0"
// for plane/cylinder; "1"/"0" for top/bottom face; width, height, base and
// depth in tenths (edit text times 10, "%1" general format, so "300" or
// "3.5"); Dark Height index; Smooth Degree index.
QStringList reliefParameters(const ImageModelDesignWidget& dialog);

// Sets info's id to 8 and its list to reliefParameters(dialog).
void writeParameters(const ImageModelDesignWidget& dialog, ModelPluginInfo& info);

// Restores the dialog from a stored list of at least nine entries, in
// order: the picture, base model, relief face, then the Width, Height, Base
// and Depth edits (entries read as numbers of tenths), Dark Height and
// Smooth Degree (only an entry reading as 0, 1 or 2). Writing the edits
// runs the dialog's own value handling. Returns false, changing nothing,
// for a shorter list.
bool restoreParameters(ImageModelDesignWidget& dialog, const QStringList& parameters);

}  // namespace Plugins
}  // namespace ZEL
