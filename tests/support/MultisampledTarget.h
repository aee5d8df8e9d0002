#pragma once

// A framebuffer with several samples a pixel, as the program's view has
// (RenderWidget::kSamples), for GL tests of what the view shows: colour,
// and depth with stencil. Include after <GL/glew.h>; needs the test's GL
// context current (support/OffscreenGL.h) for every call, and goes before
// that context does.

#include <QGLFramebufferObject>
#include <QGLFramebufferObjectFormat>
#include <QImage>
#include <QSize>

class MultisampledTarget {
public:
    MultisampledTarget(QSize size, int samples)
        : size(size), target(size, format(samples)),
          resolved(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8)
    {
    }

    // Whether both framebuffers could be made, the target with samples.
    bool valid() const
    {
        return target.isValid() && resolved.isValid() && target.format().samples() > 0;
    }

    // Binds the target and sets the viewport to it.
    void bind()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target.handle());
        glViewport(0, 0, size.width(), size.height());
    }

    // The target's colour, each pixel the mean of its samples, top row
    // first and opaque. Leaves no framebuffer bound.
    QImage grab()
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.handle());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.handle());
        glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return resolved.toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    static QGLFramebufferObjectFormat format(int samples)
    {
        QGLFramebufferObjectFormat f;
        f.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
        f.setInternalTextureFormat(GL_RGBA8);
        f.setSamples(samples);
        return f;
    }

    QSize size;
    QGLFramebufferObject target;
    QGLFramebufferObject resolved;
};
