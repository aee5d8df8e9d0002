// The selection outline found on the screen (SilhouetteRing): the ring
// widens the stencil marks of the model passes by exactly its width, and in
// the model scene it shows where the ring of shells drawn around every
// model shows. The GL cases need an X display (run under xvfb-run).

#include <GL/glew.h>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "app/view/SilhouetteRing.h"
#include "common/view/Camera.h"

#include "support/GLSceneFixture.h"
#include "support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGLFramebufferObject>
#include <QGLFramebufferObjectFormat>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace ZEL;

namespace {

// --- the width and the area of the ring, without GL ---

// The ring's width in a worked example: with the camera 400 away, the
// selected ring (0.25 % of the distance) is 1.0 model unit wide at the
// camera's centre, whatever the projection.
TEST(SilhouetteRingWidth, IsTheFractionOfTheDistanceAcrossTheLineOfSightInPixels)
{
    for (const bool ortho : {false, true}) {
        for (const QSize size : {QSize(1000, 700), QSize(320, 240)}) {
            SCOPED_TRACE(ortho ? "orthographic" : "perspective");
            Camera camera;
            camera.eye = Vec3(0.0, -400.0 / std::sqrt(2.0), 400.0 / std::sqrt(2.0));
            camera.setOrthographic(ortho);
            camera.computeFrame(size.width(), size.height());
            // One unit to the side of the centre, across the line of sight.
            const Vec3 a = camera.toNormalizedDevice(Vec3(0.0, 0.0, 0.0));
            const Vec3 b = camera.toNormalizedDevice(Vec3(1.0, 0.0, 0.0));
            const double unit = std::abs(b.raw(0) - a.raw(0)) * 0.5 * size.width();
            EXPECT_NEAR(SilhouetteRing::pixelsAcross(camera, 0.0025), unit, 1e-9 * unit);
            EXPECT_GT(unit, 0.5);
        }
    }
}

TEST(SilhouetteRingArea, HoldsTheProjectedBoxOrTheWholeViewWhenTheBoxReachesBehindTheEye)
{
    Camera camera;
    const QSize size(400, 300);
    camera.computeFrame(size.width(), size.height());
    MatrixF modelView;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            modelView.at(r, c) = static_cast<float>(camera.modelViewMatrix.at(r, c));

    AABB box;
    box.extendPoint(Vec3(-10, -5, 0));
    box.extendPoint(Vec3(20, 15, 12));
    const QRect rect = SilhouetteRing::screenBox(modelView, camera.projectionMatrix, box, size);
    ASSERT_FALSE(rect.isEmpty());
    // Every corner lies inside, and the rectangle is no larger than the
    // corners ask for.
    QRect corners;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p((i & 1 ? box.max : box.min).raw(0), (i & 2 ? box.max : box.min).raw(1),
                     (i & 4 ? box.max : box.min).raw(2));
        const Vec3 w = camera.project(p);
        const QPoint pixel(static_cast<int>(std::floor(w.raw(0))),
                           static_cast<int>(std::floor(w.raw(1))));
        EXPECT_TRUE(rect.contains(pixel)) << pixel.x() << "," << pixel.y();
        corners |= QRect(pixel, QSize(1, 1));
    }
    EXPECT_EQ(rect, corners);

    AABB behind = box;
    behind.extendPoint(camera.eye + (camera.eye - camera.center));
    EXPECT_EQ(SilhouetteRing::screenBox(modelView, camera.projectionMatrix, behind, size),
              QRect(QPoint(0, 0), size));
    EXPECT_TRUE(
        SilhouetteRing::screenBox(modelView, camera.projectionMatrix, AABB(), size).isEmpty());
}

// --- the ring on marks drawn by hand ---

constexpr int kW = 120;
constexpr int kH = 80;

struct Mark {
    SilhouetteRing::Kind kind;
    QRect pixels;  // window pixels, y up
};

// The picture the ring should leave on white: each ring by the distance
// from the pixel's centre to the nearest marked pixel's centre, full up to
// its width and fading over one pixel, the selected ring over the plain
// one, nothing on marked pixels or around marks outside region.
QColor expectedPixel(int x, int y, const std::vector<Mark>& marks, QRect region,
                     const SilhouetteRing::Style& plain, const SilhouetteRing::Style& selected)
{
    double plainDistance = 1e9;
    double selectedDistance = 1e9;
    for (const Mark& m : marks) {
        if (m.pixels.contains(x, y))
            return Qt::white;
        if (!region.intersects(m.pixels) || m.kind == SilhouetteRing::NoRing)
            continue;
        for (int my = m.pixels.top(); my <= m.pixels.bottom(); ++my)
            for (int mx = m.pixels.left(); mx <= m.pixels.right(); ++mx) {
                const double d = std::hypot(mx - x, my - y);
                double& nearest =
                    m.kind == SilhouetteRing::Plain ? plainDistance : selectedDistance;
                nearest = std::min(nearest, d);
            }
    }
    auto cover = [](double width, double d) { return std::clamp(width + 1.0 - d, 0.0, 1.0); };
    const double aPlain = cover(plain.width, plainDistance) * plain.colour.raw(3);
    const double aSelected = cover(selected.width, selectedDistance) * selected.colour.raw(3);
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
        const double afterPlain = plain.colour.raw(c) * aPlain + (1.0 - aPlain);
        rgb[c] = selected.colour.raw(c) * aSelected + afterPlain * (1.0 - aSelected);
    }
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]);
}

