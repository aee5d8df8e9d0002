/*
 * Holds what the mouse operations share. The pressed button and modifiers are stored at every
 * press and cleared at every release. The helpers pick nodes along the view ray, project the
 * cursor onto a plane, forward events to the camera handler held by the scene node, and build
 * history records from a node. The selection is the scene node's selectedNode index, which is read
 * and written here.
 */
#include "plugins/skelmesh/editing/OperationBase.h"

#include "common/Geometry.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <cmath>

namespace ZEL {
namespace BMesh {

OperationBase::OperationBase(OperationManager* manager_) : manager(manager_) {}

QString OperationBase::handlerName() const
{
    return QStringLiteral("BMesh:OperationEventHandler");
}

QString OperationBase::typeName() const
{
    return QStringLiteral("BMesh:OperationBase");
}

int OperationBase::mousePress(int x, int y, int button_, int modifiers_)
{
    // Stored before the check so a subclass's move handler can test which button is down.
    button = button_;
    modifiers = modifiers_;
    if (drives(button_)) {
        const int i = pickNode(x, y);
        if (i >= 0)
            select(i);
    }
    return 0;
}

int OperationBase::mouseRelease(int, int, int, int)
{
    button = 0;
    return 0;
}

int OperationBase::wheel(float* delta)
{
    // The wheel always goes to the camera, in every operation and whether or not editing is
    // allowed.
    manager->sceneNode()->manipulator->wheel(delta);
    return 0;
}

void OperationBase::viewRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    manager->sceneNode()->camera->unprojectRay(x, y, origin, direction);
    // With a unit direction, dot(oc, u) in pickNode is a distance along the ray.
    direction.normalize();
}

int OperationBase::pickNode(int x, int y) const
{
    Vec3 o, u;
    viewRay(x, y, o, u);
    int best = -1;
    double bestDistance = 0.0;
    const auto& nodes = manager->skeleton().nodes;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Vec3 oc = nodes[i]->position - o;
        const double t = dot(oc, u);
        // Squared distance from the centre to the line, by Pythagoras: a centre at (3, 0, -5) and
        // a ray from the origin along (0, 0, -1) give t = 5, square = 34 - 25 = 9 and d = 3.
        const double square = dot(oc, oc) - t * t;
        // Rounding can make the square slightly negative, so it is clamped before the root is
        // taken.
        const double d = square < 0.0 ? 0.0 : std::sqrt(square);
        if (nodes[i]->radius > d && (best < 0 || d < bestDistance)) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

Vec3 OperationBase::dominantAxis(const Vec3& d)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (az > ax && az > ay)
        return Vec3(0, 0, 1);
    if (ay > ax)
        return Vec3(0, 1, 0);
    return Vec3(1, 0, 0);
}

Vec3 OperationBase::pointOnPlane(int x, int y, const Vec3& planePoint, const Vec3& planeNormal) const
{
    Vec3 o, u;
    viewRay(x, y, o, u);
    Vec3 p;
    if (!intersectLinePlane(o, u, planePoint, planeNormal, p))
        return Vec3(0, 0, 0);
    return p;
}

Node* OperationBase::pickOrSelected(int x, int y) const
{
    int i = pickNode(x, y);
    // With nothing under the cursor the current selection is used; an index out of range,
    // including -1, gives null.
    if (i < 0)
        i = manager->sceneNode()->selectedNode;
    const auto& nodes = manager->skeleton().nodes;
    if (i < 0 || i >= int(nodes.size()))
        return nullptr;
    select(i);
    return nodes[size_t(i)].get();
}

void OperationBase::select(int index) const
{
    manager->sceneNode()->selectedNode = index;
}

bool OperationBase::drives(int button_) const
{
    return button_ == 1 && manager->isEditable();
}

bool OperationBase::takePress(int x, int y, int button_, int modifiers_)
{
    button = button_;
    modifiers = modifiers_;
    if (drives(button_))
        return true;
    passPress(x, y, button_, modifiers_);
    return false;
}

OperationRecord OperationBase::recordOf(const Node* n, int type) const
{
    OperationRecord record;
    record.symmetric = symmetric;
    record.nodeId = n->id;
    record.type = type;
    record.position = n->position;
    // The radius goes in value; replay reads it as the radius of an add or a scale.
    record.value = n->radius;
    return record;
}

void OperationBase::passPress(int x, int y, int button_, int modifiers_)
{
    manager->sceneNode()->manipulator->mousePress(x, y, button_, modifiers_);
}

void OperationBase::passMove(int x, int y)
{
    manager->sceneNode()->manipulator->mouseMove(x, y);
}

void OperationBase::passRelease(int x, int y, int button_, int modifiers_)
{
    manager->sceneNode()->manipulator->mouseRelease(x, y, button_, modifiers_);
}

void OperationBase::setCameraEnabled(bool on) const
{
    manager->sceneNode()->manipulator->enabled = on;
}

void OperationBase::refresh() const
{
    manager->skeleton().refresh();
}

}  // namespace BMesh
}  // namespace ZEL
