// Frames of the model scene rendered off screen (needs an X display: run
// under xvfb-run). The main picture is saved as model_scene.png in the
// working folder for a reviewer to look at.

#include <GL/glew.h>

#include "app/model/GLGarbage.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/view/GLShader.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include "support/GLSceneFixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGLFramebufferObject>
#include <QImage>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace ZEL;

namespace {

constexpr int kRenderWidth = 320;
constexpr int kRenderHeight = 240;

// A 20 mm cube standing on the bed at the origin (red) and one floating
// 20 mm above the bed at x = 40 (green). The camera looks from the front
// and above, so the bed under the floating cube is in sight.
class SceneRenderTest : public GLSceneFixture {
protected:
    SceneRenderTest() : GLSceneFixture(QSize(kRenderWidth, kRenderHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        standing = scene->createModel(MeshGenerate::cube(1));
        standing->translation = Vec3(0, 0, 10);
        standing->setColor(Vec4(0.9, 0.1, 0.1, 1.0));
        standing->computeBoundingBox();
        floating = scene->createModel(MeshGenerate::cube(1));
        floating->translation = Vec3(40, 0, 30);
        floating->setColor(Vec4(0.1, 0.8, 0.1, 1.0));
        floating->computeBoundingBox();
        scene->renderMode = 1;
        startView();
    }

    QImage render() { return frame(); }

    // The pixel where a model point shows (camera of the last frame).
    QColor at(const QImage& image, const Vec3& p)
    {
        const Vec3 w = scene->camera->project(p);
        const int x = static_cast<int>(std::floor(w.raw(0)));
        const int y = kRenderHeight - 1 - static_cast<int>(std::floor(w.raw(1)));
        EXPECT_TRUE(image.valid(x, y)) << x << "," << y;
        return image.pixelColor(x, y);
    }

    Model3D* standing = nullptr;
    Model3D* floating = nullptr;

    // Bed points: under the floating cube (in shadow) and free bed.
    const Vec3 underFloating{40, 0, 0};
    const Vec3 freeBed{-50, 40, 0};
};

bool near(const QColor& c, int r, int g, int b, int tol)
{
    return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol &&
           std::abs(c.blue() - b) <= tol;
}

std::string str(const QColor& c)
{
    return "(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue()) + ")";
}

int brightness(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

}  // namespace

TEST_F(SceneRenderTest, ModelsPlateShadowAndBackground)
{
    const QImage image = render();
    image.save(QStringLiteral("model_scene.png"));

    // Models in their colours at the centres of their front faces (a cube's
    // own centre shows on its top front edge from this camera).
    const QColor red = at(image, Vec3(0, -10, 10));
    EXPECT_GT(red.red(), 100) << str(red);
    EXPECT_GT(red.red(), 2 * red.green()) << str(red);
    EXPECT_GT(red.red(), 2 * red.blue()) << str(red);
    const QColor green = at(image, Vec3(40, -10, 30));
    EXPECT_GT(green.green(), 100) << str(green);
    EXPECT_GT(green.green(), 2 * green.red()) << str(green);

    // Background: the plain pale green in the corners.
    EXPECT_TRUE(near(image.pixelColor(1, 1), 241, 255, 243, 1)) << str(image.pixelColor(1, 1));
    EXPECT_TRUE(near(image.pixelColor(kRenderWidth - 2, kRenderHeight - 2), 241, 255, 243, 1));

    // Plate: the translucent blue speckle over the background, darker and
    // more opaque in the shadow of the floating cube.
    const QColor bed = at(image, freeBed);
    EXPECT_FALSE(near(bed, 241, 255, 243, 5)) << str(bed);
    EXPECT_GT(bed.blue(), bed.red() + 15) << str(bed);
    const QColor shadow = at(image, underFloating);
    EXPECT_LT(brightness(shadow) + 100, brightness(bed)) << str(shadow) << " vs " << str(bed);

    // The bed size the plate was drawn with.
    EXPECT_EQ(scene->plateWidth, 160);
    EXPECT_EQ(scene->plateDepth, 160);
}

TEST_F(SceneRenderTest, AlternateBackgroundIsAGradientForOneFrame)
{
    scene->alternateBackground = 1;
    const QImage image = render();
    image.save(QStringLiteral("model_scene_gradient.png"));
    // Grey (51, 51, 51) at the top to cyan (0, 200, 200) at the bottom: every
    // pixel of the free left column lies between the two, the top no
    // greener than the bottom.
    for (int y = 0; y < kRenderHeight; y += kRenderHeight / 8) {
        const QColor c = image.pixelColor(1, y);
        EXPECT_TRUE(c.red() <= 51 && c.green() >= 51 && c.green() <= 200 &&
                    std::abs(c.green() - c.blue()) <= 1)
            << y << " " << str(c);
    }
    const QColor top = image.pixelColor(1, 0);
    const QColor bottom = image.pixelColor(1, kRenderHeight - 1);
    EXPECT_LE(top.green(), bottom.green()) << str(top) << " " << str(bottom);
    EXPECT_GE(top.red(), bottom.red()) << str(top) << " " << str(bottom);
    EXPECT_EQ(scene->alternateBackground, 0);

    const QImage next = render();
    EXPECT_TRUE(near(next.pixelColor(1, 0), 241, 255, 243, 1));
}

TEST_F(SceneRenderTest, ShadowSummaryLeavesThePictureUnchanged)
{
    // Several models at different heights and a bed of uneven size, so that
    // the shadow edges fall at many positions.
    Config::getSetting("machine_width")->setFloat(215.9f);
    Config::getSetting("machine_depth")->setFloat(143.0f);
    Model3D* third = scene->createModel(MeshGenerate::sphere(16, 12));
    third->translation = Vec3(-35, -20, 40);
    third->computeBoundingBox();
    Model3D* fourth = scene->createModel(MeshGenerate::torus(24, 12, 0));
    fourth->translation = Vec3(-30, 35, 1.5);
    fourth->computeBoundingBox();
    scene->renderMode = 1;

    scene->useShadowCover = true;
    const QImage quick = render();
    scene->useShadowCover = false;
    const QImage full = render();
    EXPECT_EQ(scene->plateWidth, 215);
    EXPECT_EQ(scene->plateDepth, 143);
    ASSERT_EQ(quick.size(), full.size());
    int differing = 0;
    for (int y = 0; y < quick.height(); ++y) {
        for (int x = 0; x < quick.width(); ++x) {
            if (quick.pixel(x, y) != full.pixel(x, y))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SceneRenderTest, WhatCastsAShadowAndWhenThePlateIsPlain)
{
    const QColor bedColor = at(render(), freeBed);
    const int shadowed = brightness(at(render(), underFloating));
    ASSERT_LT(shadowed + 100, brightness(bedColor));

    struct Case {
        const char* what;
        std::function<void()> change;
        bool expectShadow;
    } cases[] = {
        {"hole model casts a shadow", [&] { floating->setHole(true); }, true},
        {"invisible model casts none", [&] { floating->setVisible(false); }, false},
        {"fast drawing has a plain plate", [&] { scene->renderMode = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        floating->setHole(false);
        floating->setVisible(true);
        scene->renderMode = 1;
        c.change();
        const QImage image = render();
        const QColor p = at(image, underFloating);
        if (c.expectShadow)
            EXPECT_LT(brightness(p) + 100, brightness(bedColor)) << str(p);
        else
            EXPECT_LT(std::abs(brightness(p) - brightness(bedColor)), 30) << str(p);
    }

    // Without the plate the bed shows the background.
    floating->setHole(false);
    floating->setVisible(true);
    scene->renderMode = 1;
    scene->slotShowWorkPlane(false);
    const QColor none = at(render(), freeBed);
    EXPECT_TRUE(near(none, 241, 255, 243, 1)) << str(none);
}

TEST_F(SceneRenderTest, ShadowPictureCoversTheModelsFootprints)
{
    render();
    ASSERT_TRUE(scene->shadowFbo != nullptr);
    EXPECT_EQ(scene->shadowFbo->size(), QSize(1024, 1024));
    const QImage shadow = scene->shadowFbo->toImage();
    // Bed 160 x 160 over 1024 texels: 6.4 texels per millimetre, y up.
    auto texel = [&](double x, double y) {
        return shadow.pixelColor(static_cast<int>((x + 80) * 6.4),
                                 1023 - static_cast<int>((y + 80) * 6.4));
    };
    EXPECT_GT(texel(0, 0).alpha(), 0);
    EXPECT_GT(texel(40, 5).alpha(), 0);
    EXPECT_EQ(texel(-50, 40), QColor(0, 0, 0, 0));
    EXPECT_EQ(texel(20, 0), QColor(0, 0, 0, 0));  // between the cubes
}

// Dropping the kept layers (as when their pictures may be lost) draws the
// shadow picture afresh too: the next frame shows the shadow again even
// though the picture held none any more.
TEST_F(SceneRenderTest, TheShadowPictureIsDrawnAgainAfterTheKeptLayersAreDropped)
{
    render();
    const QImage before = render();
    const int shadowed = brightness(at(before, underFloating));
    ASSERT_LT(shadowed + 100, brightness(at(before, freeBed)));
    ASSERT_TRUE(scene->shadowFbo != nullptr);

    // The picture loses what it held.
    scene->shadowFbo->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    scene->shadowFbo->release();
    scene->dropStaticLayers();

    const QImage after = render();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            differing += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_LT(brightness(at(after, underFloating)), shadowed + 10);
}

TEST_F(SceneRenderTest, DeletedModelsLoseTheirBuffersAtTheNextPaint)
{
    render();
    const GLuint buffer = floating->positionBuffer;
    ASSERT_NE(buffer, 0u);
    ASSERT_TRUE(glIsBuffer(buffer));
    delete floating;
    floating = nullptr;
    // Positions, flat normals and edges: the frame draws flat, so the
    // crease-aware and smooth normals were never made, and the cube's
    // texture coordinates are all zero.
    EXPECT_EQ(GLGarbage::pendingBuffers(), 3);
    render();
    EXPECT_EQ(GLGarbage::pendingBuffers(), 0);
    EXPECT_FALSE(glIsBuffer(buffer));
}

TEST_F(SceneRenderTest, AxesOutlinesAndPreviewsDraw)
{
    scene->slotShowCoordinator(true);
    standing->setSelected(true);
    scene->slotGetSymmCenter(Vec3(0, 0, 0), Vec3(1, 0, 0), 20.0);
    scene->slotShowSymmPlane(true);
    scene->slotGetCopyParam(1, 0, 1, 25.0, 0.0, 1.0);
    scene->slotRenderCopyPresee(true);
    const QImage image = render();
    image.save(QStringLiteral("model_scene_extras.png"));

    // X axis in red on the bed, in front of the models.
    const QColor axis = at(image, Vec3(-70, 0, 0));
    EXPECT_GT(axis.red(), axis.green() + 40) << str(axis);
    // The mirror preview of the red cube, reflected across x = 20, stands
    // under the floating cube.
    const QColor mirrored = at(image, Vec3(40, 0, 5));
    EXPECT_GT(mirrored.red(), mirrored.green() + 40) << str(mirrored);
    // Every visible model now draws through the outline shader.
    EXPECT_EQ(standing->getShader(), scene->selectionShader);
    EXPECT_EQ(floating->getShader(), scene->selectionShader);
    ASSERT_TRUE(scene->selectionShader != nullptr);
    EXPECT_NE(scene->selectionShader->program, 0u);
}

TEST_F(SceneRenderTest, PointRenderingShowsTheCornersAndLeavesTheFacesOpen)
{
    auto reddish = [](const QColor& c) {
        return c.red() > 80 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
    };
    // A corner's dot: a reddish pixel within one pixel of where it shows.
    auto dotAt = [&](const QImage& image, const Vec3& p) {
        const Vec3 w = scene->camera->project(p);
        const int cx = static_cast<int>(std::floor(w.raw(0)));
        const int cy = kRenderHeight - 1 - static_cast<int>(std::floor(w.raw(1)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(cx + dx, cy + dy) && reddish(image.pixelColor(cx + dx, cy + dy)))
                    return true;
        return false;
    };
    auto reddishCount = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += reddish(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };

    const QImage faces = render();
    scene->slotSwitchRendertype(ModelScene::PointRender);
    const QImage unselected = render();
    standing->setSelected(true);
    const QImage points = render();
    points.save(QStringLiteral("model_scene_points.png"));

    // Every corner of the red cube is a dot in its colour, the back ones
    // too: no face hides them.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? 10 : -10, (i & 2) ? 10 : -10, (i & 4) ? 20 : 0);
        EXPECT_TRUE(dotAt(points, corner)) << "corner " << i;
    }
    // The front face is open: neither its colour nor the outline of the
    // model (which changes with the selection) fills it, and only the dots
    // are red.
    const QColor centre = at(points, Vec3(0, -10, 10));
    EXPECT_FALSE(reddish(centre)) << str(centre);
    EXPECT_EQ(centre, at(unselected, Vec3(0, -10, 10)))
        << str(centre) << " " << str(at(unselected, Vec3(0, -10, 10)));
    EXPECT_GT(reddishCount(points), 8);
    EXPECT_LT(reddishCount(points) * 10, reddishCount(faces));

    // Face rendering fills the faces again.
    scene->slotSwitchRendertype(ModelScene::FaceRender);
    EXPECT_TRUE(reddish(at(render(), Vec3(0, -10, 10))));
}

TEST_F(SceneRenderTest, AnIdleSceneAsksForNoRepaintAndEveryChangeDoes)
{
    // Each change to what the frame is drawn from, made after a paint.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"selection", [this] { floating->setSelected(true); }},
        {"visibility", [this] { standing->setVisible(false); }},
        {"colour", [this] { standing->setColor(Vec4(0.2, 0.2, 0.9, 1.0)); }},
        {"move", [this] { floating->moveBy(Vec3(1, 0, 0)); }},
        {"scale", [this] { floating->scaleAbout(Vec3(0, 0, 0), Vec3(2, 1, 1)); }},
        {"rotation", [this] { floating->rotate(Vec3(0, 0, 0), Vec3(0, 0, 1), 0.5); }},
        {"hole", [this] { standing->setHole(true); }},
        {"new model", [this] { scene->createModel(MeshGenerate::cube(1)); }},
        {"deleted model", [this] { delete floating; floating = nullptr; }},
        {"camera", [this] { scene->slotLeft(); }},
        {"work plane", [this] { scene->slotShowWorkPlane(false); }},
        {"feature edges", [this] { scene->slotShowFeatureEdge(false); }},
        {"render type", [this] { scene->slotSwitchRendertype(ModelScene::PointRender); }},
        {"bed size", [] { Config::getSetting("machine_width")->setFloat(200.0f); }},
        {"bed height (axes)", [] { Config::getSetting("machine_height")->setFloat(90.0f); }},
    };
    // Nothing painted yet: the first tick paints.
    EXPECT_TRUE(scene->needsRepaint());
    render();
    EXPECT_FALSE(scene->needsRepaint());
    EXPECT_FALSE(scene->needsRepaint()) << "asking changes nothing";
    for (const auto& change : changes) {
        change.second();
        EXPECT_TRUE(scene->needsRepaint()) << change.first;
        render();
        EXPECT_FALSE(scene->needsRepaint()) << "after painting the " << change.first;
    }
}
