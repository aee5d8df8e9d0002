#pragma once

#include <GL/glew.h>

#include <QSize>

#include <cstdint>
#include <memory>

class QGLFramebufferObject;

namespace ZEL {

// A picture of the part of a frame that stays put while only the models
// change (the background and the print bed), kept in a framebuffer object
// and copied into the following frames until what it shows changes.
//
// The owner asks isCurrent() with a fingerprint (common/view/StateDigest.h)
// of everything the picture is drawn from; when the kept picture is stale
// it draws a new one between begin() and end(). copy() then puts the
// picture into the frame's framebuffer. The frame's size and sample count
// belong to the key as well: the picture is drawn with as many samples as
// the frame has, so that its edges look as they would drawn in place.
//
// Every function needs the GL context current; the layer must go while it
// is.
class StaticLayer {
public:
    StaticLayer();
    ~StaticLayer();

    StaticLayer(const StaticLayer&) = delete;
    StaticLayer& operator=(const StaticLayer&) = delete;

    // Whether the kept picture was drawn for key at this size and sample
    // count.
    bool isCurrent(std::uint64_t key, QSize size, int samples) const;

    // Binds the layer's framebuffer (colour, depth and stencil; made or
    // remade for size and samples) and sets the viewport over it, for the
    // caller to draw the picture into. Remembers the framebuffer bound
    // before, which end() binds again. False, with that framebuffer still
    // bound, when no framebuffer object can be made at this size: the
    // caller then draws the frame without the layer.
    bool begin(QSize size, int samples);
    // Ends what begin() started: resolves the samples into a plain texture,
    // binds the remembered framebuffer again and keeps key as the picture's
    // key.
    void end(std::uint64_t key);

    // Copies the kept picture over the bound framebuffer from its corner
    // (0, 0). A framebuffer without samples takes colour, depth and stencil
    // in one blit (no clear needed before) and true is returned. One with
    // samples gets the colour through a textured quad, depth and stencil
    // untouched, and false is returned: the caller clears those. Leaves the bindings, matrices and
    // enables as it found them.
    bool copy() const;

    // Forgets the picture: isCurrent() is false until the next end().
    void invalidate();

    // Sample count of the bound draw framebuffer (0 without samples).
    static int currentSamples();

private:
    void blitInto(GLint target) const;
    void drawQuad() const;

    // What begin() binds: multisampled when the frame is.
    std::unique_ptr<QGLFramebufferObject> drawn;
    // The plain copy of a multisampled picture that copy() samples.
    std::unique_ptr<QGLFramebufferObject> resolved;
    GLint previous = 0;
    std::uint64_t key = 0;
    QSize size;
    int samples = 0;
    bool valid = false;
};

}  // namespace ZEL
