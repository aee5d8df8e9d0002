// The model scene's overlays drawn with the models: the axes with their
// cones and labels, the selection outline, and the mirror and copy previews.

#include <GL/glew.h>

#include "app/model/Model3D.h"
#include "app/view/GLShader.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/ModelScene.h"
#include "app/view/PrintVolume.h"
#include "app/view/SceneGLHelpers.h"
#include "app/view/SilhouetteRing.h"
#include "common/view/Camera.h"

#include <GL/freeglut.h>

#include <cmath>

namespace ZEL {

namespace {

// A ring of the selection outline: its width as a fraction of the camera
// distance (the width across the line of sight at the camera's centre, so
// the same on screen at any zoom) and its colour.
struct OutlineLook {
    // Scaled by the camera distance: pixelsAcross makes pixels of it for the screen ring, and the
    // shells get it as penWidth beside camDist.
    double pen;
    Vec4 colour;
};

const OutlineLook kPlainOutline{0.002, Vec4(0.1, 0.1, 0.1, 1.0)};
// Alpha 0.7 lets 0.3 through, so ringStyle gives the screen ring 1 - 0.3 × 0.3 = 0.91.
const OutlineLook kSelectedOutline{0.0025, Vec4(0.2, 0.5, 0.9, 0.7)};

// The look as a ring found on the screen. A closed model's shell lies over
// every pixel of its ring at least twice, front and back, so the shells
// show a translucent colour laid twice: the ring on the screen lays it so
// once.
SilhouetteRing::Style ringStyle(const Camera& camera, const OutlineLook& look)
{
    SilhouetteRing::Style style;
    style.width = SilhouetteRing::pixelsAcross(camera, look.pen);
    style.colour = look.colour;
    // Two layers that each let clear through let clear × clear through, which one layer of alpha 1
    // - clear² matches; an opaque look, clear 0, stays at alpha 1.
    const double clear = 1.0 - look.colour.raw(3);
    style.colour.raw(3) = 1.0 - clear * clear;
    return style;
}

}  // namespace

void ModelScene::drawBitmapText(const char* text)
{
    // GLUT's fonts abort the process unless glutInit ran; the program does
    // that at start. Without it the labels are left out.
    if (!glutGet(GLUT_INIT_STATE))
        return;
    // The raster position goes through the current matrices, so the caller's translation places
    // the label; each character then moves it on by its own advance.
    glRasterPos2f(0.0f, 0.0f);
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, *c);
}

// All is unclipped; AbovePlate keeps z ≥ 0 with lines and labels, and BelowPlate keeps z ≤ 0 and
// draws only the cones.
void ModelScene::drawAxes(AxesPart part)
{
    // Everything of the axes but the lower halves of the X and Y cones lies
    // on or above the bed.
    if (part != AxesPart::All) {
        const GLdouble above[4] = {0.0, 0.0, 1.0, 0.0};
        const GLdouble below[4] = {0.0, 0.0, -1.0, 0.0};
        // The plane is fixed in the coordinates of the modelview current at this call, so later
        // matrix changes in this method do not move it.
        glClipPlane(GL_CLIP_PLANE0, part == AxesPart::AbovePlate ? above : below);
        glEnable(GL_CLIP_PLANE0);
    }
    // Lines and labels lie at z ≥ 0, which the upper pass keeps; drawing them below as well would
    // lay the z = 0 lines twice.
    const bool lines = part != AxesPart::BelowPlate;
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);

    const PrintVolume volume = PrintVolume::read();
    const double hw = static_cast<double>(volume.width * 0.5f);
    const double hd = static_cast<double>(volume.depth * 0.5f);
    const double hh = static_cast<double>(volume.height * 0.5f);
    // The cone size follows the camera distance, so it holds on screen: distance 320 gives radius
    // 3.6 / 1.2 = 3 and a cone 6 long.
    const double s = camera->distance() * 3.6 / 320.0 / 1.2;

    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);

    // angle and turnAxis turn GLUT's cone, built along +Z, onto its axis: 90° about Y takes +Z to
    // +X, -90° about X takes +Z to +Y, and 90° about Z leaves it along +Z.
    struct Axis {
        float color[3];
        Vec3 tip;
        double angle;
        Vec3 turnAxis;
        Vec3 labelOffset;
        const char* label;
    };
    const Axis axes[3] = {
        {{0.86f, 0.2f, 0.2f}, Vec3(hw, 0, 0), 90.0, Vec3(0, 1, 0), Vec3(12, 0, 0), "X"},
        {{0.3f, 0.86f, 0.3f}, Vec3(0, hd, 0), -90.0, Vec3(1, 0, 0), Vec3(0, 12, 0), "Y"},
        {{0.3f, 0.47f, 0.9f}, Vec3(0, 0, hh), 90.0, Vec3(0, 0, 1), Vec3(0, 0, 8), "Z"},
    };

    if (lines) {
        glBegin(GL_LINES);
        glColor4f(axes[0].color[0], axes[0].color[1], axes[0].color[2], 1.0f);
        glVertex3d(-hw, 0, 0);
        glVertex3d(hw, 0, 0);
        glColor4f(axes[1].color[0], axes[1].color[1], axes[1].color[2], 1.0f);
        glVertex3d(0, -hd, 0);
        glVertex3d(0, hd, 0);
        glColor4f(axes[2].color[0], axes[2].color[1], axes[2].color[2], 1.0f);
        // Z runs only up from the bed, while X and Y span both sides of the origin.
        glVertex3d(0, 0, 0);
        glVertex3d(0, 0, hh);
        glEnd();
    }

    const bool glutReady = glutGet(GLUT_INIT_STATE) != 0;
    for (const Axis& a : axes) {
        glColor4f(a.color[0], a.color[1], a.color[2], 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(a.tip.raw(0), a.tip.raw(1), a.tip.raw(2));
        // The inner push limits the turn to the cone, so the label offset that follows runs along
        // the unturned axes from the tip.
        glPushMatrix();
        glRotated(a.angle, a.turnAxis.raw(0), a.turnAxis.raw(1), a.turnAxis.raw(2));
        if (glutReady)
            glutSolidCone(s, 2.0 * s, 30, 30);
        glPopMatrix();
        if (lines) {
            glColor4f(a.color[0] * 0.5f, a.color[1] * 0.5f, a.color[2] * 0.5f, 1.0f);
            glTranslated(a.labelOffset.raw(0), a.labelOffset.raw(1), a.labelOffset.raw(2));
            drawBitmapText(a.label);
        }
        glPopMatrix();
    }

    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
    glDisable(GL_CLIP_PLANE0);
}

