/*
 * Owns a camera, its trackball camera handler and a list of input handlers. It paints one frame
 * around a subclass's draw() and routes each input event by the rules in the header. The camera
 * must exist before the trackball is built. paint() must pop the matrix that camera->apply()
 * pushes. Every dispatcher works on a snapshot of the handler list.
 */
#include "plugins/scenegraph/SceneGraphNode.h"

#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/EventHandler.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <GL/gl.h>

namespace ZEL {
namespace SceneGraph {

SceneGraphNode::SceneGraphNode()
{
    // The manipulator places the camera as it is made: camera first.
    camera = std::make_shared<Camera>();
    manipulator = std::make_shared<TrackBallManipulator>(this);
}

SceneGraphNode::~SceneGraphNode()
{
    // Drops the node's references to its handlers; a handler held elsewhere lives on.
    eventHandlers.clear();
}

void SceneGraphNode::initializeGL()
{
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
#else
    glClearColor(0.95f, 1.0f, 0.95f, 0.9f);
#endif
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Lighting is chosen here once per context. paint() still turns GL_LIGHTING and depth testing
    // off before each draw(), so draw() enables them when it needs them.
    if (lightingEnabled) {
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
}

void SceneGraphNode::paint()
{
    glShadeModel(GL_SMOOTH);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // With the identity model-view the lights stay fixed to the eye.
    if (lightingEnabled)
        setupLights();
    // apply() pushes a model-view matrix. The pop after draw() balances it; without the pop the
    // stack would grow by one each frame until it overflows.
    camera->apply();
    draw();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void SceneGraphNode::setupLights()
{
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A w of 0 makes both lights directional, shining from these directions in eye space.
    const GLfloat pos0[4] = {-1.0f, -1.0f, 0.8f, 0.0f};
    const GLfloat pos1[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, pos0);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_POSITION, pos1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

void SceneGraphNode::update(int)
{
    // The view connects this signal to its repaint.
    emit onUpdate();
}

void SceneGraphNode::addEventHandler(std::shared_ptr<EventHandler> handler)
{
    eventHandlers.append(std::move(handler));
}

std::shared_ptr<EventHandler> SceneGraphNode::findEventHandler(const QString& type) const
{
    // Among handlers sharing a type name, list order decides; null entries are skipped.
    for (const auto& h : eventHandlers)
        if (h && h->typeName() == type)
            return h;
    return {};
}

template <typename Label> void SceneGraphNode::removeWhere(Label label, const QString& text)
{
    // Stay on the index after a removal, so neighbouring matches all go.
    for (int i = 0; i < eventHandlers.size();) {
        const auto& h = eventHandlers.at(i);
        if (h && label(*h) == text)
            eventHandlers.removeAt(i);
        else
            ++i;
    }
}

void SceneGraphNode::removeEventHandlers(const QString& name)
{
    removeWhere([](const EventHandler& h) { return h.handlerName(); }, name);
}

void SceneGraphNode::removeEventHandlersByType(const QString& type)
{
    removeWhere([](const EventHandler& h) { return h.typeName(); }, type);
}

template <typename Call> bool SceneGraphNode::offerToHandlers(Call call)
{
    // The copy holds its own pointers to the handlers, so a handler removed during the walk stays
    // alive and the iteration is undisturbed.
    const QList<std::shared_ptr<EventHandler>> handlers = eventHandlers;
    for (const auto& h : handlers)
        if (h && h->enabled && call(*h) != 0)
            return true;
    return false;
}

void SceneGraphNode::dispatchMouseMove(int x, int y)
{
    // Its result is ignored, so a drag both moves the camera and reaches the handlers.
    if (manipulator->enabled)
        manipulator->mouseMove(x, y);
    offerToHandlers([&](EventHandler& h) { return h.mouseMove(x, y); });
}

void SceneGraphNode::dispatchMousePress(int x, int y, int button, int modifiers)
{
    if (manipulator->enabled)
        manipulator->mousePress(x, y, button, modifiers);
    offerToHandlers([&](EventHandler& h) { return h.mousePress(x, y, button, modifiers); });
}

void SceneGraphNode::dispatchMouseRelease(int x, int y, int button, int modifiers)
{
    if (manipulator->enabled)
        manipulator->mouseRelease(x, y, button, modifiers);
    offerToHandlers([&](EventHandler& h) { return h.mouseRelease(x, y, button, modifiers); });
}

#ifndef TARVO_SCENEGRAPH_SKELETON_FORM
void SceneGraphNode::dispatchLeave()
{
    if (manipulator->enabled)
        manipulator->leave();
    offerToHandlers([](EventHandler& h) { return h.leave(); });
}
#endif

bool SceneGraphNode::dispatchKeyPress(int& key, int modifiers)
{
    // The result lets the view pass unused keys on to its dialog.
    if (offerToHandlers([&](EventHandler& h) { return h.keyPress(key, modifiers); }))
        return true;
    return manipulator->enabled && manipulator->keyPress(key, modifiers) != 0;
}

void SceneGraphNode::dispatchKeyRelease(int& key, int modifiers)
{
    if (!offerToHandlers([&](EventHandler& h) { return h.keyRelease(key, modifiers); })
        && manipulator->enabled)
        manipulator->keyRelease(key, modifiers);
}

void SceneGraphNode::dispatchWheel(float* delta)
{
    if (!offerToHandlers([&](EventHandler& h) { return h.wheel(delta); }) && manipulator->enabled)
        manipulator->wheel(delta);
}

void SceneGraphNode::dispatchResize(int w, int h)
{
    // The viewport is set first, so handlers resizing after it see the new width and height in the
    // camera.
    camera->setViewport(w, h);
    // Not gated on enabled, unlike every other dispatcher.
    manipulator->resize(w, h);
    offerToHandlers([&](EventHandler& handler) { return handler.resize(w, h); });
}

}  // namespace SceneGraph
}  // namespace ZEL
