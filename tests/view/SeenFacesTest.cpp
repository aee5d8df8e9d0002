// A draw that leaves out the triangles facing away from the eye
// (ModelDrawer::Faces::SeenOnly) draws the same picture as one that sends
// them all, and leaves them out only where they cannot show; in the scene's
// frame the outline and its rings stay the same at every sample (needs an X
// display: run under xvfb-run).

#include <GL/glew.h>

#include "app/view/ModelDrawer.h"

#include "app/model/Model3D.h"
#include "app/view/ModelMaterial.h"
#include "app/view/SceneGLHelpers.h"
#include "app/view/SilhouetteRing.h"
#include "common/BasicShapes.h"
#include "common/Quaternion.h"
#include "common/view/Camera.h"
#include "common/view/RenderWidget.h"

#include "support/GLSceneFixture.h"
#include "support/JoinedMeshes.h"
#include "support/MultisampledTarget.h"
#include "support/PictureDifference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

using namespace ZEL;
using Faces = ModelDrawer::Faces;

namespace {

constexpr int kSeenWidth = 200;
constexpr int kSeenHeight = 150;

// A model of the mesh in the scene, in an orange that shows its shading.
Model3D* addModel(ModelScene& scene, const std::shared_ptr<OMesh>& mesh)
{
    Model3D* m = scene.createModel(mesh);
    m->setColor(Vec4(0.8, 0.5, 0.2, 1.0));
    return m;
}

// A torus with a ball standing in its ring, one mesh: seen from above, the
// ball hides part of the torus.
std::shared_ptr<OMesh> torusWithBall()
{
    return TestMeshes::join(
        {{BasicShapes::torus(24, 12, 0.0), Vec3()}, {BasicShapes::sphere(16, 4.0), Vec3(0, 0, 4)}});
}

class SeenFacesTest : public GLSceneFixture {
protected:
    SeenFacesTest() : GLSceneFixture(QSize(kSeenWidth, kSeenHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        startView();
    }

    Model3D* add(const std::shared_ptr<OMesh>& mesh) { return addModel(*scene, mesh); }

    // The model alone, lit on both sides (the back darker, as the scene
    // lights it). Without the depth test, triangles that face away show
    // wherever they are drawn after the ones in front of them.
    QImage draw(Model3D& model, Faces faces, bool depthTest,
                const std::function<void()>& extraState = {})
    {
        sharedGL().makeCurrent();
        sharedGL().bindTarget(size);
        glViewport(0, 0, kSeenWidth, kSeenHeight);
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
        for (int y = 0; y < kSeenHeight; ++y)
            for (int x = 0; x < kSeenWidth; ++x)
                ASSERT_EQ(all.pixel(x, y) != background, seen.pixel(x, y) != background)
                    << x << "," << y;
        const int shown = TestPictures::shownPixels(all);
        const int recoloured = TestPictures::compare(all, seen).pixels;
        EXPECT_GT(shown, kSeenWidth * kSeenHeight / 20) << "the model is in sight";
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
        Model3D* model = add(torusWithBall());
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
    scene->resizeGL(kSeenWidth, kSeenHeight);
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

namespace {

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

// The scene's frames as the program's view draws them (with its samples a
// pixel): a selected torus with a ball in its ring, whose faces facing away
// are left out, beside an unselected mirrored ball and an open bowl (all of
// whose faces are drawn), seen from above.
class SeenFacesSceneTest : public GLSceneFixture {
protected:
    SeenFacesSceneTest() : GLSceneFixture(QSize(kSceneWidth, kSceneHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        target = std::make_unique<MultisampledTarget>(size, RenderWidget::kSamples);
        ASSERT_TRUE(target->valid());
        const auto sphere = BasicShapes::sphere(24, 10.0);
        Model3D* selected = add(torusWithBall());
        selected->scale = Vec3(2.0, 2.0, 2.0);
        selected->translation = Vec3(0, 0, 4);
        selected->setSelected(true);
        Model3D* mirrored = add(sphere);
        mirrored->scale = Vec3(-1.0, 1.0, 1.0);
        mirrored->translation = Vec3(32, 12, 10);
        Model3D* bowl = add(TestMeshes::join({{sphere, Vec3()}},
                                             [](const Vec3& centre) { return centre.raw(2) < 2.0; }));
        bowl->translation = Vec3(-24, 24, 10);
        models = {selected, mirrored, bowl};
        scene->renderMode = 1;
        scene->camera->eye = Vec3(-30, -55, 45);
        startView();
        // The first frame makes the buffers, and with them the finding of
        // which models' faces facing away may be left out.
        target->bind();
        scene->paintGL();
        for (Model3D* m : models)
            outward.push_back(m->bufferShellsOutward);
        ASSERT_EQ(outward, (std::vector<bool>{true, true, false}));
    }

    void TearDown() override
    {
        sharedGL().makeCurrent();
        target.reset();
        GLSceneFixture::TearDown();
    }

    Model3D* add(const std::shared_ptr<OMesh>& mesh) { return addModel(*scene, mesh); }

    struct Frame {
        QImage picture;
        // The stencil marks the outline is drawn from: how many samples of
        // a pixel each ring kind marked, in a colour channel of its own.
        QImage marks;
    };

    // A frame drawn whole (the kept picture and the shadow picture made
    // afresh), with the faces facing away left out where the scene leaves
    // them out, or with every face drawn.
    Frame frame(bool everyFace)
    {
        sharedGL().makeCurrent();
        for (std::size_t i = 0; i < models.size(); ++i)
            models[i]->bufferShellsOutward = outward[i] && !everyFace;
        scene->dropStaticLayers();
        target->bind();
        scene->paintGL();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Frame f;
        f.picture = target->grab();
        target->bind();
        overWholeView([] {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_STENCIL_TEST);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            const struct {
                GLuint kind;
                GLboolean red, green, blue;
            } channels[] = {{SilhouetteRing::Plain, GL_TRUE, GL_FALSE, GL_FALSE},
                            {SilhouetteRing::Selected, GL_FALSE, GL_TRUE, GL_FALSE},
                            {SilhouetteRing::NoRing, GL_FALSE, GL_FALSE, GL_TRUE}};
            for (const auto& c : channels) {
                glColorMask(c.red, c.green, c.blue, GL_FALSE);
                glStencilFunc(GL_EQUAL, c.kind, c.kind);
                glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
            }
        });
        f.marks = target->grab();
        for (std::size_t i = 0; i < models.size(); ++i)
            models[i]->bufferShellsOutward = outward[i];
        return f;
    }

    // The pixels on the models' contours: where the number of surfaces
    // along the line of sight changes, within one pixel (the models' outer
    // edges, and where a surface turns away in front of another).
    std::vector<bool> contours()
    {
        sharedGL().makeCurrent();
        target->bind();
        overWholeView([this] {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glColor4ub(16, 16, 16, 255);
            scene->camera->apply();
            for (Model3D* m : models)
                ModelDrawer::draw(*m, ModelDrawer::Flat, Faces::All);
            scene->camera->popMatrix();
        });
        const QImage layers = target->grab();
        std::vector<bool> onContour(static_cast<std::size_t>(kSceneWidth * kSceneHeight), false);
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = 0; x < kSceneWidth; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < kSceneWidth && ny < kSceneHeight
                            && layers.pixel(nx, ny) != layers.pixel(x, y))
                            onContour[static_cast<std::size_t>(y * kSceneWidth + x)] = true;
                    }
        return onContour;
    }

    // Runs draw over the whole view in a screen pass (SceneGL: identity
    // matrices, no depth test, lighting, texturing, culling or blending), in
    // white with every sample of a pixel drawn on its own, and puts the
    // state back.
    static void overWholeView(const std::function<void()>& draw)
    {
        SceneGL::beginScreenPass(kSceneWidth, kSceneHeight);
        glEnable(GL_MULTISAMPLE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        draw();
        SceneGL::endScreenPass();
    }

    std::unique_ptr<MultisampledTarget> target;
    std::vector<Model3D*> models;
    std::vector<bool> outward;
};

}  // namespace

// The faces left out never marked a sample that the faces in front do not
// mark too, so the outline, found from the marks, is the same at every
// sample, with its rings (on the screen or as shells). Where a face facing
// away lies as near as the face in front, at a contour, the draw of every
// face lets whichever came first take the sample; without the faces facing
// away the face in front always does: those pixels, and only those, differ.
TEST_F(SeenFacesSceneTest, TheOutlineIsTheSameAndThePictureDiffersOnlyOnContours)
{
    const std::vector<bool> onContour = contours();
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "ring on the screen" : "ring as shells");
        scene->outlineOnScreen = onScreen;
        const Frame seen = frame(false);
        const Frame all = frame(true);
        const TestPictures::Difference marks = TestPictures::compare(seen.marks, all.marks);
        EXPECT_EQ(marks.pixels, 0) << "largest difference " << marks.largest;

        // Pixels that differ where no model marked a sample (the rings and
        // what lies round them), and inside the models off their contours.
        const QRgb unmarked = qRgb(0, 0, 0);
        int differing = 0;
        int outside = 0;
        int offContour = 0;
        int contourPixels = 0;
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = 0; x < kSceneWidth; ++x) {
                const bool contour = onContour[static_cast<std::size_t>(y * kSceneWidth + x)];
                contourPixels += contour ? 1 : 0;
                if (seen.picture.pixel(x, y) == all.picture.pixel(x, y))
                    continue;
                ++differing;
                if (seen.marks.pixel(x, y) == unmarked)
                    ++outside;
                else if (!contour)
                    ++offContour;
                if ((seen.marks.pixel(x, y) == unmarked || !contour) && outside + offContour <= 10)
                    ADD_FAILURE() << "pixel " << x << "," << y << " " << QColor(seen.picture.pixel(x, y)).name().toStdString() << " " << QColor(all.picture.pixel(x, y)).name().toStdString() << " marks " << QColor(seen.marks.pixel(x, y)).name().toStdString();
            }
        EXPECT_EQ(outside, 0) << "of " << differing << " differing pixels";
        EXPECT_EQ(offContour, 0) << "of " << differing << " differing pixels";
        // The contours are a thin part of the models, and the rings show.
        EXPECT_LT(contourPixels, TestPictures::shownPixels(seen.marks) / 3);
        for (Model3D* m : models)
            m->setPickExcluded(true);
        const QImage withoutRings = frame(false).picture;
        for (Model3D* m : models)
            m->setPickExcluded(false);
        // Rings of about a pixel and a half round three models.
        EXPECT_GT(TestPictures::compare(seen.picture, withoutRings).pixels, 2000);
        if (HasFailure()) {
            seen.picture.save(QStringLiteral("seen_faces_left_out.png"));
            all.picture.save(QStringLiteral("seen_faces_all.png"));
        }
    }
}
