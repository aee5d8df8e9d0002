/*
 * On a left press while editing is allowed, grows a child from the node under the cursor, or from
 * the selected one, and drags it in an axis plane through the parent. The release selects the new
 * node and appends an add record to the manager's history. Moves and releases that are not part of
 * an add go to the camera handler.
 */
#include "plugins/skelmesh/editing/OperationAdd.h"

#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

namespace ZEL {
namespace BMesh {

OperationAdd::OperationAdd(OperationManager* manager_) : OperationBase(manager_)
{
    setCameraEnabled(false);
}

QString OperationAdd::typeName() const
{
    return QStringLiteral("BMesh:OperationAdd");
}

int OperationAdd::mousePress(int x, int y, int button_, int modifiers_)
{
    if (!takePress(x, y, button_, modifiers_))
        return 0;
    parent = pickOrSelected(x, y);
    if (!parent)
        return 0;
    Vec3 o, u;
    viewRay(x, y, o, u);
    planePoint = parent->position;
    // The plane faces the axis nearest the view ray: a ray along (0.2, -0.1, -0.97) gives the
    // normal (0, 0, 1), so the node moves at the parent's z.
    planeNormal = dominantAxis(u);
    radius = parent->radius;
    // Symmetry is fixed at the press, so toggling it in the middle of a drag does not change this
    // add.
    symmetric = manager->symmetry();
    newNode = manager->addNode(parent, pointOnPlane(x, y, planePoint, planeNormal), radius, symmetric);
    refresh();
    return 0;
}

int OperationAdd::mouseMove(int x, int y)
{
    if (button == 1 && manager->isEditable() && newNode) {
        manager->setNodePosition(newNode, pointOnPlane(x, y, planePoint, planeNormal), symmetric);
        refresh();
        return 0;
    }
    passMove(x, y);
    return 0;
}

int OperationAdd::mouseRelease(int x, int y, int button_, int modifiers_)
{
    button = 0;
    if (button_ == 1 && manager->isEditable() && newNode) {
        manager->sceneNode()->selectedNode = newNode->id;
        OperationRecord record = recordOf(newNode, OperationRecord::Add);
        record.parentId = parent ? parent->id : -1;
        manager->addRecord(record);
        // Cleared so no later move or release acts on this node.
        parent = nullptr;
        newNode = nullptr;
        symmetric = false;
        return 0;
    }
    passRelease(x, y, button_, modifiers_);
    return 0;
}

}  // namespace BMesh
}  // namespace ZEL
