#pragma once

// Whether a compatibility-profile OpenGL context can be made here (an X
// display is reachable). Kept apart from the tests, which include glew.h:
// Qt's GL context headers must not meet it in one file.
bool glAvailable();
