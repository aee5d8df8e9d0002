/*
 * Toggles a node's symmetry-root state with a left click. The press picks a node by index, selects
 * it, derives a mirror-plane normal from the view direction, and asks the manager to toggle. The
 * release files a SymmetryRoot record that carries that normal and the value 1.0, then clears the
 * node and the symmetric flag. Camera handling stays on; moves during an editable left drag are
 * swallowed, and all others pass through.
 */
#include "plugins/skelmesh/editing/OperationSymmetryRoot.h"

#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/editing/OperationManager.h"

#include <cmath>

namespace ZEL {
namespace BMesh {

OperationSymmetryRoot::OperationSymmetryRoot(OperationManager* manager_) : OperationBase(manager_)
{
    setCameraEnabled(true);
}

QString OperationSymmetryRoot::typeName() const
{
    return QStringLiteral("BMesh:OperationSymmetryRoot");
}

int OperationSymmetryRoot::mousePress(int x, int y, int button_, int modifiers_)
{
    if (!takePress(x, y, button_, modifiers_))
        return 0;
    const int i = pickNode(x, y);
    if (i < 0)
        return 0;
    // pickNode returns an index into the skeleton's node list, the same number a record uses as
    // the node id.
    node = manager->skeleton().nodes[size_t(i)].get();
    select(i);
    Vec3 o, u;
    viewRay(x, y, o, u);
    const Vec3 a = dominantAxis(u);
    // When the dominant axis is +z the normal is +y. Otherwise it is the axis turned a quarter in
    // the xy plane: axis (1,0,0) gives (0,-1,0), and axis (0,1,0) gives (1,0,0).
    if (std::fabs(a[2] - 1.0) < 1e-7)
        normal = Vec3(0, 1, 0);
    else
        normal = Vec3(a[1], -a[0], 0).normalized();
    symmetric = manager->symmetry();
    manager->toggleSymmetryRoot(node, normal);
    refresh();
    return 0;
}

int OperationSymmetryRoot::mouseMove(int x, int y)
{
    // A left drag while editable is this operation's, which has nothing to
    // do on a move; the camera handler gets it from the node directly.
    if (!(button == 1 && manager->isEditable()))
        passMove(x, y);
    return 0;
}

int OperationSymmetryRoot::mouseRelease(int x, int y, int button_, int modifiers_)
{
    button = 0;
    if (button_ == 1 && manager->isEditable() && node) {
        OperationRecord record = recordOf(node, OperationRecord::SymmetryRoot);
        record.position = normal;
        record.value = 1.0;
        manager->addRecord(record);
        node = nullptr;
        symmetric = false;
        return 0;
    }
    passRelease(x, y, button_, modifiers_);
    return 0;
}

}  // namespace BMesh
}  // namespace ZEL
