#pragma once

#include <GL/glew.h>

class QGLFramebufferObject;

namespace ZEL {

// Keeps the framebuffer binding of a pass. Made first in a pass (before
// any framebuffer object is created: Qt binds new ones while it sets them
// up and then binds what it believes is current, which need not be what
// was bound), it remembers the framebuffer bound now: the view's own, or
// the target a whole frame is drawn into, such as a thumbnail's. bind()
// draws into an object for the rest of the pass. The destructor releases
// that object and binds the remembered framebuffer again, whatever it was.
// Needs the context current for its whole life.
class FramebufferGuard {
public:
    FramebufferGuard();
    ~FramebufferGuard();

    FramebufferGuard(const FramebufferGuard&) = delete;
    FramebufferGuard& operator=(const FramebufferGuard&) = delete;

    // Binds fbo until the guard ends (releasing one bound before by this
    // guard). Returns false for an object that cannot be bound.
    bool bind(QGLFramebufferObject& fbo);

    // The framebuffer bound right now.
    static GLint current();

private:
    QGLFramebufferObject* bound = nullptr;
    GLint previous = 0;
};

}  // namespace ZEL
