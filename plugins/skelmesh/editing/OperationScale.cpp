/*
 * Scales a skeleton node's radius by vertical left drags. The press picks the node, reads the
 * symmetry switch and records the press y. baseRadius is taken only on a press while dragging is
 * false, and is kept until the release. The release files one Scale record, clears dragging and
 * the press position, and forgets the node. Each move sets the radius from baseRadius and the
 * ratio of the current y to the press y.
 */
#include "plugins/skelmesh/editing/OperationScale.h"

#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/editing/OperationManager.h"

#include <cmath>

namespace ZEL {
namespace BMesh {

OperationScale::OperationScale(OperationManager* manager_) : OperationBase(manager_)
{
    setCameraEnabled(false);
}

QString OperationScale::typeName() const
{
    return QStringLiteral("BMesh:OperationScale");
}

int OperationScale::mousePress(int x, int y, int button_, int modifiers_)
{
    if (!takePress(x, y, button_, modifiers_))
        return 0;
    node = pickOrSelected(x, y);
    if (!node)
        return 0;
    Vec3 o, u;
    viewRay(x, y, o, u);
    symmetric = manager->symmetry();
    pressCentre = node->position;
    radiusAtPress = node->radius;
    planeNormal = dominantAxis(u);
    lastMouse = Vec3(x, y, 0);
    // Because of this guard, a repeated press before a release keeps the radius from the first
    // press rather than restarting from the current one.
    if (!dragging) {
        dragging = true;
        baseRadius = node->radius;
    }
    pressMouse = Vec3(x, y, 0);
    return 0;
}

int OperationScale::mouseMove(int x, int y)
{
    if (button == 1 && manager->isEditable() && node) {
        // Example: press y 200 and current y 220 give 1.1^5 ≈ 1.61, so the radius grows by about
        // 61%; y 180 gives 0.9^5 ≈ 0.59.
        double f = std::pow(double(y) / pressMouse[1], 5.0);
        // Catches NaN (e.g. 0/0) and negative ratios from a y below zero; the radius then becomes
        // baseRadius times 1e-5.
        if (!(f > 0.0))
            f = 1e-5;
        manager->setNodeRadius(node, baseRadius * f, symmetric);
        lastMouse = Vec3(x, y, 0);
        refresh();
        return 0;
    }
    passMove(x, y);
    return 0;
}

int OperationScale::mouseRelease(int x, int y, int button_, int modifiers_)
{
    button = 0;
    if (button_ == 1 && manager->isEditable() && node) {
        OperationRecord record = recordOf(node, OperationRecord::Scale);
        manager->addRecord(record);
        pressMouse = Vec3(-1, -1, 0);
        dragging = false;
        node = nullptr;
        return 0;
    }
    passRelease(x, y, button_, modifiers_);
    return 0;
}

}  // namespace BMesh
}  // namespace ZEL
