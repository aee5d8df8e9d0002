#pragma once

#include <memory>

namespace ZEL {

class Camera;
class TrackBallManipulator;

// A 3D scene of the unfold view: its camera with the trackball on it, a
// lighting flag, a light grey background, and the hooks the render widget
// calls. Subclasses draw their content in draw(). Input goes to the
// trackball only while it is enabled. Needs a current OpenGL context from
// initialize() on.
class Scene {
public:
    Scene();
    virtual ~Scene();

    virtual void initialize();
    // Viewport, a 45-degree perspective with near plane 0.01 and far plane
    // five eye-to-centre distances, and the trackball's resize.
    virtual void resize(int width, int height);
    // Background, lights, camera, then draw().
    virtual void paint();
    virtual void draw() = 0;
    virtual void timerTick() {}
    virtual void mouseMove(int x, int y);
    virtual void mousePress(int x, int y, int buttons, int modifiers);
    virtual void mouseRelease(int x, int y, int buttons, int modifiers);
    virtual void keyPress(int key, int modifiers);
    virtual void keyRelease(int key, int modifiers);
    virtual void wheel(float delta);
    // Light 0 directional, light 1 a spot light of 55 degrees.
    virtual void lightModel();

    std::shared_ptr<Camera> camera;
    std::shared_ptr<TrackBallManipulator> manipulator;
    bool lighting = true;
    int tickInterval = 300;  // ms
    int viewWidth = 0;
    int viewHeight = 0;
    // 0: the light grey gradient; 1: the second colour scheme.
    int backgroundMode = 0;

private:
    void drawBackground();
};

}  // namespace ZEL
