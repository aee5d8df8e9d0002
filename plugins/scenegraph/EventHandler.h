#pragma once

#include <QString>

namespace ZEL {
namespace SceneGraph {

// Something that reacts to input in a scene-graph view. A scene node offers
// each event to its handlers in list order (see SceneGraphNode for the
// rules); an operation returns non-zero when it consumed the event.
//
// Conventions: x and y are view pixels with y counted from the bottom;
// button is the Qt mouse button (1 left, 2 right, 4 middle); modifiers is
// the Qt keyboard-modifier word; key is the Qt key code; delta is the wheel
// step (eighths of a degree, positive away from the user).
//
// The skeleton-ball form of the library (TARVO_SCENEGRAPH_SKELETON_FORM)
// has no leave operation.
class EventHandler {
public:
    EventHandler() = default;
    virtual ~EventHandler();

    // Group name used to remove handlers together; "" here.
    virtual QString handlerName() const;
    // Class label used to look a handler up.
    virtual QString typeName() const = 0;
    virtual bool isManipulator() const;
    virtual int resize(int w, int h);
    virtual int mouseMove(int x, int y);
#ifndef TARVO_SCENEGRAPH_SKELETON_FORM
    // The mouse left the view.
    virtual int leave();
#endif
    // Stores button and modifiers.
    virtual int mousePress(int x, int y, int button, int modifiers);
    // Clears the stored button.
    virtual int mouseRelease(int x, int y, int button, int modifiers);
    virtual int keyRelease(int& key, int modifiers);
    virtual int keyPress(int& key, int modifiers);
    virtual int wheel(float* delta);

    // Button held since the last press (0 none) and the modifiers of that
    // press.
    int button = 0;
    int modifiers = 0;
    // The node offers events only to enabled handlers.
    bool enabled = true;
};

}  // namespace SceneGraph
}  // namespace ZEL
