#pragma once

#include "common/Vec.h"
#include "common/view/Manipulator.h"

namespace ZEL {

// Camera manipulator of every scene: a right-button drag turns the scene,
// a middle-button drag pans it, the wheel zooms. The left button belongs to
// editing: while it is held (after a press without modifiers) the trackball
// ignores drags. A press with a modifier key held blocks every drag until
// the next press without modifiers. It never reports an event as consumed.
class TrackBallManipulator : public Manipulator {
public:
    explicit TrackBallManipulator(Camera* camera);
    ~TrackBallManipulator() override;

    const char* name() override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;
    int mouseDoubleClick(int x, int y, int button, int modifiers) override;
    int wheel(float* delta) override;

    // Turns the scene for a drag from (lastX, lastY) to (x, y): horizontal
    // movement turns about the vertical z axis in steps of 3 pixels,
    // vertical movement tilts about the screen's horizontal axis, except
    // past the poles.
    void rotate(int x, int y);

    // Moves the camera's pan so that the point under the cursor on the
    // plane through the camera's center follows the cursor.
    void pan(int x, int y);

    // Hit of the (normalised) pick ray through (x, y) with the plane
    // through the camera's center facing the viewer.
    bool planeHit(int x, int y, Vec3& point);

    // Unit model-space vectors of one pixel up and one pixel right on that
    // plane at the centre of the view.
    void screenAxes(Vec3& upAxis, Vec3& rightAxis);

    double rotationFactor = 0.003;
    double zoomStep = 0.05;
    int lastX = -1;
    int lastY = -1;
    bool leftHeld = false;
};

}  // namespace ZEL