// The screen ring is tried first when outlineOnScreen is set, and the shells are drawn whenever it
// fails; every exit leaves the depth test on.
void ModelScene::renderSelectionOutline()
{
    if (!selectionShader) {
        selectionShader = std::make_shared<GLShader>();
        selectionShader->load(":/shader/selected.vert", ":/shader/selected.frag");
    }
    const QList<Model3D*> models = getModels(false);
    // Every listed model holds the outline program afterwards, whichever
    // way the ring is drawn.
    for (Model3D* m : models)
        m->setShader(selectionShader);
    if (models.isEmpty()) {
        glEnable(GL_DEPTH_TEST);
        return;
    }

    if (outlineOnScreen) {
        if (!silhouetteRing)
            silhouetteRing = std::make_unique<SilhouetteRing>();
        const SilhouetteRing::Style plain = ringStyle(*camera, kPlainOutline);
        const SilhouetteRing::Style selected = ringStyle(*camera, kSelectedOutline);
        const QSize size(width, height);
        QRect marked;
        // The ring is looked for only within the union of the models' screen boxes; a box with a
        // corner behind the camera widens it to the whole view.
        for (const Model3D* m : models) {
            marked |= SilhouetteRing::screenBox(m->modelView, camera->projectionMatrix,
                                                m->bufferBounds, size);
        }
        // False when the stencil cannot be copied or the programs or targets cannot be made; an
        // empty area counts as drawn.
        if (silhouetteRing->draw(size, marked, plain, selected)) {
            glEnable(GL_DEPTH_TEST);
            return;
        }
    }
    drawOutlineShells(models);
}

void ModelScene::drawOutlineShells(const QList<Model3D*>& models)
{
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    // EQUAL 0 with KEEP shows the shells only where no earlier pass left a stencil value, and with
    // depth testing off they lie over everything else there.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glEnable(GL_COLOR_MATERIAL);
    const Vec3 dir = camera->viewDirection();
    // Direction and distance are shared by every shell and set once; pen width and colour change
    // per model in the loop.
    selectionShader->setUniform("camDir", GLShader::Vec3, 0,
                                Vec4(dir.raw(0), dir.raw(1), dir.raw(2), 0.0));
    selectionShader->setUniform("camDist", GLShader::Float, 0,
                                Vec4(camera->distance(), 0.0, 0.0, 0.0));
    for (Model3D* m : models) {
        const OutlineLook& look = m->isSelected() ? kSelectedOutline : kPlainOutline;
        selectionShader->setUniform("penWidth", GLShader::Float, 0, Vec4(look.pen, 0.0, 0.0, 0.0));
        selectionShader->setUniform("selected_color", GLShader::Vec4, 0, look.colour);
        ModelDrawer::draw(*m, ModelDrawer::Shaded);
    }

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
}

