/*
 * Trackball camera handler. It adopts the camera placement made by the base constructor as its
 * target and default distance. It turns rotationMatrix for right drags and shifts the camera's pan
 * for middle drags. Both work on the plane through the camera's center perpendicular to
 * worldUpVector, using the matrices captured at the last frame.
 */
#include "plugins/scenegraph/TrackBallManipulator.h"

#include "common/Geometry.h"
#include "common/Quaternion.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/SceneGraphNode.h"

namespace ZEL {
namespace SceneGraph {

TrackBallManipulator::TrackBallManipulator(SceneGraphNode* node) : NormalManipulator(node)
{
    const Camera& cam = camera();
    target = cam.center;
    distance = cam.distance();
    // Base construction already placed the eye at distance 3, so this is 3 as well.
    defaultDistance = static_cast<float>(distance);
    // Radians per unit of drag: 100 pixels along one screen axis turn 0.5 radians.
    rotateSpeed = 0.005;
}

QString TrackBallManipulator::typeName() const
{
    return QStringLiteral("TrackManipulator");
}

void TrackBallManipulator::screenAxes(Vec3& rightDirection, Vec3& upDirection) const
{
    const Camera& cam = camera();
    const int cx = cam.viewport.raw(0) + cam.viewport.raw(2) / 2;
    const int cy = cam.viewport.raw(1) + cam.viewport.raw(3) / 2;
    const Vec3 normal = cam.worldUpVector();
    auto hit = [&](int x, int y) {
        Vec3 o;
        Vec3 d;
        cam.unprojectRay(x, y, o, d);
        Vec3 p;
        intersectLinePlane(o, d, cam.center, normal, p);
        return p;
    };
    // The hits of the center pixel and of its right and upper neighbours give the plane directions
    // that screen right and screen up map to.
    const Vec3 p0 = hit(cx, cy);
    const Vec3 p1 = hit(cx + 1, cy);
    const Vec3 p2 = hit(cx, cy + 1);
    upDirection = (p2 - p0).normalize();
    rightDirection = (p1 - p0).normalize();
}

void TrackBallManipulator::rotate(int x, int y)
{
    Camera& cam = camera();
    Vec3 right;
    Vec3 upDir;
    screenAxes(right, upDir);
    Vec3 drag = right * static_cast<double>(x - lastX) + upDir * static_cast<double>(y - lastY);
    const double length = drag.length();
    drag.normalize();
    // The axis is perpendicular to both the drag and the view normal.
    const Vec3 axis = cross(cam.worldUpVector(), drag).normalize();
    cam.rotationMatrix
        = cam.rotationMatrix * Quaternion::fromAxisAngle(axis, rotateSpeed * length).toMatrix();
}

bool TrackBallManipulator::unprojectToViewPlane(int x, int y, Vec3& point) const
{
    const Camera& cam = camera();
    Vec3 o;
    Vec3 d;
    cam.unprojectRay(x, y, o, d);
    d.normalize();
    return intersectLinePlane(o, d, cam.center, cam.worldUpVector(), point);
}

void TrackBallManipulator::pan(int x, int y)
{
    Vec3 a;
    Vec3 b;
    // Pans only when both rays meet the plane.
    if (unprojectToViewPlane(lastX, lastY, a) && unprojectToViewPlane(x, y, b))
        camera().pan += b - a;
}

}  // namespace SceneGraph
}  // namespace ZEL
