/*
 * Fills and clears the editing callbacks of the scene's in-view buttons. install copies the
 * buttons' current hook set, replaces its five editing entries with lambdas that reach the manager
 * through a QPointer, and writes the set back. remove nulls the same five entries. Both start from
 * the whole current set, so the camera and focus hooks stay as they were.
 */
#include "app/editing/EditorWidgetHooks.h"

#include "app/editing/OperationManager.h"
#include "app/view/ModelScene.h"
#include "common/widgets3d/SceneGLWidgets.h"
#include "common/widgets3d/SceneWidgetHooks.h"

#include <QPointer>

namespace ZEL {

void EditorWidgetHooks::install(OperationManager* manager)
{
    // Without a scene or its buttons there is nothing to hook, and the call does nothing.
    if (!manager || !manager->scene || !manager->scene->glWidgets)
        return;
    SceneGLWidgets& buttons = *manager->scene->glWidgets;
    SceneWidgetHooks hooks = buttons.hooks;
    // The buttons may outlive the manager in between; a command then does
    // nothing.
    QPointer<OperationManager> m(manager);
    // Once the manager is gone, the align button reads as off.
    hooks.alignMode = [m] { return m ? m->alignMode : false; };
    hooks.setAlignMode = [m](bool on) {
        if (m)
            m->setAlignMode(on);
    };
    hooks.groupSwitch = [m] {
        if (m)
            m->groupSwitch();
    };
    hooks.moveLayDown = [m] {
        if (m)
            m->slotMoveLayDown();
    };
    hooks.rotateLayDown = [m] {
        if (m)
            m->slotRotateLaydown();
    };
    buttons.setHooks(hooks);
}

void EditorWidgetHooks::remove(OperationManager* manager)
{
    if (!manager || !manager->scene || !manager->scene->glWidgets)
        return;
    // Only the manager that the scene works with owns the hooks.
    if (manager->scene->editor != static_cast<SceneEditor*>(manager))
        return;
    SceneGLWidgets& buttons = *manager->scene->glWidgets;
    SceneWidgetHooks hooks = buttons.hooks;
    hooks.alignMode = nullptr;
    hooks.setAlignMode = nullptr;
    hooks.groupSwitch = nullptr;
    hooks.moveLayDown = nullptr;
    hooks.rotateLayDown = nullptr;
    buttons.setHooks(hooks);
}

}  // namespace ZEL
