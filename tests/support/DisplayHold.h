#pragma once

// Opens a connection to the X display named by DISPLAY and keeps it open
// until the process ends; the test main calls it before anything else.
//
// An X server resets when its last client leaves, and the reset drops every
// connection still being set up at that moment: that client just finds the
// display cannot be opened (Xlib says nothing), so Qt makes no OpenGL
// context and GLUT ends the process. Under ctest, where test processes come
// and go all the time, a GL test would now and then fail for that alone.
// While this connection is open the server has a client and does not
// reset, so every connection the test makes later (Qt's, GLUT's, those of
// a program it starts) is safe. This first one can itself meet a reset and
// is tried again a few times, a short pause apart.
//
// Returns whether a connection is held: false without DISPLAY or when no
// server answered.
bool holdDisplay();
