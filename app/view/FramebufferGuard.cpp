/*
 * Remembers the framebuffer bound at construction, tracks the one object bound through the guard,
 * and restores the remembered binding in the destructor.
 */
#include "app/view/FramebufferGuard.h"

#include <QGLFramebufferObject>

namespace ZEL {

FramebufferGuard::FramebufferGuard() : previous(current())
{
}

FramebufferGuard::~FramebufferGuard()
{
    if (bound)
        bound->release();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

bool FramebufferGuard::bind(QGLFramebufferObject& fbo)
{
    // Binding the same object again skips its release.
    if (bound && bound != &fbo)
        bound->release();
    // Cleared first, so a failed bind leaves nothing for the destructor to release.
    bound = nullptr;
    if (!fbo.bind())
        return false;
    bound = &fbo;
    return true;
}

GLint FramebufferGuard::current()
{
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

}  // namespace ZEL
