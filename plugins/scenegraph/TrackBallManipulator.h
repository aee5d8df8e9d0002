#pragma once

#include "plugins/scenegraph/NormalManipulator.h"

namespace ZEL {
namespace SceneGraph {

// The camera handler of every scene node: the standard views and zoom of
// NormalManipulator, a trackball turn on right drags (rotateSpeed radians
// per pixel of drag across the screen) and a pan on middle drags that
// keeps the point under the mouse under it.
class TrackBallManipulator : public NormalManipulator {
public:
    explicit TrackBallManipulator(SceneGraphNode* node);

    QString typeName() const override;
    void rotate(int x, int y) override;
    void pan(int x, int y) override;

    // Unit screen directions in the scene, in the plane through the centre
    // facing the viewer, one pixel right and one pixel up of the viewport's
    // centre (from the captured matrices).
    void screenAxes(Vec3& rightDirection, Vec3& upDirection) const;

    // Where the ray through window point (x, y) meets the plane through
    // the centre facing the viewer; false when it does not.
    bool unprojectToViewPlane(int x, int y, Vec3& point) const;

    double rotateSpeed = 0.005;
};

}  // namespace SceneGraph
}  // namespace ZEL
