#pragma once

// Kept free of Qt and X11 types: Xlib's macros (Bool, Status, None, ...) and
// Qt's headers do not mix in one file.

namespace ZEL {

// Gives the X window that the calling thread's current GLX context draws
// into an X background of the colour (red, green, blue, 0-255 each), so the
// X server fills any part of it that comes into view (the window grows, or
// a window lying over it moves away) with that colour at once. Without one
// (Qt creates its windows with none) such a part keeps whatever pixels were
// on screen there until the next frame reaches it.
//
// Only acts when a GLX context is current on `window` itself, so it never
// touches a window of another display or platform; does nothing and
// returns false otherwise, or when the window's visual is not true-colour.
bool setCurrentGlxWindowBackground(unsigned long window, int red, int green, int blue);

}  // namespace ZEL
