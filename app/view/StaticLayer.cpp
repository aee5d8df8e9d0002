/*
 * Keeps a frame's static picture in a framebuffer object. begin() makes or reuses the objects,
 * binds the drawn one and remembers the old binding. end() resolves the samples, binds the old
 * framebuffer again and stamps the key. copy() blits colour, depth and stencil from a
 * single-sampled picture, or draws the resolved texture as a quad for a multisampled one. begin()
 * clears valid and only end() sets it, so a picture that was begun but never ended is never
 * current.
 */
#include "app/view/StaticLayer.h"

#include "app/view/FramebufferGuard.h"
#include "app/view/SceneGLHelpers.h"

#include <QGLFramebufferObject>
#include <QGLFramebufferObjectFormat>

namespace ZEL {

StaticLayer::StaticLayer() = default;

StaticLayer::~StaticLayer() = default;

bool StaticLayer::isCurrent(std::uint64_t k, QSize s, int n) const
{
    return valid && key == k && size == s && samples == n;
}

bool StaticLayer::begin(QSize s, int n)
{
    // Cleared first, so a failed begin(), or a begin() with no end() after it, leaves isCurrent()
    // false.
    valid = false;
    // Remembered before any object is made: Qt binds a new object while it
    // sets it up.
    previous = FramebufferGuard::current();
    // The objects are remade only when there are none or the size or sample count changed;
    // otherwise the old ones are drawn over.
    if (!drawn || size != s || samples != n) {
        drawn.reset();
        resolved.reset();
        size = s;
        samples = n;
        QGLFramebufferObjectFormat format;
        format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setSamples(n);
        drawn = std::make_unique<QGLFramebufferObject>(s, format);
        // Only a multisampled picture gets a single-sampled colour target, whose texture
        // drawQuad() samples.
        if (n > 0) {
            resolved = std::make_unique<QGLFramebufferObject>(s, QGLFramebufferObject::NoAttachment,
                                                              GL_TEXTURE_2D, GL_RGBA8);
        }
        const bool ok = drawn->isValid() && (!resolved || resolved->isValid());
        // Binds the remembered framebuffer again, because making an object leaves it bound; on
        // failure that binding stays, as begin() promises.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (!ok) {
            drawn.reset();
            resolved.reset();
            return false;
        }
        if (resolved)
            SceneGL::setTextureSampling(resolved->texture());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawn->handle());
    glViewport(0, 0, s.width(), s.height());
    return true;
}

void StaticLayer::end(std::uint64_t k)
{
    // Colour only, at the same size, with GL_NEAREST, which resolves the samples into resolved's
    // texture.
    if (resolved) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn->handle());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved->handle());
        glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    key = k;
    valid = true;
}

void StaticLayer::invalidate()
{
    valid = false;
}

int StaticLayer::currentSamples()
{
    GLint n = 0;
    glGetIntegerv(GL_SAMPLES, &n);
    return n;
}

bool StaticLayer::copy() const
{
    if (!valid || !drawn)
        return false;
    // Depth and stencil cannot reach the frame through the quad, so false tells the caller to
    // clear them.
    if (resolved) {
        drawQuad();
        return false;
    }
    blitInto(FramebufferGuard::current());
    return true;
}

void StaticLayer::blitInto(GLint target) const
{
    // The scissor and the write masks apply to a blit.
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                 | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // All ones, so every stencil bit is copied.
    glStencilMask(0xFFFFFFFFu);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn->handle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                      GL_NEAREST);
    // Leaves the target bound for both reading and drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glPopAttrib();
}

void StaticLayer::drawQuad() const
{
    // The quad runs from -1 to 1 with texture coordinates 0 to 1, so it covers the view of size.
    SceneGL::beginScreenPass(size.width(), size.height());
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, resolved->texture());
    // Nearest texels at the pixel centres: texel (i, j) lands on pixel
    // (i, j) unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    SceneGL::endScreenPass();
}

}  // namespace ZEL
