#pragma once

#include "common/Vec.h"
#include "common/view/EventHandler.h"

namespace ZEL {

// What the model scene asks of its editing controller, without depending on
// the editing code: the input the scene passes on (the event handler
// operations) and the overlays it draws every frame. The operation manager
// implements it and registers itself with its scene.
class SceneEditor : public EventHandler {
public:
    // Places the transform handles on the current selection.
    virtual void updateTransformerElements() = 0;
    // The handles, the selection footprint and the align guide; drawn
    // inside the frame's camera transform.
    virtual void drawTransformerElements() = 0;
    // The rubber band; drawn after the frame, in window space.
    virtual void drawSelectionRect() = 0;
    // Colours the selection (or marks it as holes) as one undoable change.
    virtual void slotColorChanged(Vec4 color, bool make_hole) = 0;
    // True while a press changes nothing the controller keeps or draws (it
    // only puts the scene in its fast drawing mode, renderMode 0): while
    // imported models follow the pointer until the release places them, or
    // while a dialog has the input. The default answers no.
    virtual bool ignoresPresses() const { return false; }
};

}  // namespace ZEL
