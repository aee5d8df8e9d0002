#pragma once

#include "common/Vec.h"

#include <array>

namespace ZEL {

// The view's camera: eye (0, -200, 200) looking at the origin with z up,
// then a rotation and a pan applied to the scene.
class Camera {
public:
    Camera();

    // Loads the model-view matrix: look from eye at centre, turn by the
    // rotation, move by the pan; places light 0 at (1.4, -1, 1.8, 0) and
    // light 1 at (-1, 1.5, 0, 0) in these coordinates; pushes the matrix
    // (the caller pops it). Captures the viewport and both matrices for
    // pickRay. Needs a current OpenGL context.
    void setupModelView();

    double distance() const;

    // The ray through window point (x, y) (y up), from depth 0.2 to depth
    // 1 (direction not normalised), through the matrices captured by the
    // last setupModelView. False before any set-up.
    bool pickRay(int x, int y, Vec3& origin, Vec3& direction) const;

    // Turns the rotation by angle (radians) about axis (scene coordinates).
    void rotate(const Vec3& axis, double angle);

    Vec3 eye;
    Vec3 centre;
    Vec3 up;
    // Column-major 4 x 4, as OpenGL takes it.
    std::array<double, 16> rotation;
    Vec3 pan;

private:
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    std::array<int, 4> viewport{};
    bool captured = false;
};

}  // namespace ZEL
