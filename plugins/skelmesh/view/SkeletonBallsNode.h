#pragma once

#include "common/OMesh.h"
#include "plugins/scenegraph/SceneGraphNode.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"

#include <memory>

namespace ZEL {
namespace SceneGraph {

// The scene of the skeleton dialog: the skeleton's balls (or the generated
// mesh) and up to three translucent work planes. GL: draw() and
// drawOverlay() need a current context; everything else does not.
class SkeletonBallsNode : public SceneGraphNode {
    Q_OBJECT
public:
    SkeletonBallsNode();
    ~SkeletonBallsNode() override;

    // The balls when showSkeleton, else the generated mesh; then the work
    // planes, centred on the view's target.
    void draw() override;
    // The generated mesh from its GPU buffers (rebuilt when buffersDirty).
    void drawOverlay() override;

    unsigned int vertexBuffer = 0;
    unsigned int normalBuffer = 0;
    bool buffersDirty = true;
    std::shared_ptr<BMesh::SkeletonBalls> skeleton;
    std::shared_ptr<OMesh> mesh;
    int selectedNode = -1;
    bool showSkeleton = true;
    bool showXYPlane = false;
    bool showYZPlane = false;
    bool showXZPlane = false;

private:
    void drawBalls();
    void drawWorkPlanes();
    void rebuildBuffers();
    void releaseBuffers();
    int bufferVertexCount = 0;
};

}  // namespace SceneGraph
}  // namespace ZEL
