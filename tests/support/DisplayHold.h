#pragma once

// Opens a connection to the X display named by DISPLAY and keeps it open
// until the process ends; the test main calls it before anything else.
//
// An X server resets when its last client leaves, and the reset drops every
// connection being set up at that moment: that client finds the display
// cannot be opened (Xlib says nothing), so Qt makes no OpenGL context and
// GLUT ends the process, or it dies of SIGPIPE or of Xlib's fatal I/O
// error. Under ctest, where test processes come and go all the time, a GL
// test would now and then fail for that alone. While this connection is
// open the server has a client and does not reset, so every connection the
// test makes later (Qt's, GLUT's, those of a program it starts) is safe.
// This first one can itself meet a reset: it is made with XCB, which only
// reports the error, and tried again, a short pause apart, for as long as
// the server's socket answers (at most a few seconds); a display of another
// machine is tried once.
//
// Returns whether a connection is held: false without DISPLAY or when no
// server answered.
bool holdDisplay();

// Whether DISPLAY names a display of this machine (":N" or ":N.S") whose X
// server takes a connection. Only the socket is tried: the server neither
// counts that as a client nor resets when it goes.
bool localXServerAnswers();
