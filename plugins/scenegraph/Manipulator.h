#pragma once

#include "common/Vec.h"
#include "plugins/scenegraph/EventHandler.h"

namespace ZEL {
namespace SceneGraph {

class SceneGraphNode;

// A handler that drives the camera of a scene node (the node's camera
// handler). Enabled from the start.
class Manipulator : public EventHandler {
public:
    // The node is not owned and outlives the manipulator.
    explicit Manipulator(SceneGraphNode* node);

    bool isManipulator() const override;
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    // Back to the start-up view; nothing here.
    virtual void resetView();
#endif
    // Looks at point from dist; nothing here.
    virtual void focusOn(Vec3& point, double& dist);

    SceneGraphNode* node;
};

}  // namespace SceneGraph
}  // namespace ZEL
