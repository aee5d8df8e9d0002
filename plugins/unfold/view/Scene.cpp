/*
 * Sets up fixed-function OpenGL state for the unfold view and routes painting and input.
 * initialize sets blending, depth test and, when lighting is on, the two lights' colours. resize
 * rebuilds the projection from the camera's current distance. paint clears the buffers, draws the
 * gradient, enables the lights, loads the camera model-view and lets the subclass draw. It then
 * pops the matrix that setupModelView pushed. Input reaches the trackball only while it is
 * enabled.
 */
#include "plugins/unfold/view/Scene.h"

#include "plugins/unfold/view/Camera.h"
#include "plugins/unfold/view/TrackBallManipulator.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace ZEL {

// The camera member is declared first, so it exists when the trackball is given it, and both share
// the same camera.
Scene::Scene()
    : camera(std::make_shared<Camera>()), manipulator(std::make_shared<TrackBallManipulator>(camera))
{
}

Scene::~Scene() = default;

void Scene::initialize()
{
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // The lighting flag is read here once; the colours below are set only when it is on.
    if (!lighting)
        return;
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat ambient0[4] = {0.8f, 0.8f, 0.8f, 0.9f};
    const GLfloat diffuse0[4] = {0.6f, 0.6f, 0.6f, 0.1f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    const GLfloat diffuse1[4] = {0.7333f, 0.7333f, 0.7333f, 0.9f};
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 55.0f);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_AMBIENT, none);
    glLightfv(GL_LIGHT1, GL_SPECULAR, none);
}

void Scene::resize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height falls back to aspect 1. The far plane uses the distance at resize time: the
    // default eye at about 282.8 gives about 1414, and later zooming does not change it until the
    // next resize.
    gluPerspective(45.0, height > 0 ? static_cast<double>(width) / height : 1.0, 0.01,
                   5 * camera->distance());
    glMatrixMode(GL_MODELVIEW);
    manipulator->resize(width, height);
}

void Scene::drawBackground()
{
    // Screen-space quad under everything, its own projection kept apart.
    glMatrixMode(GL_PROJECTION);
    // The projection is saved and replaced by identity so that the quad spans the viewport in clip
    // coordinates (-1 to 1).
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Mode 1 is darker, 0.80 at the top and 0.55 at the bottom, against 0.95 and 0.78.
    const float top = backgroundMode == 1 ? 0.80f : 0.95f;
    const float bottom = backgroundMode == 1 ? 0.55f : 0.78f;
    glBegin(GL_QUADS);
    glColor3f(bottom, bottom, bottom);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glColor3f(top, top, top);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Depth test is always turned back on; lighting only if the flag allows it.
    glEnable(GL_DEPTH_TEST);
    if (lighting)
        glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void Scene::paint()
{
    glShadeModel(GL_SMOOTH);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawBackground();
    if (lighting)
        lightModel();
    camera->setupModelView();
    draw();
    // This pops the model-view that setupModelView pushed, so draw must leave the stack as it
    // found it.
    glPopMatrix();
}

void Scene::lightModel()
{
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

void Scene::mouseMove(int x, int y)
{
    if (manipulator->enabled)
        manipulator->mouseMove(x, y);
}

void Scene::mousePress(int x, int y, int buttons, int modifiers)
{
    if (manipulator->enabled)
        manipulator->mousePress(x, y, buttons, modifiers);
}

void Scene::mouseRelease(int x, int y, int buttons, int modifiers)
{
    if (manipulator->enabled)
        manipulator->mouseRelease(x, y, buttons, modifiers);
}

void Scene::keyPress(int key, int modifiers)
{
    if (manipulator->enabled)
        manipulator->keyPress(key, modifiers);
}

void Scene::keyRelease(int key, int modifiers)
{
    if (manipulator->enabled)
        manipulator->keyRelease(key, modifiers);
}

void Scene::wheel(float delta)
{
    if (manipulator->enabled)
        manipulator->wheel(delta);
}

}  // namespace ZEL
