#pragma once

#include "tools/plugin-probe/ProbeOptions.h"

#include <functional>

namespace ZEL {
namespace Probe {

// Runs one probe as the options say and writes its report line by line:
//   author|displayName|key|category|id
//   colour R,G,B,A
//   size S
// and for --create / --edit also (after the plug-in call)
//   mesh vertices V faces F     ("mesh none" for a null result)
//   same object yes|no          (--edit: whether the mesh object was kept)
//   parameters ID P0,P1,...
//   size S
// Lines of the dialog driver ("message TEXT", "loaded yes") come in between.
// Returns 0, or 1 when the library does not load as a modelling plug-in.
int runProbe(const ProbeOptions& options, const std::function<void(const QString&)>& report);

}  // namespace Probe
}  // namespace ZEL
