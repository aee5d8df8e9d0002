#pragma once

#include "plugins/scenegraph/Manipulator.h"

namespace ZEL {
namespace SceneGraph {

class Camera;

// Camera handler with two view angles and a viewing distance: standard
// views on key release (F front, B back, A left, D right, W top, S bottom;
// Up and Down zoom), zoom on the wheel, and rotate / pan hooks for right
// and middle drags that subclasses fill in. The view direction of the
// angles (azimuth a, elevation e, measured from +Z) is
// (cos a sin e, sin a sin e, cos e). Presses with modifiers leave the
// camera alone. Every input operation returns 0.
class NormalManipulator : public Manipulator {
public:
    explicit NormalManipulator(SceneGraphNode* node);

    QString typeName() const override;
    int mouseMove(int x, int y) override;
    int mousePress(int x, int y, int button, int modifiers) override;
    int mouseRelease(int x, int y, int button, int modifiers) override;
    int keyRelease(int& key, int modifiers) override;
    // Distance x 1.1 for delta > 0, else x 0.9; never below 0.5.
    int wheel(float* delta) override;
    // The camera's pan becomes point; the distance becomes dist.
    void focusOn(Vec3& point, double& dist) override;
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    // Azimuth 1e-6, elevation pi/4 at the default distance (Space).
    void resetView() override;
#endif

    // Right drag: turns the view by the angle change of the drag.
    virtual void rotate(int x, int y);
    // Middle drag: nothing here.
    virtual void pan(int x, int y);

    // The eye on its current line through center at `distance`.
    void placeEye();
    // rotationMatrix = the rotation of the angles' direction onto the
    // current eye direction.
    void applyAngles();

    void setFrontView();
    void setBackView();
    void setLeftView();
    void setRightView();
    void setTopView();
    void setBottomView();

    double distance = 0.0;
    double azimuth = 0.0;
    double elevation = 0.0;
    Vec3 target;
    float defaultDistance = 3.0f;
    int lastX = 0;
    int lastY = 0;
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    // Flipped by the P key; read by the plug-in.
    bool flagP = false;
#endif

protected:
    Camera& camera() const;
    // Centre on the target, no pan, the two angles, the default distance.
    void setStandardView(double azimuth, double elevation);
};

}  // namespace SceneGraph
}  // namespace ZEL
