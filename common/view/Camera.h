#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

namespace ZEL {

class StateDigest;

// Viewing parameters of a 3D view. A model point p is seen through
// lookAt(eye, center, up) * rotation * translate(pan) * p.
//
// apply() loads the view into OpenGL once per frame and keeps a copy of the
// viewport and the matrices it loaded; every geometric query (projection,
// unprojection, pick ray, view direction) answers from that copy, never from
// the live GL state, so input handlers running between frames see the
// geometry of the picture on screen.
//
// The matrix maths is also available without a GL context: projectionFor(),
// viewMatrix() and computeFrame() give the matrices that setViewport() and
// apply() load, so headless code (and tests) can fill the copies.
//
// Window coordinates follow OpenGL: x from the left, y from the bottom.
class Camera {
public:
    Camera();

    // |eye - center|.
    double distance() const;

    // Switches between orthographic and perspective projection; takes
    // effect at the next apply(). Returns the flag.
    bool setOrthographic(bool flag);

    // GL: viewport (0, 0, w, h) and the projection of projectionFor(w, h);
    // leaves the model-view matrix mode selected with the identity loaded.
    // Stores width and height.
    void setViewport(int w, int h);

    // GL: loads the view for a frame with the current distance and leaves
    // one model-view matrix pushed (end it with popMatrix()). Ends with
    // captureMatrices().
    void apply();

    // GL: pops what apply() pushed.
    void popMatrix();

    // GL: reads back viewport and matrices into the copies and places the
    // two directional lights under the complete model-view matrix.
    void captureMatrices();

    // Unit vector from the scene towards the viewer in model coordinates
    // (the eye-space +z axis), from the captured model-view matrix.
    Vec3 viewDirection() const;

    // Ray through window point (x, y) in model coordinates: origin at
    // window depth 0.2, direction to the point at depth 1 (not normalised).
    // Both are zero when the captured matrices cannot be inverted.
    void pickRay(int x, int y, Vec3& origin, Vec3& direction) const;

    // Window coordinates (x, y, depth) of a model point; (0, 0, 0) when the
    // point cannot be projected.
    Vec3 project(const Vec3& p) const;

    // Model point at window coordinates (x, y, depth); (0, 0, 0) when the
    // captured matrices cannot be inverted.
    Vec3 unproject(const Vec3& win) const;

    // projection * modelView * (p, 1), divided by w.
    Vec3 toNormalizedDevice(const Vec3& p) const;

    // --- Headless maths ---

    // The projection matrix that setViewport(w, h) loads at the current
    // distance: orthographic with one pixel spanning 2 * distance / 1370,
    // or perspective with a 45 degree field of view, near plane 0.01 and
    // far plane 5 * distance.
    Matrix projectionFor(int w, int h) const;

    // The model-view matrix that apply() loads.
    Matrix viewMatrix() const;

    // Stores width and height and sets the captured copies to what
    // apply() would capture, without touching OpenGL.
    void computeFrame(int w, int h);
    // The same for the stored width and height.
    void computeFrame();

    // --- Standard view changes ---

    // Moves the eye along the view line so that the distance is multiplied
    // by factor, but only when the new distance lies strictly between 10
    // and 1000. Returns whether the eye moved.
    bool zoom(double factor);

    // The home view: center at the origin, up +z, eye at homeEye, no
    // rotation and no pan.
    void home();

    // Turns the scene by angle radians about its vertical z axis.
    void turn(double angle);

    // Tilts the scene by angle radians about the screen's horizontal axis
    // (taken from the captured model-view matrix).
    void tilt(double angle);

    // Adds what a frame's view is drawn from (eye, centre, up, pan,
    // rotation, size and projection kind) to a scene's fingerprint.
    void addTo(StateDigest& digest) const;

    // Fields, changed directly by the manipulators and the scene.
    Vec3 eye;
    Vec3 homeEye;
    Vec3 center;
    Vec3 up;
    Vec4i viewport;
    Matrix projectionMatrix;
    Matrix modelViewMatrix;
    Matrix rotation;
    Vec3 pan;
    int width = 0;
    int height = 0;
    bool orthographic = false;

private:
    // gluUnProject with the captured copies; false (and out zero) when
    // they cannot be inverted.
    bool unprojectPoint(const Vec3& win, Vec3& out) const;
};

}  // namespace ZEL
