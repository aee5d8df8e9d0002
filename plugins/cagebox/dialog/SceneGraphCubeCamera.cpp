/*
 * Every call forwards to the node's live camera or trackball, so the cube always sees the view's
 * current state and keeps no copies. rotation hands out a reference that the cube writes through
 * directly.
 */
#include "plugins/cagebox/dialog/SceneGraphCubeCamera.h"

#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/SceneGraphNode.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

namespace ZEL {
namespace CageModeling {

SceneGraphCubeCamera::SceneGraphCubeCamera(SceneGraph::SceneGraphNode* node) : node(node)
{
}

Vec4i SceneGraphCubeCamera::viewport() const
{
    return node->camera->viewport;
}

Matrix& SceneGraphCubeCamera::rotation()
{
    return node->camera->rotationMatrix;
}

void SceneGraphCubeCamera::resetView()
{
    node->camera->rotationMatrix.setIdentity();
    node->camera->pan = Vec3();
}

Vec3 SceneGraphCubeCamera::viewDirection() const
{
    return node->camera->worldUpVector();
}

void SceneGraphCubeCamera::screenAxes(Vec3& upAxis, Vec3& rightAxis) const
{
    // The trackball takes the right axis first, so the two arguments are swapped here.
    node->manipulator->screenAxes(rightAxis, upAxis);
}

}  // namespace CageModeling
}  // namespace ZEL
