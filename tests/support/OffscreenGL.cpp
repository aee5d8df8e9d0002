// Qt's GL headers and GLEW do not mix; this file uses Qt's side only.
#include "support/OffscreenGL.h"

#include "common/view/GlewSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <GL/freeglut.h>

OffscreenGL::OffscreenGL()
{
    // Without a display nothing is made and valid_ stays false, so makeCurrent, doneCurrent and
    // the destructor then do nothing.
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
    // Any failure here leaves valid_ false; on success the context is current on the surface, as
    // GLEW needs when it loads its entry points.
    if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get()))
        return;
    valid_ = ZEL::ensureGlew();
}

OffscreenGL::~OffscreenGL()
{
    if (valid_) {
        // The framebuffer belongs to this context, so the context is made current before target_
        // releases it.
        context_->makeCurrent(surface_.get());
        target_.reset();
        context_->doneCurrent();
    }
}

void OffscreenGL::makeCurrent()
{
    if (valid_)
        context_->makeCurrent(surface_.get());
}

void OffscreenGL::doneCurrent()
{
    if (valid_)
        context_->doneCurrent();
}

void OffscreenGL::bindTarget(const QSize& size)
{
    // The target is remade only when the size changes: two calls at 640x480 keep one framebuffer,
    // and a call at 800x600 frees it and makes another.
    if (!target_ || target_->size() != size) {
        target_.reset();
        target_ = std::make_unique<QOpenGLFramebufferObject>(
            size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    }
    target_->bind();
    context_->functions()->glViewport(0, 0, size.width(), size.height());
}

QImage OffscreenGL::grabTarget(Alpha alpha)
{
    if (!target_)
        return QImage();
    target_->bind();
    const int w = target_->width();
    const int h = target_->height();
    QImage image(w, h, QImage::Format_RGBA8888);
    QOpenGLFunctions* f = context_->functions();
    // Rows of 4-byte RGBA pixels are always a multiple of 4 bytes, so they arrive without padding,
    // just as QImage lays them out.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // Byte 3 of each RGBA8888 pixel is its alpha.
    if (alpha == Alpha::Opaque) {
        for (int y = 0; y < h; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                row[4 * x + 3] = 255;
        }
    }
    // glReadPixels fills the bottom row first, so a vertical mirror puts the top row first.
    return image.mirrored(false, true);
}

unsigned int OffscreenGL::targetId() const
{
    return target_ ? target_->handle() : 0;
}

void OffscreenGL::ensureGlut()
{
    // GLUT_INIT_STATE is nonzero once glutInit has run, so later calls return here.
    if (glutGet(GLUT_INIT_STATE))
        return;
    int argc = 1;
    static char name[] = "tarvo_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

bool OffscreenGL::available()
{
    // The probe is a temporary, gone at the end of this line; later calls return the stored
    // answer.
    static const bool available = OffscreenGL().valid();
    return available;
}

OffscreenGL& sharedGL()
{
    // Never destroyed: the context must not outlive the application object,
    // and the process ends right after the tests anyway.
    static OffscreenGL* gl = new OffscreenGL;
    return *gl;
}
