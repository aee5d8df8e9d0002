// A draw that leaves out the triangles facing away from the eye
// (ModelDrawer::Faces::SeenOnly) draws the same picture as one that sends
// them all, and leaves them out only where they cannot show (needs an X
// display: run under xvfb-run).

#include <GL/glew.h>

#include "app/view/ModelDrawer.h"

#include "app/model/Model3D.h"
#include "app/view/ModelMaterial.h"
#include "common/BasicShapes.h"
#include "common/Quaternion.h"
#include "common/view/Camera.h"

#include "support/GLSceneFixture.h"
#include "support/JoinedMeshes.h"
#include "support/PictureDifference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>

using namespace ZEL;
using Faces = ModelDrawer::Faces;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

class SeenFacesTest : public GLSceneFixture {
protected:
    SeenFacesTest() : GLSceneFixture(QSize(kWidth, kHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        startView();
    }

    Model3D* add(const std::shared_ptr<OMesh>& mesh)
    {
        Model3D* m = scene->createModel(mesh);
        m->setColor(Vec4(0.8, 0.5, 0.2, 1.0));
        return m;
    }

    // The model alone, lit on both sides (the back darker, as the scene
    // lights it). Without the depth test, triangles that face away show
    // wherever they are drawn after the ones in front of them.
    QImage draw(Model3D& model, Faces faces, bool depthTest,
                const std::function<void()>& extraState = {})
    {
        sharedGL().makeCurrent();
        sharedGL().bindTarget(size);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        scene->setLighting(true);
        scene->camera->apply();
        glDisable(GL_COLOR_MATERIAL);
        ModelMaterial::solid(model.getColor(), false).apply();
        if (extraState)
            extraState();
        ModelDrawer::draw(model, ModelDrawer::Flat, faces);
        scene->camera->popMatrix();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glFrontFace(GL_CCW);
        glEnable(GL_DEPTH_TEST);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return sharedGL().grabTarget();
    }

    // Whether SeenOnly left triangles out: without the depth test the back
    // faces drawn last show in the full draw and not in the other.
    bool leftOut(Model3D& model, const std::function<void()>& extraState = {})
    {
        return TestPictures::compare(draw(model, Faces::All, false, extraState),
                                     draw(model, Faces::SeenOnly, false, extraState))
                   .pixels > 0;
    }

    // With the depth test the model covers the same pixels either way, in
    // the same colours but where a triangle facing away is as near as one
    // facing the eye on an outline (the full draw may show it there): a
    // handful of pixels at most.
    void expectSamePicture(Model3D& model, const std::function<void()>& extraState = {})
    {
        const QImage all = draw(model, Faces::All, true, extraState);
        const QImage seen = draw(model, Faces::SeenOnly, true, extraState);
        const QRgb background = all.pixel(0, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(all.pixel(x, y) != background, seen.pixel(x, y) != background)
                    << x << "," << y;
        const int shown = TestPictures::shownPixels(all);
        const int recoloured = TestPictures::compare(all, seen).pixels;
        EXPECT_GT(shown, kWidth * kHeight / 20) << "the model is in sight";
        EXPECT_LE(recoloured, shown / 200) << "of " << shown;
    }
};

}  // namespace

TEST_F(SeenFacesTest, OutwardShellsSeenFromOutsideLoseOnlyWhatCannotShow)
{
    struct Case {
        const char* name;
        std::function<void(Model3D&)> place;
        std::function<void()> state;
    };
    const Case cases[] = {
        {"in perspective", [](Model3D&) {}, {}},
        {"turned and stretched",
         [](Model3D& m) {
             m.rotation = Quaternion::fromAxisAngle(Vec3(1, 2, 0), 0.7).toMatrix();
             m.scale = Vec3(2.8, 1.2, 1.8);
         },
         {}},
        {"mirrored", [](Model3D& m) { m.scale = Vec3(-2.0, 2.0, 2.0); }, {}},
        {"clockwise front faces", [](Model3D&) {}, [] { glFrontFace(GL_CW); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model3D* model = add(TestMeshes::join(
            {{BasicShapes::torus(24, 12, 0.0), Vec3()}, {BasicShapes::sphere(16, 4.0), Vec3(0, 0, 4)}}));
        model->scale = Vec3(2.0, 2.0, 2.0);
        c.place(*model);
        scene->camera->eye = Vec3(-30, -50, 45);
        expectSamePicture(*model, c.state);
        EXPECT_TRUE(leftOut(*model, c.state));
        delete model;
    }
    // In parallel projection too.
    Model3D* model = add(BasicShapes::sphere(24, 15.0));
    scene->camera->orthographic = true;
    scene->camera->eye = Vec3(20, -60, 30);
    scene->resizeGL(kWidth, kHeight);
    expectSamePicture(*model);
    EXPECT_TRUE(leftOut(*model));
}

TEST_F(SeenFacesTest, EverythingIsDrawnWhereFacesTurnedAwayMayShow)
{
    const auto sphere = BasicShapes::sphere(24, 15.0);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<OMesh>()> mesh;
        Vec3 eye;
        std::function<void()> state;
    };
    const Case cases[] = {
        {"an open bowl",
         [&] {
             return TestMeshes::join({{sphere, Vec3()}},
                                     [](const Vec3& centre) { return centre.raw(2) < 5.0; });
         },
         Vec3(-20, -30, 60), {}},
        {"a sphere inside out", [&] { return TestMeshes::join({{sphere, Vec3(), true}}); },
         Vec3(-20, -30, 60), {}},
        {"the eye inside", [&] { return TestMeshes::join({{sphere, Vec3(), false, 6.0}}); },
         Vec3(-20, -30, 40), {}},
        {"points", [&] { return sphere; }, Vec3(-20, -30, 60),
         [] {
             glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
             glPointSize(2.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model3D* model = add(c.mesh());
        scene->camera->eye = c.eye;
        EXPECT_FALSE(leftOut(*model, c.state));
        delete model;
    }
    glPointSize(1.0f);
}

// The draw leaves face culling as it found it.
TEST_F(SeenFacesTest, FaceCullingIsLeftAsItWas)
{
    Model3D* model = add(BasicShapes::sphere(16, 10.0));
    scene->camera->eye = Vec3(-20, -30, 60);
    for (const bool on : {false, true}) {
        for (const GLenum mode : {GL_FRONT, GL_BACK}) {
            if (on)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            glCullFace(mode);
            scene->camera->apply();
            ModelDrawer::draw(*model, ModelDrawer::Flat, Faces::SeenOnly);
            scene->camera->popMatrix();
            GLint now = 0;
            glGetIntegerv(GL_CULL_FACE_MODE, &now);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, on);
            EXPECT_EQ(static_cast<GLenum>(now), mode);
        }
    }
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}
