#pragma once

// The Qt GL classes that make the context stay in GlTestContext.cpp,
// because Qt's GL headers must not meet glew.h in one file; the tests make
// their GL calls through glew.h.
#include <QImage>

#include <memory>

// A current compatibility-profile GL context on an offscreen surface, with
// GLEW loaded, for tests that issue fixed-function GL calls. valid() is false
// when no context can be made (no display): such tests skip.
class GlTestContext {
public:
    GlTestContext();
    ~GlTestContext();

    bool valid() const;

    // Renders into a fresh w x h framebuffer with depth and stencil from now on.
    void bindFramebuffer(int w, int h);

    // The framebuffer's picture.
    QImage image() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#define REQUIRE_GL(ctx)                                                       \
    do {                                                                      \
        if (!(ctx).valid())                                                   \
            GTEST_SKIP() << "no OpenGL context available (run under Xvfb)"; \
    } while (0)
