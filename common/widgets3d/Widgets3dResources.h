#pragma once

namespace ZEL {

// Registers the pictures of the in-view buttons and the cube labels
// (":/scene/...") with Qt's resource system. They live in a static library,
// whose resource data the linker would otherwise drop; the classes of this
// folder call it before they load a picture. Safe to call repeatedly.
void ensureWidgets3dResources();

}  // namespace ZEL
