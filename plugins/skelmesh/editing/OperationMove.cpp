/*
 * Drags a skeleton node with the left button across a plane through the node's position at press
 * time, whose normal is the view ray's dominant axis. The press fixes the node, the plane and the
 * symmetry switch, and places the node under the cursor at once. Each editable left move places it
 * again through the manager. The release files one Move record and forgets the node. Other moves
 * and releases go to the base's pass-through handlers.
 */
#include "plugins/skelmesh/editing/OperationMove.h"

#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/editing/OperationManager.h"

namespace ZEL {
namespace BMesh {

OperationMove::OperationMove(OperationManager* manager_) : OperationBase(manager_)
{
    // Camera handling is off for this operation, unlike the symmetry-root one.
    setCameraEnabled(false);
}

QString OperationMove::typeName() const
{
    return QStringLiteral("BMesh:OperationMove");
}

int OperationMove::mousePress(int x, int y, int button_, int modifiers_)
{
    if (!takePress(x, y, button_, modifiers_))
        return 0;
    node = pickOrSelected(x, y);
    if (!node)
        return 0;
    Vec3 o, u;
    viewRay(x, y, o, u);
    // The symmetry switch is read once per press, so toggling it mid-drag does not change how this
    // drag is mirrored.
    symmetric = manager->symmetry();
    planePoint = node->position;
    planeNormal = dominantAxis(u);
    manager->setNodePosition(node, pointOnPlane(x, y, planePoint, planeNormal), symmetric);
    refresh();
    return 0;
}

int OperationMove::mouseMove(int x, int y)
{
    if (button == 1 && manager->isEditable() && node) {
        manager->setNodePosition(node, pointOnPlane(x, y, planePoint, planeNormal), symmetric);
        refresh();
        return 0;
    }
    passMove(x, y);
    return 0;
}

int OperationMove::mouseRelease(int x, int y, int button_, int modifiers_)
{
    button = 0;
    if (button_ == 1 && manager->isEditable() && node) {
        OperationRecord record = recordOf(node, OperationRecord::Move);
        manager->addRecord(record);
        node = nullptr;
        return 0;
    }
    passRelease(x, y, button_, modifiers_);
    return 0;
}

}  // namespace BMesh
}  // namespace ZEL
