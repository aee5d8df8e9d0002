#include "common/view/GlewSupport.h"

#include <GL/glew.h>

#include <iostream>

namespace ZEL {

bool ensureGlew()
{
    static bool ready = false;
    if (ready)
        return true;

    // Core-profile entry points are not all listed as extensions; load
    // everything the driver offers.
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // A context made through EGL has no GLX display; the GL entry points are
    // loaded all the same, only the GLX extension flags stay unset.
    if (err != GLEW_OK && err != GLEW_ERROR_NO_GLX_DISPLAY) {
        std::cout << "Error initializing GLEW: "
                  << reinterpret_cast<const char*>(glewGetErrorString(err)) << std::endl;
        return false;
    }
    // glewInit may leave a GL_INVALID_ENUM behind on some drivers.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    ready = true;
    return true;
}

}  // namespace ZEL
