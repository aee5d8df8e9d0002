/*
 * Turns mouse and wheel input into camera changes. A press records the button, modifiers and start
 * point; each move then turns (right button) or pans (middle button) from the stored point to the
 * new one and stores the new one; a release clears the button; the wheel scales the camera by a
 * fixed step. rotate() and pan() work through the camera's viewport, view direction and pick rays,
 * so they rely on the camera as it was set up for the last frame. Every handler returns 0.
 */
#include "common/view/TrackBallManipulator.h"

#include "common/Geometry.h"
#include "common/view/ViewMath.h"
#include "common/view/Camera.h"

#include <cmath>

namespace ZEL {

namespace {

// Button values as passed in by the scene's input operations; mousePress stores them in button.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;

// The turn step uses this value of pi.
constexpr double kPi = 3.14159;
// |z of screen-up x screen-right| beyond which the view looks straight
// down (or up) on the scene.

}  // namespace

// The camera pointer is passed on to the Manipulator base, which the handlers reach as camera.
TrackBallManipulator::TrackBallManipulator(Camera* camera) : Manipulator(camera) {}

TrackBallManipulator::~TrackBallManipulator() = default;

const char* TrackBallManipulator::name()
{
    return "TrackManipulator";
}

// The stored modifiers block every drag until a press without modifiers clears them. The last
// point is updated on every move, even with no button held, so the next drag's first step is
// measured from where the pointer actually was.
int TrackBallManipulator::mouseMove(int x, int y)
{
    if (modifiers != 0 || leftHeld)
        return 0;
    if (button == kRight)
        rotate(x, y);
    else if (button == kMiddle)
        pan(x, y);
    lastX = x;
    lastY = y;
    return 0;
}

// A press with modifiers keeps the old last point but still stores the modifiers, and mouseMove
// then ignores drags. Only an unmodified left press marks leftHeld, which hands drags over to
// editing.
int TrackBallManipulator::mousePress(int x, int y, int b, int m)
{
    if (m == 0) {
        lastX = x;
        lastY = y;
        if (b == kLeft)
            leftHeld = true;
    }
    button = b;
    modifiers = m;
    return 0;
}

// Uses the modifiers stored at the press, not m, to decide whether to forget the last point.
// Releasing the left button always clears leftHeld.
int TrackBallManipulator::mouseRelease(int x, int y, int b, int m)
{
    if (modifiers == 0) {
        lastX = -1;
        lastY = -1;
    }
    button = 0;
    if (b == kLeft)
        leftHeld = false;
    return 0;
}

// Handled like a press, except that leftHeld is left unchanged.
int TrackBallManipulator::mouseDoubleClick(int x, int y, int b, int m)
{
    if (m == 0) {
        lastX = x;
        lastY = y;
    }
    button = b;
    modifiers = m;
    return 0;
}

// Any positive delta gives 1 + zoomStep (1.05); zero, negative or a null delta gives 1 - zoomStep
// (0.95).
int TrackBallManipulator::wheel(float* delta)
{
    const double f = (delta && *delta > 0.0f) ? 1.0 + zoomStep : 1.0 - zoomStep;
    camera->zoom(f);
    return 0;
}

void TrackBallManipulator::screenAxes(Vec3& upAxis, Vec3& rightAxis)
{
    // The pixel at the middle of the viewport; for a viewport (0, 0, 800, 600) that is (400, 300).
    const Vec4i& vp = camera->viewport;
    const int cx = vp.raw(0) + vp.raw(2) / 2;
    const int cy = vp.raw(1) + vp.raw(3) / 2;
    const Vec3 normal = camera->viewDirection();

    // The point where the pick ray through pixel (x, y) meets the plane through the camera's
    // center, facing the viewer.
    auto hit = [&](int x, int y) {
        Vec3 origin, direction, point;
        camera->pickRay(x, y, origin, direction);
        intersectLinePlane(origin, direction, camera->center, normal, point);
        return point;
    };
    const Vec3 p00 = hit(cx, cy);
    const Vec3 p10 = hit(cx + 1, cy);
    const Vec3 p01 = hit(cx, cy + 1);

    // Differences of one pixel up and one pixel right, made unit length, so only their directions
    // on that plane remain.
    upAxis = p01 - p00;
    upAxis.normalize();
    rightAxis = p10 - p00;
    rightAxis.normalize();
}

// The left axis a (up) and c (right) feed orbitRotation's tilt and pole test.
void TrackBallManipulator::rotate(int x, int y)
{
    Vec3 a, c;
    screenAxes(a, c);
    const int dx = x - lastX;
    const int dy = y - lastY;
    // Whole steps of 3 pixels; the remainder is dropped.
    const double turnAngle = rotationFactor * kPi * (dx / 3);
    // The tilt is rotationFactor * dy, since the up axis has unit length: dy = 10 tilts by 0.03
    // radians.
    orbitRotation(camera->rotation, camera->viewDirection(), a, c, dy, rotationFactor, turnAngle);
}

bool TrackBallManipulator::planeHit(int x, int y, Vec3& point)
{
    Vec3 origin, direction;
    camera->pickRay(x, y, origin, direction);
    direction.normalize();
    // Returns false when the ray does not meet the plane, and pan() then does nothing.
    return intersectLinePlane(origin, direction, camera->center, camera->viewDirection(), point);
}

// A middle drag from (lastX, lastY) to (x, y) adds the difference of the two hit points to the
// camera's pan. If the cursor's hit moves from (0, 0, 0) to (0.2, 0, 0), the pan grows by (0.2, 0,
// 0).
void TrackBallManipulator::pan(int x, int y)
{
    Vec3 from, to;
    if (!planeHit(lastX, lastY, from) || !planeHit(x, y, to))
        return;
    camera->pan += to - from;
}

}  // namespace ZEL