TEST(SilhouetteRingGL, WidensTheMarksByTheRingWidthsInEveryFramebuffer)
{
    REQUIRE_GL(sharedGL());
    sharedGL().makeCurrent();
    // Plain, a gap of five pixels, selected; a mark without a ring against
    // the plain one; a plain mark over one without a ring (a ringed model in
    // front of a pick-excluded one), their lower edges in line, so that the
    // pixels marked by both border the ring; a plain mark in the view's
    // corner; a plain mark outside the region.
    const std::vector<Mark> marks = {
        {SilhouetteRing::Plain, QRect(20, 20, 20, 20)},
        {SilhouetteRing::Selected, QRect(45, 20, 20, 20)},
        {SilhouetteRing::NoRing, QRect(16, 24, 4, 12)},
        {SilhouetteRing::NoRing, QRect(20, 50, 24, 12)},
        {SilhouetteRing::Plain, QRect(30, 50, 20, 8)},
        {SilhouetteRing::Plain, QRect(0, 72, 6, 8)},
        {SilhouetteRing::Plain, QRect(100, 50, 4, 4)},
    };
    const QRect region = QRect(0, 20, 65, 60);
    SilhouetteRing::Style plain;
    plain.width = 2.0;
    plain.colour = Vec4(0.0, 0.0, 0.0, 1.0);
    SilhouetteRing::Style selected;
    selected.width = 2.6;
    selected.colour = Vec4(0.2, 0.4, 1.0, 0.8);

    for (const int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        QGLFramebufferObjectFormat format;
        format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setSamples(samples);
        QGLFramebufferObject target(kW, kH, format);
        QGLFramebufferObject plainCopy(kW, kH, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                       GL_RGBA8);
        ASSERT_TRUE(target.isValid() && plainCopy.isValid());

        glBindFramebuffer(GL_FRAMEBUFFER, target.handle());
        glViewport(0, 0, kW, kH);
        glClearColor(1, 1, 1, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, 0, kH, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Marks only: the colour stays white.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        for (const Mark& m : marks) {
            SilhouetteRing::mark(m.kind);
            glRectf(m.pixels.left(), m.pixels.top(), m.pixels.right() + 1.0f,
                    m.pixels.bottom() + 1.0f);
        }
        SilhouetteRing::endMarking();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        // Two frames over the same marks, the second through the mask and
        // programs the first made.
        SilhouetteRing ring;
        for (int use = 1; use <= 2; ++use) {
            SCOPED_TRACE(use);
            glBindFramebuffer(GL_FRAMEBUFFER, target.handle());
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_TRUE(ring.draw(QSize(kW, kH), region, plain, selected));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            GLint bound = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
            EXPECT_EQ(bound, static_cast<GLint>(target.handle()));

            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.handle());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plainCopy.handle());
            glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Colour only: the ring's blending leaves the alpha below one.
            glBindFramebuffer(GL_FRAMEBUFFER, plainCopy.handle());
            QImage image(kW, kH, QImage::Format_RGBA8888);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);

            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const QColor want = expectedPixel(x, y, marks, region, plain, selected);
                    const QColor got = image.pixelColor(x, y);  // rows bottom-up
                    const int diff = std::max({std::abs(got.red() - want.red()),
                                               std::abs(got.green() - want.green()),
                                               std::abs(got.blue() - want.blue())});
                    if (diff > 3 && ++wrong <= 10)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": got "
                                      << got.name().toStdString() << ", want "
                                      << want.name().toStdString();
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// --- the ring in the model scene ---

struct RingInk;

// A selected ball, a turned cube and a hole model on the bed.
class SceneRingTest : public GLSceneFixture {
protected:
    SceneRingTest() : GLSceneFixture(QSize(640, 480)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        ball = scene->createModel(MeshGenerate::sphere(48, 20.0));
        ball->translation = Vec3(-25, 0, 20);
        ball->setSelected(true);
        Model3D* box = scene->createModel(MeshGenerate::cube(1));
        box->translation = Vec3(25, 10, 10);
        box->rotate(Vec3(25, 10, 10), Vec3(0, 0, 1), 0.5);
        Model3D* hole = scene->createModel(MeshGenerate::cube(1));
        hole->translation = Vec3(0, -40, 10);
        hole->setHole(true);
        models = {ball, box, hole};
        scene->renderMode = 1;
        startView();
    }

    // The frame with no ring: models the outline pass leaves out.
    QImage withoutRing()
    {
        for (Model3D* m : models)
            m->setPickExcluded(true);
        const QImage image = frame();
        for (Model3D* m : models)
            m->setPickExcluded(false);
        return image;
    }

    QImage shells()
    {
        scene->outlineOnScreen = false;
        const QImage image = frame();
        scene->outlineOnScreen = true;
        return image;
    }

    // Measures the current frame's rings (below).
    RingInk measureInk();

    Model3D* ball = nullptr;
    std::vector<Model3D*> models;
};

// Whether two pixels' colours differ by more than tolerance in a channel.
bool apart(const QImage& a, const QImage& b, int x, int y, int tolerance)
{
    const QColor p = a.pixelColor(x, y);
    const QColor q = b.pixelColor(x, y);
    return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                     std::abs(p.blue() - q.blue())})
           > tolerance;
}

