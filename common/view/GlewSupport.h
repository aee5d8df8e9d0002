#pragma once

namespace ZEL {

// Loads the OpenGL entry points through GLEW once per process. Call it with
// a GL context current (GLEW needs one to query the driver); later calls
// return at once. Returns false, after printing the reason, when loading
// failed, and tries again at the next call.
bool ensureGlew();

}  // namespace ZEL
