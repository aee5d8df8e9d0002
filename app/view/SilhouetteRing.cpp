#include "app/view/SilhouetteRing.h"

#include "app/view/FramebufferGuard.h"
#include "app/view/GLShader.h"
#include "app/view/SceneGLHelpers.h"
#include "common/view/Camera.h"
#include "common/view/ViewLog.h"

#include <QGLFramebufferObject>
#include <QGLFramebufferObjectFormat>

#include <algorithm>
#include <cmath>
#include <string>

namespace ZEL {

namespace {

// The widest ring looked for, in pixels: each of the two distance passes
// reads 2 reach + 1 texels a pixel.
constexpr int kMaxReach = 12;

// Window coordinates are kept within this many pixels of the view before
// they are made whole: far enough out to leave any view.
constexpr double kFar = 1e6;

// A quad over the pixels of area in a view of size, in clip coordinates
// (the matrices are identities). The passes keep to their areas by this
// geometry rather than by the scissor alone: on a multisampled framebuffer
// Mesa's software rasteriser was seen to draw one row beyond the scissor.
void areaQuad(const QRect& area, const QSize& size)
{
    const float x0 = 2.0f * area.left() / size.width() - 1.0f;
    const float x1 = 2.0f * (area.right() + 1) / size.width() - 1.0f;
    const float y0 = 2.0f * area.top() / size.height() - 1.0f;
    const float y1 = 2.0f * (area.bottom() + 1) / size.height() - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Whether the bound framebuffer's stencil can be copied into the mask's
// packed 24-bit depth and 8-bit stencil: a blit between depth and stencil
// buffers needs the same format on both sides. Says so in the view log the
// first time it cannot.
bool stencilCopiesIntoMask()
{
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    const bool fits = depthBits == 24 && stencilBits == 8;
    static bool told = false;
    if (!fits && !told) {
        told = true;
        qCInfo(lcView) << "selection outline drawn as shells: the view has" << depthBits
                       << "depth and" << stencilBits << "stencil bits";
    }
    return fits;
}

}  // namespace

SilhouetteRing::SilhouetteRing() = default;

SilhouetteRing::~SilhouetteRing() = default;

void SilhouetteRing::mark(Kind kind)
{
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, kind, kAllKinds);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilMask(kind);
}

void SilhouetteRing::endMarking()
{
    glStencilMask(0xFFFFFFFFu);
    glDisable(GL_STENCIL_TEST);
}

double SilhouetteRing::pixelsAcross(const Camera& camera, double fraction)
{
    // Clip w of the centre, which lies the camera's distance down the line
    // of sight: the distance itself in perspective, 1 in orthographic.
    const Matrix& p = camera.projectionMatrix;
    const double d = camera.distance();
    const double w = -p.at(3, 2) * d + p.at(3, 3);
    if (!(w > 0.0))
        return 0.0;
    return fraction * d * p.at(1, 1) * 0.5 * camera.height / w;
}

QRect SilhouetteRing::screenBox(const MatrixF& modelView, const Matrix& projection,
                                const AABB& box, QSize viewSize)
{
    if (box.empty)
        return {};
    const QRect whole(QPoint(0, 0), viewSize);
    double x0 = kFar;
    double y0 = kFar;
    double x1 = -kFar;
    double y1 = -kFar;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec4 p((corner & 1 ? box.max : box.min).raw(0),
                     (corner & 2 ? box.max : box.min).raw(1),
                     (corner & 4 ? box.max : box.min).raw(2), 1.0);
        const Vec4 clip = projection.transform(modelView.transform(p));
        const double x = (clip.raw(0) / clip.raw(3) + 1.0) * 0.5 * viewSize.width();
        const double y = (clip.raw(1) / clip.raw(3) + 1.0) * 0.5 * viewSize.height();
        if (!(clip.raw(3) > 1e-9) || !std::isfinite(x) || !std::isfinite(y))
            return whole;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // The whole pixels the projection touches.
    auto pixel = [](double v) {
        return static_cast<int>(std::floor(std::clamp(v, -kFar, kFar)));
    };
    return QRect(QPoint(pixel(x0), pixel(y0)), QPoint(pixel(x1), pixel(y1)));
}

bool SilhouetteRing::ensureTargets(QSize viewSize)
{
    if (mask && rows && mask->size() == viewSize)
        return true;
    mask.reset();
    rows.reset();
    QGLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(GL_RGBA8);
    mask = std::make_unique<QGLFramebufferObject>(viewSize, format);
    rows = std::make_unique<QGLFramebufferObject>(viewSize, QGLFramebufferObject::NoAttachment,
                                                  GL_TEXTURE_2D, GL_RGBA8);
    if (!mask->isValid() || !rows->isValid()) {
        mask.reset();
        rows.reset();
        return false;
    }
    SceneGL::setTextureSampling(mask->texture());
    SceneGL::setTextureSampling(rows->texture());
    return true;
}

bool SilhouetteRing::ensurePrograms(int r)
{
    if (r == reach && rowsProgram && ringProgram)
        return true;
    if (programsFailed)
        return false;
    // The loops run over a constant reach, so the compiler unrolls them.
    auto withReach = [r](std::string source) {
        const std::size_t line = source.find('\n');
        const std::string define = "#define REACH " + std::to_string(r) + "\n";
        source.insert(line == std::string::npos ? source.size() : line + 1, define);
        return source;
    };
    const std::string vertex = GLShader::readFile(":/shader/ring.vert");
    rowsProgram = std::make_unique<GLShader>();
    ringProgram = std::make_unique<GLShader>();
    const bool made =
        rowsProgram->loadSources(vertex, withReach(GLShader::readFile(":/shader/ring_rows.frag")))
            != 0
        && ringProgram->loadSources(vertex, withReach(GLShader::readFile(":/shader/ring.frag")))
               != 0;
    if (!made) {
        rowsProgram.reset();
        ringProgram.reset();
        programsFailed = true;
        return false;
    }
    reach = r;
    return true;
}

bool SilhouetteRing::draw(QSize viewSize, QRect region, const Style& plain, const Style& selected)
{
    const double widest = std::max(plain.width, selected.width);
    const int r = std::min(kMaxReach, static_cast<int>(std::floor(widest + 1.0)));
    // The ring reaches r pixels beyond the marks, and the passes read r
    // pixels beyond the ring: the mask is made over that much.
    const QRect view(QPoint(0, 0), viewSize);
    const QRect ringArea = region.adjusted(-r, -r, r, r) & view;
    const QRect readArea = ringArea.adjusted(-r, -r, r, r) & view;
    if (ringArea.isEmpty() || r <= 0)
        return true;
    // Remembered before any object is made: Qt binds a new one while it
    // sets it up.
    const GLint target = FramebufferGuard::current();
    if (!stencilCopiesIntoMask())
        return false;
    const bool ready = ensurePrograms(r) && ensureTargets(viewSize);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (!ready)
        return false;

    SceneGL::beginScreenPass(viewSize.width(), viewSize.height());

    // The frame's stencil, with the samples of a multisampled frame taken
    // one per pixel.
    const int x0 = readArea.left();
    const int y0 = readArea.top();
    const int x1 = readArea.right() + 1;
    const int y1 = readArea.bottom() + 1;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mask->handle());
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_STENCIL_BUFFER_BIT, GL_NEAREST);

    glBindFramebuffer(GL_FRAMEBUFFER, mask->handle());
    drawMask(readArea);
    glBindFramebuffer(GL_FRAMEBUFFER, rows->handle());
    drawRows(readArea);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    drawRing(ringArea, plain, selected);

    SceneGL::endScreenPass();
    return true;
}

