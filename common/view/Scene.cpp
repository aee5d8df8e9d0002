/*
 * Holds what a 3D view draws from: a camera, a trackball manipulator on it, the size and the
 * lighting flag. It also carries out the widget's GL callbacks. paintGL() clears and paints the
 * background under identity matrices, then lets the camera load the view, calls draw() under it
 * and pops the view again. Input operations go to the manipulator only while it exists and is
 * enabled, and their return values are dropped.
 */
#include "common/view/Scene.h"

#include "common/view/Camera.h"
#include "common/view/TrackBallManipulator.h"

#include <GL/glew.h>

namespace ZEL {

Scene::Scene()
    : camera(std::make_shared<Camera>()),
      manipulator(std::make_shared<TrackBallManipulator>(camera.get()))
{
    lighting = true;
    interval = 300;
    alternateBackground = 0;
}

Scene::~Scene()
{
    // The trackball points at the camera: it goes first.
    manipulator.reset();
    camera.reset();
}

void Scene::initializeGL()
{
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // The stored flag is applied now that a context exists; setLighting() needs one current.
    setLighting(lighting);
}

void Scene::resizeGL(int w, int h)
{
    // Kept for paintBackground(), which sizes its quad from them.
    width = w;
    height = h;
    camera->setViewport(w, h);
    if (manipulatorEnabled())
        manipulator->resize(w, h);
}

void Scene::paintGL()
{
    glShadeModel(GL_SMOOTH);
    // Identity matrices keep the background quad independent of the camera. Depth testing is off,
    // so the quad never hides what draw() paints.
    enterViewCoordinates();

    paintBackground();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    if (lighting)
        applyLightModel();

    // apply() pushes a matrix that popMatrix() removes, so draw() must leave the stack balanced.
    camera->apply();
    draw();
    camera->popMatrix();
}

void Scene::enterViewCoordinates()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

void Scene::paintBackground()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // A quad over the whole view in identity coordinates, whatever its size.
    const double w = width;
    const double h = height;
    GLubyte bottom[3] = {kBackground[0], kBackground[1], kBackground[2]};
    GLubyte top[3] = {kBackground[0], kBackground[1], kBackground[2]};
    // The gradient lasts one frame: the flag is cleared here, so the next paint is plain again
    // unless the flag is set anew.
    if (alternateBackground == 1) {
        const GLubyte gradientBottom[3] = {0, 200, 200};
        const GLubyte gradientTop[3] = {51, 51, 51};
        for (int i = 0; i < 3; ++i) {
            bottom[i] = gradientBottom[i];
            top[i] = gradientTop[i];
        }
        alternateBackground = 0;
    }
    glBegin(GL_QUADS);
    glColor3ubv(bottom);
    glVertex2d(-w, -h);
    glVertex2d(w, -h);
    glColor3ubv(top);
    glVertex2d(w, h);
    glVertex2d(-w, h);
    glEnd();
}

void Scene::timerTick()
{
}

bool Scene::needsRepaint()
{
    // Default: every timer tick repaints.
    return true;
}

bool Scene::repaintAfterInput()
{
    // Default: every input repaints at once.
    return true;
}

void Scene::mouseMove(int x, int y)
{
    if (manipulatorEnabled())
        manipulator->mouseMove(x, y);
}

void Scene::mousePress(int x, int y, int button, int modifiers)
{
    if (manipulatorEnabled())
        manipulator->mousePress(x, y, button, modifiers);
}

void Scene::mouseRelease(int x, int y, int button, int modifiers)
{
    if (manipulatorEnabled())
        manipulator->mouseRelease(x, y, button, modifiers);
}

void Scene::mouseDoubleClick(int x, int y, int button, int modifiers)
{
    if (manipulatorEnabled())
        manipulator->mouseDoubleClick(x, y, button, modifiers);
}

void Scene::keyRelease(int* key, int modifiers)
{
    if (manipulatorEnabled())
        manipulator->keyRelease(key, modifiers);
}

void Scene::keyPress(int* key, int modifiers)
{
    if (manipulatorEnabled())
        manipulator->keyPress(key, modifiers);
}

void Scene::wheel(float* delta)
{
    if (manipulatorEnabled())
        manipulator->wheel(delta);
}

void Scene::applyLightModel()
{
    // Sets two-sided lighting again on each frame that has lighting on.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void Scene::setLighting(bool on)
{
    lighting = on;
    // The off path returns before any light colour is set; the on path sets both lights' colours
    // again each time.
    if (!on) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    // With colour material on, colours given through glColor also set the material, so vertex
    // colours stay visible under lighting.
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);

    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    const GLfloat diffuse0[4] = {0.8039216f, 0.8039216f, 0.8039216f, 0.2f};
    const GLfloat ambient0[4] = {0.4078431f, 0.4078431f, 0.6709677f, 0.9f};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);

    const GLfloat diffuse1[4] = {0.7333333f, 0.7333333f, 0.7333333f, 0.3f};
    glEnable(GL_LIGHT1);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 55.0f);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT1, GL_AMBIENT, zero);
}

int Scene::timerInterval() const
{
    return interval;
}

Camera* Scene::getCamera() const
{
    return camera.get();
}

bool Scene::manipulatorEnabled() const
{
    // False after the destructor has reset the manipulator, and whenever enabled is cleared.
    return manipulator && manipulator->enabled;
}

}  // namespace ZEL
