/*
 * Adapts a scene's camera to the orientation cube's CubeCamera interface. Each call goes through
 * scene->getCamera() at the time of the call, so the adapter follows whatever camera the scene
 * holds then. The adapter stores only the raw scene pointer and owns nothing.
 */
#include "common/widgets3d/CubeCamera.h"

#include "common/view/Camera.h"
#include "common/view/Scene.h"
#include "common/view/TrackBallManipulator.h"

namespace ZEL {

CubeCamera::~CubeCamera() = default;

namespace {

class SceneCubeCamera : public CubeCamera {
public:
    explicit SceneCubeCamera(Scene* scene) : scene(scene) { }

    // Returned by value, so the cube sees the viewport as it is at the time of the call.
    Vec4i viewport() const override { return scene->getCamera()->viewport; }
    // A reference into the camera, so the cube's turns change the camera's own rotation.
    Matrix& rotation() override { return scene->getCamera()->rotation; }
    void resetView() override { scene->getCamera()->home(); }
    Vec3 viewDirection() const override { return scene->getCamera()->viewDirection(); }
    void screenAxes(Vec3& upAxis, Vec3& rightAxis) const override
    {
        // A short-lived trackball on the same camera supplies the screen axes, so the cube's drag
        // uses the same axes as a right-button drag in the scene.
        TrackBallManipulator(scene->getCamera()).screenAxes(upAxis, rightAxis);
    }

private:
    Scene* scene;
};

}  // namespace

// The scene must outlive the returned object, since only its raw pointer is kept.
std::shared_ptr<CubeCamera> sceneCubeCamera(Scene* scene)
{
    return std::make_shared<SceneCubeCamera>(scene);
}

}  // namespace ZEL
