/*
 * Camera handler that keeps an azimuth, an elevation and a viewing distance, and turns them into
 * the camera's rotationMatrix and eye position. The eye only ever moves along its line through
 * center (placeEye). The angles never move the eye; they set rotationMatrix (applyAngles) or turn
 * it (rotate). The node's camera must exist before construction, because the constructor already
 * places it.
 */
#include "plugins/scenegraph/NormalManipulator.h"

#include "common/Quaternion.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/SceneGraphNode.h"

#include <Qt>

#include <cmath>

namespace ZEL {
namespace SceneGraph {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Views straight along Z or -X would meet the up vector or a wrap-around.
constexpr double AlmostPi = Pi - 1e-6;

// unit(v), or v itself when it is too short to normalise.
Vec3 directionOf(const Vec3& v)
{
    return v.length() > 1e-7 ? v / v.length() : v;
}

}  // namespace

NormalManipulator::NormalManipulator(SceneGraphNode* node) : Manipulator(node)
{
    Camera& cam = camera();
    target = Vec3();
    defaultDistance = 3.0f;
    cam.center = target;
    cam.pan = Vec3();
    azimuth = -Pi / 4;
    elevation = Pi / 4;
    distance = defaultDistance;
    // The camera starts with eye (1, 0, 0), and the angles give s = (0.5, -0.5, 0.707), so the
    // rotation is acos 0.5 = 60 degrees; placeEye then moves the eye to (3, 0, 0).
    applyAngles();
    placeEye();
}

Camera& NormalManipulator::camera() const
{
    return *node->camera;
}

QString NormalManipulator::typeName() const
{
    return QStringLiteral("NormalManipulator");
}

void NormalManipulator::placeEye()
{
    Camera& cam = camera();
    // A zero eye-center offset stays zero, so an eye sitting on the center stays there whatever
    // the distance.
    cam.eye = cam.center + directionOf(cam.eye - cam.center) * distance;
}

void NormalManipulator::applyAngles()
{
    Camera& cam = camera();
    const Vec3 d = directionOf(cam.eye - cam.center);
    const Vec3 s(std::cos(azimuth) * std::sin(elevation), std::sin(azimuth) * std::sin(elevation),
                 std::cos(elevation));
    Vec3 axis = cross(s, d);
    // When s is parallel or opposite to d there is no cross product; in the opposite case the turn
    // is 180 degrees and any perpendicular axis serves.
    if (axis.length() <= 1e-7) {
        // Any axis perpendicular to s.
        axis = cross(s, Vec3(1.0, 0.0, 0.0));
        if (axis.length() <= 1e-7)
            axis = cross(s, Vec3(0.0, 1.0, 0.0));
    }
    double c = dot(s.normalized(), d.normalized());
    // Rounding can push the dot product of unit vectors past plus or minus 1, where acos gives
    // NaN.
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    // Replaces the rotation outright, so earlier drag turns are dropped.
    cam.rotationMatrix = Quaternion::fromAxisAngle(axis.normalized(), std::acos(c)).toMatrix();
}

void NormalManipulator::setStandardView(double a, double e)
{
    Camera& cam = camera();
    cam.center = target;
    cam.pan = Vec3();
    azimuth = a;
    elevation = e;
    distance = defaultDistance;
    applyAngles();
    placeEye();
}

void NormalManipulator::setFrontView()
{
    setStandardView(0.0, Pi / 2);
}

void NormalManipulator::setBackView()
{
    setStandardView(AlmostPi, Pi / 2);
}

void NormalManipulator::setLeftView()
{
    setStandardView(-Pi / 2, Pi / 2);
}

void NormalManipulator::setRightView()
{
    setStandardView(Pi / 2, Pi / 2);
}

void NormalManipulator::setTopView()
{
    setStandardView(-Pi / 2, 1e-6);
}

void NormalManipulator::setBottomView()
{
    setStandardView(-Pi / 2, AlmostPi);
}

#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
void NormalManipulator::resetView()
{
    setStandardView(1e-6, Pi / 4);
}
#endif

int NormalManipulator::keyRelease(int& key, int mods)
{
    if (mods != 0)
        return 0;
    switch (key) {
    case Qt::Key_F:
        setFrontView();
        break;
    case Qt::Key_B:
        setBackView();
        break;
    case Qt::Key_A:
        setLeftView();
        break;
    case Qt::Key_D:
        setRightView();
        break;
    case Qt::Key_W:
        setTopView();
        break;
    case Qt::Key_S:
        setBottomView();
        break;
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    case Qt::Key_Space:
        resetView();
        break;
    case Qt::Key_P:
        flagP = !flagP;
        break;
#endif
    // Up zooms out (distance x 1.1) and Down zooms in (x 0.9), both through wheel.
    case Qt::Key_Up: {
        float step = 0.1f;
        wheel(&step);
        break;
    }
    case Qt::Key_Down: {
        float step = -0.1f;
        wheel(&step);
        break;
    }
    default:
        break;
    }
    return 0;
}

int NormalManipulator::mousePress(int x, int y, int b, int mods)
{
    button = b;
    modifiers = mods;
    // A modified press keeps the old anchor; mouseMove then ignores the drag, since modifiers
    // stays non-zero until the next press.
    if (mods == 0) {
        lastX = x;
        lastY = y;
    }
    return 0;
}

int NormalManipulator::mouseMove(int x, int y)
{
    if (modifiers != 0)
        return 0;
    if (button == Qt::RightButton)
        rotate(x, y);
    else if (button == Qt::MiddleButton)
        pan(x, y);
    // Updated on plain hovering too, so a later drag measures from the latest pointer position.
    lastX = x;
    lastY = y;
    return 0;
}

int NormalManipulator::mouseRelease(int x, int y, int b, int)
{
    button = 0;
    // A final pan step from the last move to the release point.
    if (modifiers == 0 && b == Qt::MiddleButton)
        pan(x, y);
    return 0;
}

int NormalManipulator::wheel(float* delta)
{
    const float step = delta ? *delta : 0.0f;
    // A null or zero delta counts as negative, so the view zooms in.
    const double factor = step > 0.0f ? 1.1f : 0.9f;
    // Starts from the camera's real eye-center distance: 3 with a positive delta gives 3.3, with a
    // negative one 2.7, and repeated zoom-ins stop at 0.5.
    distance = camera().distance() * factor;
    if (distance < 0.5)
        distance = 0.5;
    placeEye();
    return 0;
}

void NormalManipulator::focusOn(Vec3& point, double& dist)
{
    camera().pan = point;
    distance = dist;
    placeEye();
}

void NormalManipulator::rotate(int x, int y)
{
    Camera& cam = camera();
    const float w = static_cast<float>(cam.viewport.raw(2));
    const float h = static_cast<float>(cam.viewport.raw(3));
    if (w <= 0.0f || h <= 0.0f)
        return;
    const double oldA = azimuth;
    const double oldE = elevation;
    // A full-width drag changes the angle by 8 radians; on an 800-pixel view, a 100-pixel move to
    // the right lowers the azimuth by 1.
    azimuth -= 8.0f * static_cast<float>(x - lastX) / w;
    elevation -= 8.0f * static_cast<float>(y - lastY) / h;
    while (azimuth > Pi)
        azimuth -= 2 * Pi;
    while (azimuth < -Pi)
        azimuth += 2 * Pi;
    while (elevation > 2 * Pi)
        elevation -= 2 * Pi;
    while (elevation < 0.0)
        elevation += 2 * Pi;
    auto dirOf = [](double a, double e) {
        return Vec3(std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e));
    };
    const Vec3 o = dirOf(oldA, oldE);
    const Vec3 n = dirOf(azimuth, elevation);
    // The lambda treats e as the height above the XY plane. The turn is about the axis between the
    // old and new directions, by their chord length, and is skipped when they coincide.
    const Vec3 axis = cross(o, n);
    if (axis.length() <= 1e-7)
        return;
    // Post-multiplied, so the turn acts on scene coordinates before the rotations already held.
    cam.rotationMatrix
        = cam.rotationMatrix
          * Quaternion::fromAxisAngle(axis.normalized(), (n - o).length()).toMatrix();
    distance = cam.distance();
    placeEye();
}

void NormalManipulator::pan(int, int)
{
}

}  // namespace SceneGraph
}  // namespace ZEL