void SilhouetteRing::drawMask(const QRect& area) const
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x(), area.y(), area.width(), area.height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, Plain, Plain);
    areaQuad(area, mask->size());
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_EQUAL, Selected, Selected);
    areaQuad(area, mask->size());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
}

void SilhouetteRing::drawRows(const QRect& area)
{
    const QSize size = rows->size();
    rowsProgram->setUniform("mask", GLShader::Sampler2D, static_cast<int>(mask->texture()), Vec4());
    rowsProgram->setUniform("texel", GLShader::Vec2, 0,
                            Vec4(1.0 / size.width(), 1.0 / size.height(), 0.0, 0.0));
    rowsProgram->bind();
    areaQuad(area, size);
    rowsProgram->release();
}

void SilhouetteRing::drawRing(const QRect& area, const Style& plain, const Style& selected)
{
    const QSize size = rows->size();
    ringProgram->setUniform("rows", GLShader::Sampler2D, static_cast<int>(rows->texture()), Vec4());
    ringProgram->setUniform("texel", GLShader::Vec2, 0,
                            Vec4(1.0 / size.width(), 1.0 / size.height(), 0.0, 0.0));
    ringProgram->setUniform("widths", GLShader::Vec2, 0,
                            Vec4(plain.width, selected.width, 0.0, 0.0));
    ringProgram->setUniform("plainColour", GLShader::Vec4, 0, plain.colour);
    ringProgram->setUniform("selectedColour", GLShader::Vec4, 0, selected.colour);

    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, kAllKinds);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ringProgram->bind();
    areaQuad(area, size);
    ringProgram->release();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace ZEL
