#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace ZEL {
namespace SceneGraph {

class Camera;
class EventHandler;
class TrackBallManipulator;

// What a scene-graph view shows: a camera, its camera handler (a
// trackball) and an ordered list of input handlers, plus the drawing of a
// subclass.
//
// Dispatch rules. Each dispatcher walks a copy of eventHandlers taken when
// it starts (handlers added or removed meanwhile count from the next event
// on), skips disabled handlers and stops at the first one that returns
// non-zero. The camera handler takes part only while enabled:
// - mouse move, press, release and leave: the camera handler first (its
//   result ignored), then the handlers until one consumes;
// - key press, key release and wheel: the handlers until one consumes, and
//   the camera handler only when none did;
// - resize: the camera's viewport, then the camera handler's resize (even
//   when disabled), then the handlers until one consumes.
class SceneGraphNode : public QObject {
    Q_OBJECT

public:
    SceneGraphNode();
    ~SceneGraphNode() override;

    // GL state of the view: clear colour, depth test, blending, smooth
    // lines and, with lightingEnabled, two-sided lighting with colour
    // material.
    virtual void initializeGL();
    // One frame: clears, places the lights (fixed to the eye), applies the
    // camera, draw(), pops the camera's matrix.
    virtual void paint();
    // The node's content, with the camera's matrices loaded.
    virtual void draw() = 0;
    // A second drawing step for subclasses; draw() calls it if it wants.
    virtual void drawOverlay() = 0;
    // Two white directional lights.
    virtual void setupLights();
    // Asks the view for a repaint (emits onUpdate()). The argument is not
    // used.
    virtual void update(int unused = 0);

    void addEventHandler(std::shared_ptr<EventHandler> handler);
    // The first handler whose typeName() is type; empty when none.
    std::shared_ptr<EventHandler> findEventHandler(const QString& type) const;
    // Remove every handler whose handlerName() / typeName() is the text.
    void removeEventHandlers(const QString& name);
    void removeEventHandlersByType(const QString& type);

    void dispatchMouseMove(int x, int y);
    void dispatchMousePress(int x, int y, int button, int modifiers);
    void dispatchMouseRelease(int x, int y, int button, int modifiers);
#ifndef TARVO_SCENEGRAPH_SKELETON_FORM
    void dispatchLeave();
#endif
    // True when a handler, or the camera handler, consumed the key press.
    bool dispatchKeyPress(int& key, int modifiers);
    void dispatchKeyRelease(int& key, int modifiers);
    void dispatchWheel(float* delta);
    // GL: the camera's viewport changes.
    void dispatchResize(int w, int h);
#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
    void resize(int w, int h)
    {
        dispatchResize(w, h);
    }
#endif

    std::shared_ptr<Camera> camera;
    std::shared_ptr<TrackBallManipulator> manipulator;
    QList<std::shared_ptr<EventHandler>> eventHandlers;
    bool lightingEnabled = true;

signals:
    void onUpdate();

private:
    // Offers an event to the enabled handlers until one consumes it;
    // returns whether one did.
    template <typename Call> bool offerToHandlers(Call call);
    // Both removals: every handler for which `label` gives text.
    template <typename Label> void removeWhere(Label label, const QString& text);
};

}  // namespace SceneGraph
}  // namespace ZEL
