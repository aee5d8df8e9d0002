/*
 * Makes an offscreen compatibility-profile context with depth and stencil, makes it current and
 * loads GLEW, keeping the Qt GL objects behind a private struct. Each bindFramebuffer call swaps
 * in a new render target, and image reads the current one back.
 */
#include "GlTestContext.h"

#include "common/view/GlewSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

struct GlTestContext::Private {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool valid = false;
};

GlTestContext::GlTestContext() : d(std::make_unique<Private>())
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    d->surface.setFormat(format);
    d->surface.create();
    d->context.setFormat(format);
    // Stops at the first failure and leaves valid false; the surface must exist before the context
    // can be made current on it.
    if (!d->surface.isValid() || !d->context.create() || !d->context.makeCurrent(&d->surface))
        return;
    d->valid = ZEL::ensureGlew();
}

GlTestContext::~GlTestContext()
{
    // The framebuffer is freed before the context is released.
    d->fbo.reset();
    if (d->valid)
        d->context.doneCurrent();
}

bool GlTestContext::valid() const
{
    return d->valid;
}

void GlTestContext::bindFramebuffer(int w, int h)
{
    d->fbo = std::make_unique<QOpenGLFramebufferObject>(
        w, h, QOpenGLFramebufferObject::CombinedDepthStencil);
    d->fbo->bind();
}

QImage GlTestContext::image() const
{
    // Before any bindFramebuffer call there is nothing to read, so the image is empty.
    return d->fbo ? d->fbo->toImage() : QImage();
}
