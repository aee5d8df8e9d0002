#include "common/widgets3d/GlutSupport.h"

#include <GL/freeglut.h>

#include <cstdlib>

namespace ZEL {

bool ensureGlut()
{
    static bool ready = false;
    if (ready)
        return true;
    // glutGet(GLUT_INIT_STATE) is the one query freeglut answers before
    // glutInit; someone else may have initialised it already.
    if (glutGet(GLUT_INIT_STATE)) {
        ready = true;
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    int argc = 1;
    char name[] = "tarvo";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    ready = true;
    return true;
}

}  // namespace ZEL
