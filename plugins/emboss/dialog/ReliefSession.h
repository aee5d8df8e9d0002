#pragma once

#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"

#include <memory>

namespace ZEL {
namespace Plugins {

// One run of the relief dialog for a new model. Writes the dialog's final
// state into info whatever the user did. Returns the built mesh (in tenths
// of a millimetre) and sets lastSize to its largest extent; returns an empty
// mesh and leaves lastSize when nothing was built.
std::shared_ptr<OMesh> createRelief(ModelPluginInfo& info, double& lastSize);

// Re-edits a model made by this plug-in: reopens the dialog from info's
// list and, only when the dialog built a new mesh, rewrites the list,
// replaces mesh's contents in place (the object stays the host's) with the
// new relief welded as STL would, and centres and scales it so that half
// its box diagonal is lastSize / 10. Otherwise mesh and info stay as they
// were. Does nothing for another plug-in's id or a list of fewer than nine
// entries (the latter with a line on standard error).
void editRelief(OMesh& mesh, ModelPluginInfo& info, double& lastSize);

}  // namespace Plugins
}  // namespace ZEL
