#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// A compatibility-profile OpenGL context on an offscreen surface for GL
// tests, with an optional colour + depth/stencil framebuffer to draw into.
// Needs an X display (run under xvfb-run); valid() is false without one, and
// the tests skip.
class OffscreenGL {
public:
    OffscreenGL();
    ~OffscreenGL();

    bool valid() const { return valid_; }
    void makeCurrent();
    void doneCurrent();

    // Makes (or remakes at a new size) the target framebuffer and binds it.
    void bindTarget(const QSize& size);
    // The target's pixels, top row first.
    QImage grabTarget();
    unsigned int targetId() const;

    // glutInit once per process; only call it with a display present.
    static void ensureGlut();

private:
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    bool valid_ = false;
};

// One shared context for a test executable, made on first use.
OffscreenGL& sharedGL();
