#pragma once

#include "plugins/unfold/view/Manipulator.h"

namespace ZEL {

// Camera handler of the unfold view. A press without modifier keys starts a
// drag (with one held, moves do nothing until the next press): the right
// button turns the view, about the viewing direction by horizontal motion
// and about the horizontal screen axis by vertical motion; the middle button
// pans by the difference of the two pick rays' points. The wheel moves the
// eye by 5 % of its distance, refusing a step that would leave (10, 1000).
// Keys do nothing.
class TrackBallManipulator : public Manipulator {
public:
    using Manipulator::Manipulator;

    const char* name() override { return "TrackManipulator"; }
    void mouseMove(int x, int y) override;
    void mousePress(int x, int y, int buttons, int modifiers) override;
    void mouseRelease(int x, int y, int buttons, int modifiers) override;
    void wheel(float delta) override;

    double rotationFactor = 0.005;
    double zoomStep = 0.05;

private:
    int lastX = 0;
    int lastY = 0;
    bool dragging = false;
};

}  // namespace ZEL
