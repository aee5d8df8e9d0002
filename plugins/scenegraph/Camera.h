#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

namespace ZEL {
namespace SceneGraph {

// Viewing parameters of a scene-graph view. A scene point p is seen through
// lookAt(eye, center, up) * rotationMatrix * translate(pan) * p, with a
// 45-degree perspective whose far plane lies at 5 x distance().
//
// apply() loads the view into OpenGL once per frame and keeps a copy of the
// viewport and matrices it loaded (captureMatrices); the queries
// (unprojectRay, worldUpVector) answer from that copy, so input handlers
// between frames see the geometry of the picture on screen.
// computeMatrices() fills the same copy without OpenGL.
class Camera {
public:
    // GL: viewport (0, 0, w, h), the perspective for w x h at the current
    // distance, model-view identity (left selected). Stores width and
    // height.
    void setViewport(int w, int h);

    // GL: setViewport(width, height), then pushes one model-view matrix
    // holding the view (the caller pops it) and captures the matrices.
    void apply();

    // GL: reads viewport, projection and model-view back into the copies.
    void captureMatrices();

    // The copies apply() would capture for a w x h view, computed without
    // OpenGL. Stores width and height.
    void computeMatrices(int w, int h);

    // Ray through window point (x, y) (y upwards) from the captured
    // matrices: origin at depth 0.2, direction to the point at depth 1,
    // not normalised. Both zero when the matrices cannot be inverted.
    void unprojectRay(int x, int y, Vec3& origin, Vec3& direction) const;

    // The up vector turned by the inverse rotation of the captured
    // model-view: with up (0, 0, 1), the world direction from the scene
    // towards the viewer. Unit length unless shorter than 1e-7.
    Vec3 worldUpVector() const;

    // |eye - center|.
    double distance() const;

    Vec3 eye {1.0, 0.0, 0.0};
    Vec3 center {0.0, 0.0, 0.0};
    Vec3 up {0.0, 0.0, 1.0};
    Vec4i viewport;
    Matrix projectionMatrix;
    Matrix modelviewMatrix;
    // Extra rotation after the look-at; the trackball turns it.
    Matrix rotationMatrix;
    // Translation after the rotation.
    Vec3 pan;
    int width = 0;
    int height = 0;
};

}  // namespace SceneGraph
}  // namespace ZEL
