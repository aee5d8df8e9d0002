/*
 * Runs the translate gizmo's picking and dragging. setFrame places the three axes, hitTest chooses
 * an arrow or ring and stores the ray, and each drag compares the new ray with the stored one.
 * Moves shift the origin along the chosen axis. Turns rotate the other two axes one degree at a
 * time. selected and hoveredRing carry the choice between calls until clearSelection or setFrame
 * resets them.
 */
#include "plugins/cagebox/core/OperationAxis.h"

#include "common/Geometry.h"
#include "common/Quaternion.h"
#include "plugins/cagebox/core/CageGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace CageModeling {

namespace {
// One degree in radians: both the step of a ring turn and the least angle a drag must cover before
// a step.
constexpr double OneDegree = 0.017453292519943295;
}

OperationAxis::~OperationAxis() = default;

void OperationAxis::setFrame(const Vec3& point, const Vec3& normal)
{
    origin = point;
    axes[2] = normal.normalized();
    // Axis 0 is perpendicular to both the normal and world Z. For a normal within 1e-7 of ±Z the
    // cross product vanishes, so the world axes are used.
    const Vec3 c = cross(axes[2], Vec3(0.0, 0.0, 1.0));
    if (c.length() > 1e-7) {
        axes[0] = c.normalized();
        axes[1] = cross(axes[0], axes[2]).normalized();
    } else {
        axes[0] = Vec3(1.0, 0.0, 0.0);
        axes[1] = Vec3(0.0, 1.0, 0.0);
    }
    selected = -1;
    hoveredRing = -1;
}

double OperationAxis::ringRadius(int i) const
{
    // For orthonormal axes the sum has length √2, so with size 0.5 the radius is about 0.177.
    return (axes[(i + 2) % 3] + axes[(i + 1) % 3]).length() * 0.25 * size;
}

bool OperationAxis::hitTest(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    // Stops at the first arrow taken. An arrow already taken stays, because selected is not
    // cleared here.
    for (int i = 0; i < 3 && selected == -1; ++i)
        if (pointLineDistance(rayOrigin, rayDirection, origin + axes[i] * size) < 0.3 * size)
            selected = i;
    double best = size;
    for (int i = 0; i < 3; ++i) {
        Vec3 q;
        if (!intersectLinePlane(rayOrigin, rayDirection, origin, axes[i], q))
            continue;
        // How far the ray's hit lies from ring i's circle, measured in the ring's plane.
        const double e = std::fabs((q - origin).length() - ringRadius(i));
        if (e < 0.2 * size && e < best) {
            best = e;
            hoveredRing = i;
        }
    }
    lastRayOrigin = rayOrigin;
    lastRayDirection = rayDirection;
    return selected != -1 || hoveredRing != -1;
}

Vec3 OperationAxis::drag(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    if (selected == -1) {
        turnByRing(rayOrigin, rayDirection);
        return Vec3();
    }
    return moveAlongAxis(rayOrigin, rayDirection);
}

Vec3 OperationAxis::moveAlongAxis(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    const Vec3& a = axes[selected];
    Vec3 q0 = origin;
    Vec3 q1 = origin;
    // Both rays are cut with one plane through the gizmo, facing the new ray. The move is the
    // change of the hit's projection onto the axis.
    intersectLinePlane(lastRayOrigin, lastRayDirection, origin, rayDirection, q0);
    intersectLinePlane(rayOrigin, rayDirection, origin, rayDirection, q1);
    // Example: axis (1,0,0) with hits offset by (0.2,0.1,0) then (0.5,-0.3,0) gives (0.3,0,0);
    // sideways motion is dropped.
    const Vec3 displacement = a * dot(q1 - origin, a) - a * dot(q0 - origin, a);
    lastRayOrigin = rayOrigin;
    lastRayDirection = rayDirection;
    origin += displacement;
    return displacement;
}

void OperationAxis::turnByRing(const Vec3& rayOrigin, const Vec3& rayDirection)
{
    const int h = hoveredRing;
    if (h == -1)
        return;
    Vec3 p0;
    Vec3 p1;
    if (!intersectLinePlane(lastRayOrigin, lastRayDirection, origin, axes[h], p0)
        || !intersectLinePlane(rayOrigin, rayDirection, origin, axes[h], p1))
        return;
    const Vec3 u0 = (p0 - origin).normalized();
    const Vec3 u1 = (p1 - origin).normalized();
    if (std::acos(std::clamp(dot(u0, u1), -1.0, 1.0)) < OneDegree)
        return;  // keep the last ray, so slow drags add up
    // m is the circle's tangent at the old hit. The sign of the hit's movement along m picks the
    // direction, and each accepted drag turns by exactly one degree however far the mouse went.
    const Vec3 m = cross(u0, axes[h]).normalized();
    const double step = dot(u1 - u0, m) < 0.0 ? OneDegree : -OneDegree;
    const Matrix turn = Quaternion::fromAxisAngle(axes[h], step).toMatrix();
    // The ring's own axis is the turning axis, so only the other two change.
    for (int k = 1; k <= 2; ++k) {
        Vec3& axis = axes[(h + k) % 3];
        axis = turn.rotateVector(axis);
    }
    lastRayOrigin = rayOrigin;
    lastRayDirection = rayDirection;
}

Vec3 OperationAxis::selectedDirection() const
{
    return selected == -1 ? Vec3() : axes[selected];
}

void OperationAxis::clearSelection()
{
    selected = -1;
    hoveredRing = -1;
}

}  // namespace CageModeling
}  // namespace ZEL
