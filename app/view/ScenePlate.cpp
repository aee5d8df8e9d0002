// The model scene's print-bed passes: the shadow map of the models seen
// from above, its coarse cover map, and the plate itself with its grid,
// border band and shadows.

#include <GL/glew.h>

#include "app/model/Model3D.h"
#include "app/view/FramebufferGuard.h"
#include "app/view/GLShader.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelScene.h"
#include "app/view/PlateGrid.h"
#include "app/view/PrintVolume.h"
#include "app/view/SceneGLHelpers.h"
#include "common/Quaternion.h"
#include "common/view/Camera.h"

#include <QGLFramebufferObject>
#include <QGLShaderProgram>

#include <cmath>

namespace ZEL {

namespace {

constexpr int kShadowSize = 1024;
// One texel of the cover texture per 16 x 16 block of the shadow picture.
constexpr int kShadowCoverSize = kShadowSize / 16;

}  // namespace

void ModelScene::renderShadowMap()
{
    // Only the shaded plate samples the picture; it is drawn again when the
    // models' footprints may have changed.
    if (showWorkPlane && renderMode != 0 && (!shadowDrawn || shadowDigest() != shadowKey)) {
        drawShadowMap();
        // Taken after drawing, which settles the rebuilt buffers.
        shadowKey = shadowDigest();
        shadowDrawn = true;
    }
    glViewport(0, 0, width, height);
}

void ModelScene::drawShadowMap()
{
    {
        FramebufferGuard target;
        const PrintVolume volume = PrintVolume::read();
        const int hw = volume.widthInt() / 2;
        const int hd = volume.depthInt() / 2;

        if (!shadowFbo) {
            shadowFbo = std::make_shared<QGLFramebufferObject>(
                kShadowSize, kShadowSize, QGLFramebufferObject::Depth, GL_TEXTURE_2D, 0);
            SceneGL::setTextureSampling(shadowFbo->texture());
        }

        target.bind(*shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The plate only asks whether a texel is covered (any colour above
        // 0), so the models are drawn unlit in plain white: every covered
        // texel counts, whatever colour the last frame left current, and the
        // pass skips the per-vertex lighting that would cost as much as the
        // rest of it under software GL.
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-hw, hw, -hd, hd, -1000, 0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();

        for (Model3D* m : allModels())
            ModelDrawer::draw(*m, renderType, ModelDrawer::Faces::SeenOnly);

        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();

        shadowCoverReady = false;
        if (showWorkPlane && renderMode != 0 && useShadowCover)
            renderShadowCover();
    }
}

void ModelScene::renderShadowCover()
{
    shadowCoverReady = false;
    FramebufferGuard target;
    if (!shadowCoverShader) {
        shadowCoverShader = std::make_shared<GLShader>();
        shadowCoverShader->load(":/shader/shadowcover.vert", ":/shader/shadowcover.frag");
    }
    if (shadowCoverShader->program == 0 || !shadowFbo)
        return;
    if (!shadowCoverFbo) {
        shadowCoverFbo = std::make_shared<QGLFramebufferObject>(
            kShadowCoverSize, kShadowCoverSize, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
            0);
        SceneGL::setTextureSampling(shadowCoverFbo->texture());
    }
    if (!shadowCoverFbo->isValid())
        return;

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    {
        target.bind(*shadowCoverFbo);
        glViewport(0, 0, kShadowCoverSize, kShadowCoverSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        shadowCoverShader->setUniform("shadowMap", GLShader::Sampler2D,
                                      static_cast<int>(shadowFbo->texture()), Vec4());
        shadowCoverShader->bind();
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
        shadowCoverShader->release();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glPopAttrib();
    shadowCoverReady = true;
}

void ModelScene::initWorkPlaneShader()
{
    workPlaneShader = new QGLShaderProgram();
    workPlaneShader->addShaderFromSourceFile(QGLShader::Vertex, QStringLiteral(":/shader/workplane.vert"));
    workPlaneShader->addShaderFromSourceFile(QGLShader::Fragment,
                                             QStringLiteral(":/shader/workplane.frag"));
    workPlaneShader->link();
}

void ModelScene::drawPlate(PlatePass pass)
{
    renderBuildPlate(Vec3(0, 0, 1), Vec3(0, 0, 0), renderMode != 0, Vec4(0.4, 0.7, 0.9, 0.2), pass);
}

void ModelScene::renderBuildPlate(Vec3 normal, Vec3 center, bool shaded, Vec4 color, PlatePass pass)
{
    // Plate axes: X and Y turned so that Z becomes the normal.
    normal = SceneGL::unitOrZero(normal);
    const Vec3 z(0.0, 0.0, 1.0);
    const Vec3 axis = cross(z, normal);
    Matrix rotation;
    if (norm(axis) > SceneGL::kEpsilon) {
        const double angle = std::acos(std::max(-1.0, std::min(1.0, dot(normal, z))));
        rotation = Quaternion::fromAxisAngle(axis / norm(axis), angle).toMatrix();
    }
    const Vec3 u = rotation.rotateVector(Vec3(1.0, 0.0, 0.0));
    const Vec3 v = rotation.rotateVector(Vec3(0.0, 1.0, 0.0));
    auto vertex = [&](double a, double b) {
        const Vec3 p = center + u * a + v * b;
        glVertex3d(p.raw(0), p.raw(1), p.raw(2));
    };

    if (!workPlaneShader)
        initWorkPlaneShader();

    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    // The depth pass draws border, band and plate as the colour pass does,
    // leaving the same depth but at the fringes of the grid lines, which
    // the plate covers otherwise and which would cost most of the pass.
    const bool colour = pass == PlatePass::Colour;
    if (!colour) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        shaded = false;
    }

    const PrintVolume volume = PrintVolume::read();
    const int w = volume.widthInt();
    const int d = volume.depthInt();
    if (d != plateDepth || w != plateWidth) {
        plateDepth = d;
        plateWidth = w;
    }
    const PlateGrid grid = PlateGrid::build(w, d);
    const double hw = grid.halfWidth;
    const double hd = grid.halfDepth;

    // Border.
    glLineWidth(1.1f);
    glColor4f(0.4f, 0.65f, 0.8f, 0.98f);
    glBegin(GL_LINE_LOOP);
    vertex(-hw, -hd);
    vertex(hw, -hd);
    vertex(hw, hd);
    vertex(-hw, hd);
    glEnd();

    auto strip = [&](const PlateGrid::Rect& r) {
        vertex(r.x0, r.y0);
        vertex(r.x1, r.y0);
        vertex(r.x1, r.y1);
        vertex(r.x0, r.y1);
    };

    // Grid: strips drawn as outlines.
    if (colour) {
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, 5.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_QUADS);
        glColor4f(0.4f, 0.65f, 0.8f, 0.98f);
        for (const PlateGrid::Rect& r : grid.coarse)
            strip(r);
        glColor4f(0.5f, 0.7f, 0.9f, 0.3f);
        for (const PlateGrid::Rect& r : grid.fine)
            strip(r);
        glEnd();
    }

    // Border band, 2.5 mm inside the border.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(0.4f, 0.7f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    strip({-hw, -hd, hw, -hd + 2.5});
    strip({-hw, hd - 2.5, hw, hd});
    strip({hw - 2.5, -hd, hw, hd});
    strip({-hw, -hd, -hw + 2.5, hd});
    glEnd();

    glDisable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 2.0f);
    glColor4d(color.raw(0), color.raw(1), color.raw(2), color.raw(3));

    // Only the shaded plate samples a texture; the fast plate must not pick
    // up whatever an overlay left bound.
    const bool useCover = shaded && shadowFbo && shadowCoverReady && shadowCoverFbo;
    if (shaded && shadowFbo) {
        glEnable(GL_TEXTURE_2D);
        workPlaneShader->bind();
        workPlaneShader->setUniformValue("shadowMap", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowFbo->texture());
        workPlaneShader->setUniformValue("width", static_cast<GLfloat>(w));
        workPlaneShader->setUniformValue("height", static_cast<GLfloat>(d));
        workPlaneShader->setUniformValue("shadowCover", 1);
        workPlaneShader->setUniformValue("coverReady", useCover ? 1.0f : 0.0f);
        if (useCover) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowCoverFbo->texture());
            glActiveTexture(GL_TEXTURE0);
        }
    }

    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    vertex(-hw, -hd);
    glTexCoord2d(1.0, 0.0);
    vertex(hw, -hd);
    glTexCoord2d(1.0, 1.0);
    vertex(hw, hd);
    glTexCoord2d(0.0, 1.0);
    vertex(-hw, hd);
    glEnd();

    workPlaneShader->release();
    if (useCover) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    if (!colour)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace ZEL
