// The model scene's kept background picture (background, axes and bed drawn
// once into a framebuffer object and copied into later frames): a frame
// drawn from it equals the frame drawn in place, and every change it
// depends on makes the next frame draw it afresh. Needs an X display (run
// under xvfb-run).

#include <GL/glew.h>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/print/Config.h"
#include "app/print/Setting.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"
#include "common/view/RenderWidget.h"

#include "support/GLSceneFixture.h"
#include "support/MultisampledTarget.h"
#include "support/PictureDifference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ZEL;

namespace {

constexpr int kLayerWidth = 320;
constexpr int kLayerHeight = 240;

// Pixels in which two pictures differ (all of them for two sizes).
int differingPixels(const QImage& a, const QImage& b)
{
    return TestPictures::compare(a, b).pixels;
}

// A cube standing on the bed, one floating above it (with a shadow under
// it) and a sphere, the axes shown, seen from the front and above.
class SceneLayerTest : public GLSceneFixture {
protected:
    SceneLayerTest() : GLSceneFixture(QSize(kLayerWidth, kLayerHeight)) { }

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        standing = addModel(MeshGenerate::cube(1), Vec3(0, 0, 10), Vec4(0.9, 0.1, 0.1, 1.0));
        floating = addModel(MeshGenerate::cube(1), Vec3(40, 0, 30), Vec4(0.1, 0.8, 0.1, 1.0));
        ball = addModel(MeshGenerate::sphere(24, 12), Vec3(-35, -20, 12), Vec4(0.2, 0.3, 0.9, 1.0));
        floating->setSelected(true);
        scene->slotShowCoordinator(true);
        scene->renderMode = 1;
        startView();
    }

    Model3D* addModel(std::shared_ptr<OMesh> mesh, const Vec3& at, const Vec4& color)
    {
        Model3D* m = scene->createModel(std::move(mesh));
        m->translation = at;
        m->setColor(color);
        m->computeBoundingBox();
        return m;
    }

    // The frame drawn with the background, axes and bed in place.
    QImage inPlace()
    {
        scene->useStaticLayer = false;
        const QImage image = frame();
        scene->useStaticLayer = true;
        return image;
    }

    // The frame drawn from a picture made afresh for it.
    QImage fresh()
    {
        scene->dropStaticLayers();
        return frame();
    }

    Model3D* standing = nullptr;
    Model3D* floating = nullptr;
    Model3D* ball = nullptr;
};

