#pragma once

// Include after <GL/glew.h>, as every GL bench does: Qt's GL headers must
// come after it.
#include "common/view/GlewSupport.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <QSurfaceFormat>

#include <memory>

// What the GL benches draw into: a compatibility-profile context on an
// offscreen surface, made current, with GLEW loaded, and a width x height
// RGBA8 framebuffer object with depth and stencil (and `samples` samples a
// pixel, 0 for none). ok is false when any of it could not be had (no
// display: run under xvfb-run).
struct OffscreenTarget {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;

    OffscreenTarget(int width, int height, int samples = 0)
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        ok = surface.isValid() && context.create() && context.makeCurrent(&surface)
             && ZEL::ensureGlew();
        if (ok) {
            QOpenGLFramebufferObjectFormat target;
            target.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            target.setInternalTextureFormat(GL_RGBA8);
            target.setSamples(samples);
            fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, target);
            ok = fbo->isValid();
        }
    }
};
