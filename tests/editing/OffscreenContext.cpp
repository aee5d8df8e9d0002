// Qt's GL headers and GLEW do not mix; this file uses Qt's side only.
#include "OffscreenContext.h"

#include "common/view/GlewSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <GL/freeglut.h>

// Without a DISPLAY variable nothing is created, so surface_ and context_ stay null and valid_
// stays false.
OffscreenContext::OffscreenContext()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(format);
    surface_->create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    // A failure to make the surface, to create the context or to make it current returns with
    // valid_ false; GLEW is set up only once the context is current.
    if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get()))
        return;
    valid_ = ZEL::ensureGlew();
}

OffscreenContext::~OffscreenContext()
{
    // The context is made current before the framebuffer is released, so its GL objects are
    // deleted in the context that made them.
    if (valid_) {
        context_->makeCurrent(surface_.get());
        target_.reset();
        context_->doneCurrent();
    }
}

void OffscreenContext::makeCurrent()
{
    if (valid_)
        context_->makeCurrent(surface_.get());
}

void OffscreenContext::bindTarget(const QSize& size)
{
    // The framebuffer is made on the first call and remade only when the size changes; the
    // viewport is set on every bind so drawing covers the whole target.
    if (!target_ || target_->size() != size) {
        target_.reset();
        target_ = std::make_unique<QOpenGLFramebufferObject>(
            size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    }
    target_->bind();
    context_->functions()->glViewport(0, 0, size.width(), size.height());
}

QImage OffscreenContext::grabTarget()
{
    if (!target_)
        return QImage();
    target_->bind();
    const int w = target_->width();
    const int h = target_->height();
    QImage image(w, h, QImage::Format_RGBA8888);
    QOpenGLFunctions* f = context_->functions();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // glReadPixels fills from the bottom row up, so the vertical mirror gives rows top first; RGBA
    // rows of 4 bytes per pixel always meet the alignment of 4.
    return image.mirrored(false, true);
}

OffscreenContext& OffscreenContext::shared()
{
    // Allocated once and never deleted, so its destructor does not run at exit.
    static OffscreenContext* context = new OffscreenContext;
    return *context;
}

void OffscreenContext::ensureGlut()
{
    // GLUT_INIT_STATE is nonzero after glutInit, so later calls return here; argv holds a writable
    // name and a null end for glutInit.
    if (glutGet(GLUT_INIT_STATE))
        return;
    int argc = 1;
    char name[] = "editing_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}
