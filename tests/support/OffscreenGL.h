#pragma once

// The Qt GL classes that make the context stay in OffscreenGL.cpp, because
// Qt's GL headers must not meet glew.h in one file; the tests make their GL
// calls through glew.h.
#include "support/GLRequired.h"

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// A compatibility-profile OpenGL context on an offscreen surface for GL
// tests, with GLEW loaded and an optional colour + depth/stencil
// framebuffer to draw into. Needs an X display (run under xvfb-run);
// valid() is false without one, and the tests skip
// (or fail, where a display is set: see GLRequired.h).
class OffscreenGL {
public:
    OffscreenGL();
    ~OffscreenGL();

    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool valid() const { return valid_; }
    void makeCurrent();
    void doneCurrent();

    // Makes (or remakes at a new size) the target framebuffer, binds it and
    // sets the viewport to it.
    void bindTarget(const QSize& size);

    // What grabTarget puts into the picture's alpha.
    enum class Alpha {
        // Fully opaque: the alpha a frame leaves behind depends on the
        // blending of its last passes and is not part of the picture.
        Opaque,
        // The alpha as the frame left it.
        AsDrawn,
    };
    // The target's pixels, top row first.
    QImage grabTarget(Alpha alpha = Alpha::Opaque);
    unsigned int targetId() const;

    // glutInit once per process; only call it with a display present.
    static void ensureGlut();
    // Whether a context can be made here at all; asked once per process,
    // with a context of its own that is gone again, none left current.
    static bool available();

private:
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    bool valid_ = false;
};

// One shared context for a test executable, made on first use.
OffscreenGL& sharedGL();

// Skips the current test when the context could not be made (fails it
// where a display is set).
#define REQUIRE_GL(gl)                                                        \
    do {                                                                      \
        if (!(gl).valid())                                                    \
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");        \
    } while (0)