// Pixels that a ring clearly changes (picture with it against the one
// without) and that the other ring leaves alone within one pixel around.
// Also counts the clearly changed pixels in `inked`, and those of them in
// the selected ring's blue in `blue`.
int unmatched(const QImage& ring, const QImage& other, const QImage& bare, int& inked, int& blue)
{
    inked = 0;
    blue = 0;
    int n = 0;
    for (int y = 1; y + 1 < ring.height(); ++y)
        for (int x = 1; x + 1 < ring.width(); ++x) {
            if (!apart(ring, bare, x, y, 48))
                continue;
            ++inked;
            const QColor c = ring.pixelColor(x, y);
            blue += c.blue() > c.red() + 80 && c.blue() > c.green() + 30 ? 1 : 0;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = apart(other, bare, x + dx, y + dy, 16);
            n += near ? 0 : 1;
        }
    return n;
}

// The rings of one frame, found on the screen and drawn as shells, each
// against the frame without rings (see unmatched()).
struct RingInk {
    int screen = 0;
    int shell = 0;
    int screenBlue = 0;
    int shellBlue = 0;
    int screenOnly = 0;
    int shellsOnly = 0;
};

RingInk SceneRingTest::measureInk()
{
    const QImage bare = withoutRing();
    const QImage onScreen = frame();
    const QImage drawnAsShells = shells();
    RingInk ink;
    ink.screenOnly = unmatched(onScreen, drawnAsShells, bare, ink.screen, ink.screenBlue);
    ink.shellsOnly = unmatched(drawnAsShells, onScreen, bare, ink.shell, ink.shellBlue);
    return ink;
}

TEST_F(SceneRingTest, TheRingOnScreenShowsWhereTheShellsShowIt)
{
    // Where the ball stands, then moved and turned away: the ring follows
    // the models from frame to frame.
    for (int placement = 0; placement < 2; ++placement) {
        SCOPED_TRACE(placement);
        if (placement == 1) {
            ball->moveBy(Vec3(-30, 25, 0));
            scene->camera->turn(0.7);
        }
        const RingInk ink = measureInk();
        const int screenInk = ink.screen;
        const int shellInk = ink.shell;
        const int screenBlue = ink.screenBlue;
        const int shellBlue = ink.shellBlue;
        const int screenOnly = ink.screenOnly;
        const int shellsOnly = ink.shellsOnly;
        // Rings of about a pixel and a half around three models.
        EXPECT_GT(shellInk, 400);
        EXPECT_NEAR(screenInk, shellInk, shellInk / 4);
        // About half of it the selected ball's blue ring.
        EXPECT_GT(shellBlue, shellInk / 3);
        EXPECT_NEAR(screenBlue, shellBlue, shellBlue / 5);
        // Nothing of the shells' ring is missing; the ring on the screen
        // also closes the corners of the cubes that the shells leave open.
        EXPECT_LE(shellsOnly, shellInk / 100);
        EXPECT_LE(screenOnly, shellInk / 25);
    }
}

// Only selected models get the selected ring's blue: with nothing
// selected neither the ring on the screen nor the shells show any of it,
// and with the ball selected only the ball's ring does.
TEST_F(SceneRingTest, UnselectedModelsNeverGetTheSelectedRingsColour)
{
    for (int selectedBall = 0; selectedBall < 2; ++selectedBall) {
        SCOPED_TRACE(selectedBall);
        ball->setSelected(selectedBall == 1);
        const RingInk ink = measureInk();
        const int screenInk = ink.screen;
        const int shellInk = ink.shell;
        const int screenBlue = ink.screenBlue;
        const int shellBlue = ink.shellBlue;
        ASSERT_GT(screenInk, 200);
        ASSERT_GT(shellInk, 200);
        if (selectedBall == 0) {
            EXPECT_EQ(screenBlue, 0);
            EXPECT_EQ(shellBlue, 0);
        } else {
            // The ball's ring: a blue ring of some hundred pixels, about
            // half of all ink (the cubes' rings stay dark).
            EXPECT_GT(screenBlue, 100);
            EXPECT_LT(screenBlue, screenInk * 3 / 4);
            EXPECT_GT(shellBlue, 100);
            EXPECT_LT(shellBlue, shellInk * 3 / 4);
        }
    }
}

}  // namespace
