#pragma once

namespace ZEL {

// Initialises freeglut once per process, so that its shape and bitmap-font
// functions can be used. freeglut aborts on any of those calls before
// glutInit, and glutInit ends the process when it cannot reach an X
// display: call this only while a GL context exists (and so a display).
// Returns false, without initialising, when no display is configured at
// all; later calls return at once.
bool ensureGlut();

}  // namespace ZEL