// Mirrors each visible model across the plane normal to axis symmPlane (0 X, 1 Y, 2 Z) at c =
// symmDistance plus symmCenter's coordinate on that axis.
void ModelScene::renderSymmPreview()
{
    for (Model3D* m : getModels(true)) {
        if (!m->isVisible())
            continue;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        switch (symmPlane) {
        case 2:
            glScaled(1, 1, -1);
            glTranslated(0, 0, -2.0 * (symmDistance + symmCenter.raw(2)));
            break;
        case 1:
            glScaled(1, -1, 1);
            glTranslated(0, -2.0 * (symmDistance + symmCenter.raw(1)), 0);
            break;
        case 0:
            // Together the two calls give x' = 2c - x: with c = 10, x = 3 goes to 17 and x = 10
            // stays in place.
            glScaled(-1, 1, 1);
            glTranslated(-2.0 * (symmDistance + symmCenter.raw(0)), 0, 0);
            break;
        // Any other value draws the copy unmirrored, over the model itself.
        default:
            break;
        }
        glEnable(GL_CULL_FACE);
        // The mirror reverses every triangle's winding, so culling front faces removes the faces
        // that actually turn away from the viewer.
        glCullFace(GL_FRONT);
        glDisable(GL_COLOR_MATERIAL);
        if (m->isHole()) {
            glEnable(GL_BLEND);
            ModelMaterial::applyHole();
        } else {
            ModelMaterial::preview(m->getColor(), 0.95f, 0.95f, 0.855f).apply();
        }
        drawModelBody(*m);
        glDisable(GL_CULL_FACE);
        glPopMatrix();
    }
}

// A translucent square 120 units across, centred on symmPoint and normal to axis symmPlane; any
// other value emits no vertices.
void ModelScene::drawSymmPlane()
{
    const Vec3 p = symmPoint;
    const double x = p.raw(0);
    const double y = p.raw(1);
    const double z = p.raw(2);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, 5.0f);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(0.3f, 0.8f, 1.0f, 0.3f);
    glBegin(GL_QUADS);
    switch (symmPlane) {
    case 0:
        glVertex3d(x, y - 60, z - 60);
        glVertex3d(x, y - 60, z + 60);
        glVertex3d(x, y + 60, z + 60);
        glVertex3d(x, y + 60, z - 60);
        break;
    case 1:
        glVertex3d(x - 60, y, z - 60);
        glVertex3d(x - 60, y, z + 60);
        glVertex3d(x + 60, y, z + 60);
        glVertex3d(x + 60, y, z - 60);
        break;
    case 2:
        glVertex3d(x - 60, y - 60, z);
        glVertex3d(x - 60, y + 60, z);
        glVertex3d(x + 60, y + 60, z);
        glVertex3d(x + 60, y - 60, z);
        break;
    default:
        break;
    }
    glEnd();
}

void ModelScene::renderCopyPreview()
{
    for (Model3D* m : allModels()) {
        if (!m->isSelected() || !m->isVisible())
            continue;
        // X and Y run from 0 through their counts, Z below its count: counts (2, 1, 1) draw 3 × 2
        // × 1 = 6 copies, the first at the model's own place, and a Z count of 0 draws none.
        for (int i = 0; i <= copyCounts.raw(0); ++i) {
            for (int j = 0; j <= copyCounts.raw(1); ++j) {
                for (int k = 0; k < copyCounts.raw(2); ++k) {
                    glMatrixMode(GL_MODELVIEW);
                    glPushMatrix();
                    glTranslated(i * copyOffsets.raw(0), j * copyOffsets.raw(1),
                                 k * copyOffsets.raw(2));
                    glEnable(GL_CULL_FACE);
                    // Translation keeps the winding, so back faces are culled here, unlike the
                    // mirror preview.
                    glCullFace(GL_BACK);
                    glDisable(GL_COLOR_MATERIAL);
                    if (m->isHole()) {
                        glEnable(GL_BLEND);
                        ModelMaterial::applyHole();
                    } else {
                        ModelMaterial::preview(m->getColor(), 0.8f, 0.8f, 0.72f).apply();
                    }
                    drawModelBody(*m);
                    glDisable(GL_CULL_FACE);
                    glPopMatrix();
                }
            }
        }
    }
}

}  // namespace ZEL
