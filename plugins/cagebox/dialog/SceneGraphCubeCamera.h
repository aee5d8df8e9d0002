#pragma once

#include "common/widgets3d/CubeCamera.h"

namespace ZEL {

namespace SceneGraph {
class SceneGraphNode;
}

namespace CageModeling {

// The orientation cube's access to a scene-graph node's camera: its
// viewport and rotation, and its trackball's screen axes. The node
// outlives it.
class SceneGraphCubeCamera : public CubeCamera {
public:
    explicit SceneGraphCubeCamera(SceneGraph::SceneGraphNode* node);

    Vec4i viewport() const override;
    Matrix& rotation() override;
    // Rotation back to the identity and no pan.
    void resetView() override;
    Vec3 viewDirection() const override;
    void screenAxes(Vec3& upAxis, Vec3& rightAxis) const override;

private:
    SceneGraph::SceneGraphNode* node;
};

}  // namespace CageModeling
}  // namespace ZEL
