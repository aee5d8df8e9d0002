#pragma once

#include "common/plugin/PluginDescriptor.h"

#include <QString>

class QObject;

namespace ZEL {

// Folder path of a plug-in, relative to the working directory:
// "./plugins/" + ("Community" | "Trelsim" | "Tarvo") + "/" + key + "/" + key.
// Callers append ".qm" (translation) or ".png" (button icon).
QString pluginFolderPath(const PluginDescriptor& descriptor);

// The same for a plug-in object; empty when plugin is not a plug-in object.
QString pluginFolderPath(QObject* plugin);

}  // namespace ZEL
