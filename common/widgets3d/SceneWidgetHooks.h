#pragma once

#include <functional>

namespace ZEL {

// What the in-view buttons ask of the program beyond the camera: framing
// the selection and the editing commands. The host that shows the buttons
// fills in what it offers; an empty hook does nothing (and an empty
// prepareFocus refuses the focus).
struct SceneWidgetHooks {
    // Saves the camera and frames the selection (or every model); false
    // when there is nothing to frame. Called once when a focus starts.
    std::function<bool()> prepareFocus;
    // Puts the camera at point t of the way from the framed view (t = 0)
    // back to the saved view (t = 1).
    std::function<void(double)> focusStep;
    // The editor's align mode: read, and set to its negation by the align
    // button.
    std::function<bool()> alignMode;
    std::function<void(bool)> setAlignMode;
    // Switches the selection between a group and its members.
    std::function<void()> groupSwitch;
    // Drops the selection onto the plate without turning it.
    std::function<void()> moveLayDown;
    // Turns the selection onto its best face and drops it onto the plate.
    std::function<void()> rotateLayDown;
};

}  // namespace ZEL
