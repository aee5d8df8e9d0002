/*
 * Answers, once per process, whether an offscreen surface and a compatibility-profile OpenGL
 * context can be created and made current; an empty or unset DISPLAY answers false without trying.
 */
#include "GlAvailable.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

bool glAvailable()
{
    static const bool available = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        QOffscreenSurface surface;
        surface.setFormat(format);
        surface.create();
        QOpenGLContext context;
        context.setFormat(format);
        const bool ok = surface.isValid() && context.create() && context.makeCurrent(&surface);
        if (ok)
            context.doneCurrent();
        return ok;
    }();
    return available;
}
