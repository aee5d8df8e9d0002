#pragma once

namespace ZEL {

// Receiver of a scene's input. The base stores the buttons and modifiers
// of a press and clears the buttons on release; everything else does
// nothing.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual const char* description() { return ""; }
    virtual const char* name() = 0;
    virtual bool busy() { return false; }
    virtual void resize(int, int) {}
    virtual void mouseMove(int, int) {}
    virtual void mousePress(int, int, int buttons, int modifiers)
    {
        pressedButtons = buttons;
        pressedModifiers = modifiers;
    }
    virtual void mouseRelease(int, int, int, int) { pressedButtons = 0; }
    virtual void keyPress(int, int) {}
    virtual void keyRelease(int, int) {}
    // delta > 0: a wheel step away from the user.
    virtual void wheel(float) {}

    int pressedButtons = 0;
    int pressedModifiers = 0;
};

}  // namespace ZEL
