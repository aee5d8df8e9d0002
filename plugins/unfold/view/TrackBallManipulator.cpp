/*
 * Turns mouse drags and wheel steps into camera changes. A press records the start point and
 * whether a drag may begin; each move applies the change since the last point and stores the new
 * one; a release ends the drag.
 */
#include "plugins/unfold/view/TrackBallManipulator.h"

#include "plugins/unfold/view/Camera.h"

#include <Qt>

namespace ZEL {

void TrackBallManipulator::mousePress(int x, int y, int buttons, int modifiers)
{
    EventHandler::mousePress(x, y, buttons, modifiers);
    // Any held modifier blocks the drag until the next press.
    dragging = modifiers == 0;
    lastX = x;
    lastY = y;
}

void TrackBallManipulator::mouseRelease(int x, int y, int buttons, int modifiers)
{
    EventHandler::mouseRelease(x, y, buttons, modifiers);
    dragging = false;
}

void TrackBallManipulator::mouseMove(int x, int y)
{
    if (!dragging || !camera)
        return;
    const int dx = x - lastX;
    const int dy = y - lastY;
    // The right button is tested first, so holding right and middle together rotates.
    if (pressedButtons & Qt::RightButton) {
        const Vec3 view = camera->centre - camera->eye;
        // At 0.005 radians per pixel, a 100-pixel horizontal move turns the view by 0.5 radians.
        camera->rotate(view, dx * rotationFactor);
        camera->rotate(cross(view, camera->up), dy * rotationFactor);
    } else if (pressedButtons & Qt::MiddleButton) {
        Vec3 from, to, direction;
        // Both ray origins lie at depth 0.2, so the pan is the scene-space offset between the old
        // and new cursor points there.
        if (camera->pickRay(lastX, lastY, from, direction) && camera->pickRay(x, y, to, direction))
            camera->pan += to - from;
    }
    lastX = x;
    lastY = y;
}

void TrackBallManipulator::wheel(float delta)
{
    if (!camera)
        return;
    const double factor = delta > 0 ? 1 + zoomStep : 1 - zoomStep;
    // From the default distance of about 282.8, a positive step gives about 297.0, which is inside
    // (10, 1000) and is applied.
    const double next = camera->distance() * factor;
    if (next > 10 && next < 1000)
        camera->eye = camera->centre + (camera->eye - camera->centre) * factor;
}

}  // namespace ZEL
