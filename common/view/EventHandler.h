#pragma once

namespace ZEL {

// Something that reacts to input in a 3D view.
//
// Conventions of every input operation: x and y are window coordinates with
// y counted from the bottom of the view; button is the Qt mouse button that
// caused the event (1 left, 2 right, 4 middle); modifiers is the Qt
// keyboard-modifier word at the time of the event (0 for none); key points
// to the Qt key code; delta points to the wheel's angle delta (120 per
// notch, positive when the wheel turns away from the user).
//
// Operations return non-zero when they consumed the event.
class EventHandler {
public:
    EventHandler() = default;
    virtual ~EventHandler();

    virtual const char* description();
    virtual const char* name() = 0;
    virtual int isBusy();
    virtual int resize(int w, int h);
    virtual int mouseMove(int x, int y);
    // Stores button and modifiers.
    virtual int mousePress(int x, int y, int button, int modifiers);
    // Clears the stored button.
    virtual int mouseRelease(int x, int y, int button, int modifiers);
    // Stores button and modifiers, as a press does.
    virtual int mouseDoubleClick(int x, int y, int button, int modifiers);
    virtual int keyRelease(int* key, int modifiers);
    virtual int keyPress(int* key, int modifiers);
    virtual int wheel(float* delta);

    // Modifiers and button of the last press or double click.
    int modifiers = 0;
    int button = 0;
};

}  // namespace ZEL
