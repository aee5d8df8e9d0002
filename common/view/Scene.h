#pragma once

#include <memory>

namespace ZEL {

class Camera;
class TrackBallManipulator;

// Base of every rendered 3D scene. It owns one camera and the trackball
// that moves it, sets up the GL state and the two lights, paints the
// background and the camera transform before handing over to draw(), and
// passes input events to the trackball while it is enabled.
//
// A render widget drives the scene: it calls initializeGL() once,
// resizeGL() on every resize (before the first paint), paintGL() for every
// frame, timerTick() every timerInterval() milliseconds (repainting after it
// when needsRepaint()), and the input operations with window coordinates
// (y from the bottom). All GL operations run with the view's context
// current.
//
// Subclasses draw their content in draw(). A subclass that overrides an
// input operation and still wants the camera to follow calls the base
// operation after its own handling.
class Scene {
public:
    Scene();
    virtual ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // GL state: clear colour, depth test, blending, line smoothing, lights.
    virtual void initializeGL();
    // Stores the size, sets the camera's viewport and tells the trackball.
    virtual void resizeGL(int w, int h);
    // Background (paintBackground()), camera, draw().
    virtual void paintGL();
    // The plain background's pale green (red, green, blue).
    static constexpr unsigned char kBackground[3] = {241, 255, 243};
    // Clears colour, depth and stencil and draws the background over the
    // whole view: the pale green (kBackground), or the gradient for one frame
    // (alternateBackground, which it resets). paintGL() calls it first,
    // with identity matrices, no lighting and no depth test. A scene that
    // keeps a picture of its static content may lay that down here instead.
    virtual void paintBackground();
    // Identity projection and model-view matrices (model-view selected),
    // no lighting, no depth test: the state paintBackground() is called in.
    static void enterViewCoordinates();
    // The content, drawn under the camera transform.
    virtual void draw() = 0;
    // Called every timerInterval() milliseconds; the widget then repaints
    // when needsRepaint() says so.
    virtual void timerTick();
    // Whether the picture would differ from the last frame painted. The
    // base answers yes, so a scene that does not track what it draws is
    // repainted on every tick; a scene that does answers no while nothing
    // changed, and an idle view then draws nothing.
    virtual bool needsRepaint();
    // Whether the input operation just handed over (a pointer, wheel or key
    // operation) may have changed the picture; the widget repaints after an
    // input only when it says so. The base answers yes, so every input
    // repaints; a scene that knows an input left everything as it was
    // answers no, and the press or move costs no frame.
    virtual bool repaintAfterInput();

    virtual void mouseMove(int x, int y);
    virtual void mousePress(int x, int y, int button, int modifiers);
    virtual void mouseRelease(int x, int y, int button, int modifiers);
    virtual void mouseDoubleClick(int x, int y, int button, int modifiers);
    virtual void keyRelease(int* key, int modifiers);
    virtual void keyPress(int* key, int modifiers);
    virtual void wheel(float* delta);

    // Called by paintGL() when lighting is set, before the camera is applied.
    virtual void applyLightModel();

    // Switches GL lighting and the two lights on or off.
    void setLighting(bool on);
    int timerInterval() const;
    Camera* getCamera() const;

    std::shared_ptr<Camera> camera;
    std::shared_ptr<TrackBallManipulator> manipulator;
    bool lighting = true;
    int interval = 300;
    int width = 0;
    int height = 0;
    // 1: paint the alternate (gradient) background at the next paint only.
    int alternateBackground = 0;

private:
    bool manipulatorEnabled() const;
};

}  // namespace ZEL
