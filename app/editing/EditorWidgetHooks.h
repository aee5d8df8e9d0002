#pragma once

namespace ZEL {

class OperationManager;

// Ties the in-view buttons of the manager's scene to the manager: the align
// button switches its align mode, the lay-down buttons run its lay-down
// operations and the group switch walks its group level. The buttons' own
// camera commands and the focus stay with the scene.
class EditorWidgetHooks {
public:
    // Called by the manager when it joins its scene.
    static void install(OperationManager* manager);
    // Called by the manager when it leaves its scene; the buttons then do
    // nothing for those commands. Leaves hooks of another manager alone.
    static void remove(OperationManager* manager);
};

}  // namespace ZEL