TEST_F(SceneLayerTest, AFrameFromTheKeptPictureEqualsTheFrameDrawnInPlace)
{
    // Antialiased lines drawn before the bed (feature edges, axes) blend
    // their fringes with the bed under them in the picture, where in place
    // they met the background before the bed was drawn over it; without
    // them the frames are the same to the bit.
    scene->slotShowFeatureEdge(false);
    scene->slotShowCoordinator(false);
    struct Case {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"shaded bed, selection outline", [] {}},
        {"fast drawing: plain bed, no outline", [this] { scene->renderMode = 0; }},
        {"uneven bed",
         [this] {
             scene->renderMode = 1;
             Config::getSetting("machine_width")->setFloat(215.9f);
             Config::getSetting("machine_depth")->setFloat(143.0f);
         }},
        {"orthographic view from the side",
         [this] {
             scene->slotSetOrthView(true);
             scene->slotRight();
         }},
        {"empty scene",
         [this] {
             delete standing;
             delete floating;
             delete ball;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const QImage reference = inPlace();
        const QImage first = frame();  // draws the picture
        const QImage second = frame();  // reuses it
        EXPECT_EQ(differingPixels(first, reference), 0);
        EXPECT_EQ(differingPixels(second, first), 0);
    }
}

TEST_F(SceneLayerTest, LinesAndPointsOnTheBedDifferOnlyAtTheirEdges)
{
    // Feature edges and axes, or the corner dots of point rendering, that
    // touch the bed: the frames differ in the fringe pixels alone, a few
    // hundred of the 76800. Without them they are the same.
    struct Case {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"feature edges and axes", [] {}},
        {"points without edges and axes",
         [this] {
             scene->slotShowFeatureEdge(false);
             scene->slotShowCoordinator(false);
             scene->slotSwitchRendertype(ModelScene::PointRender);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const QImage reference = inPlace();
        const int differing = differingPixels(frame(), reference);
        EXPECT_LT(differing, kLayerWidth * kLayerHeight / 50);
    }
    scene->slotSwitchRendertype(ModelScene::FaceRender);
    EXPECT_EQ(differingPixels(frame(), inPlace()), 0);
}

TEST_F(SceneLayerTest, EveryChangeTheBedDependsOnShowsInTheNextFrame)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"camera turned", [this] { scene->slotLeft(); }},
        {"camera zoomed", [this] { scene->slotPlus(); }},
        {"camera panned", [this] { scene->camera->pan += Vec3(5, 0, 0); }},
        {"view resized", [this] { startView(QSize(kLayerWidth - 40, kLayerHeight + 20)); }},
        {"view resized: height only",
         [this] { startView(QSize(kLayerWidth - 40, kLayerHeight - 30)); }},
        {"bed wider", [this] { Config::getSetting("machine_width")->setFloat(200.0f); }},
        {"bed taller (axes)", [this] { Config::getSetting("machine_height")->setFloat(60.0f); }},
        {"axes hidden", [this] { scene->slotShowCoordinator(false); }},
        {"fast drawing", [this] { scene->slotSetRenderMode(0); }},
        {"shaded again", [this] { scene->slotSetRenderMode(1); }},
        {"model moved (shadow)", [this] { floating->moveBy(Vec3(-15, 10, 0)); }},
        {"model turned (shadow)",
         [this] { floating->rotate(Vec3(40, 0, 30), Vec3(0, 0, 1), 0.6); }},
        {"model hidden (shadow)", [this] { floating->setVisible(false); }},
        {"model deleted (shadow)",
         [this] {
             delete standing;
             standing = nullptr;
         }},
        {"mesh changed in place (shadow)",
         [this] {
             ball->mesh->fitToSize(30.0);
             ball->mesh->update_normals();
             ball->needsRebuild = true;
         }},
    };
    QImage before = frame();
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        const bool resized = std::string(change.first).rfind("view resized", 0) == 0;
        change.second();
        const QImage next = frame();
        EXPECT_GT(differingPixels(next, before), 0) << "the change shows";
        // The first frame at a new size is drawn in place (a window's
        // buffers may take the new size only while it is drawn); the next
        // one comes from a picture made for the new size.
        EXPECT_EQ(differingPixels(next, resized ? inPlace() : fresh()), 0);
        if (resized) {
            // Drawn before the fresh picture is made: from the kept one.
            const QImage kept = frame();
            EXPECT_EQ(differingPixels(kept, fresh()), 0);
        }
        before = frame();
    }
}

TEST_F(SceneLayerTest, WhatTheBedCouldCoverIsDrawnInPlace)
{
    // Through the translucent bed a model below it shows tinted; the kept
    // picture lies under the models and could not tint them, so these
    // frames draw the bed in place.
    struct Case {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"model reaching below the bed", [this] { ball->moveBy(Vec3(0, 0, -8)); }},
        {"eye below the bed", [this] { scene->camera->eye = Vec3(0, -200, -120); }},
        {"orthographic view from below",
         [this] {
             scene->slotSetOrthView(true);
             scene->camera->eye = Vec3(0, -200, -120);
         }},
        {"mirror preview",
         [this] {
             scene->slotGetSymmCenter(Vec3(0, 0, 0), Vec3(0, 0, 1), 5.0);
             scene->slotShowSymmPlane(true);
         }},
        {"gradient background", [this] { scene->alternateBackground = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const int gradient = scene->alternateBackground;
        const QImage reference = inPlace();
        scene->alternateBackground = gradient;
        EXPECT_EQ(differingPixels(frame(), reference), 0);
    }
}

TEST_F(SceneLayerTest, AMultisampledFrameEqualsTheFrameDrawnInPlace)
{
    // The program's view has samples: there the picture comes as a
    // textured quad and its depth is laid down again.
    MultisampledTarget target(QSize(kLayerWidth, kLayerHeight), RenderWidget::kSamples);
    ASSERT_TRUE(target.valid());
    auto draw = [&](bool kept) {
        scene->useStaticLayer = kept;
        target.bind();
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_GT(samples, 0);
        scene->paintGL();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return target.grab();
    };
    // Where a model's edge crosses a grid line the samples of the bed
    // beside the model are averaged once more: a few pixels of the
    // silhouettes differ.
    scene->slotShowFeatureEdge(false);
    scene->slotShowCoordinator(false);
    const QImage reference = draw(false);
    const QImage first = draw(true);
    const QImage second = draw(true);
    EXPECT_LT(differingPixels(first, reference), kLayerWidth * kLayerHeight / 200);
    EXPECT_EQ(differingPixels(second, first), 0);
    scene->useStaticLayer = true;
}

}  // namespace
