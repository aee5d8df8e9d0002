#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// A compatibility-profile OpenGL context on an offscreen surface with a
// colour + depth/stencil framebuffer to draw into, for the GL tests of the
// editing code. Needs an X display (xvfb-run); valid() is false without
// one and the tests skip.
class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();

    bool valid() const { return valid_; }
    void makeCurrent();
    // Makes (or remakes at a new size) the target framebuffer and binds it.
    void bindTarget(const QSize& size);
    // The target's pixels, top row first.
    QImage grabTarget();

    // One context for the test executable, made on first use and kept.
    static OffscreenContext& shared();
    // glutInit once per process; only with a display present.
    static void ensureGlut();

private:
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    bool valid_ = false;
};
