// The program that lights the models draws the fixed pipeline's picture
// (needs an X display: run under xvfb-run).

#include <GL/glew.h>

#include "app/view/LitModelProgram.h"

#include "app/model/Model3D.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "common/BasicShapes.h"
#include "common/Quaternion.h"
#include "common/view/Camera.h"

#include "support/GLSceneFixture.h"
#include "support/JoinedMeshes.h"
#include "support/PictureDifference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace ZEL;

namespace {

constexpr int kLitWidth = 240;
constexpr int kLitHeight = 180;

// The lower part of a sphere, open at the top: seen from above, its inside
// shows the back faces.
std::shared_ptr<OMesh> bowl()
{
    return TestMeshes::join({{BasicShapes::sphere(24, 12.0), Vec3()}},
                            [](const Vec3& centre) { return centre.raw(2) < 0.0; });
}

// Models of every kind the passes light: a plain and a selected solid, one
// scaled unevenly (its normals reach the lighting unnormalised), an open
// bowl showing its inside, and a hole (culled back faces, blended).
class LitModelProgramTest : public GLSceneFixture {
protected:
    LitModelProgramTest() : GLSceneFixture(QSize(kLitWidth, kLitHeight)) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        add(BasicShapes::sphere(20, 10.0), Vec3(-25, 0, 10), Vec4(0.9, 0.2, 0.1, 1.0));
        Model3D* selected = add(BasicShapes::torus(24, 12, 30.0), Vec3(0, 25, 8),
                                Vec4(0.2, 0.5, 0.9, 1.0));
        selected->setSelected(true);
        Model3D* stretched = add(BasicShapes::cube(2), Vec3(25, 0, 10), Vec4(0.3, 0.8, 0.3, 1.0));
        stretched->scale = Vec3(0.9, 0.45, 0.3);
        stretched->rotation = Quaternion::fromAxisAngle(Vec3(1, 1, 0), 0.6).toMatrix();
        add(bowl(), Vec3(0, -20, 12), Vec4(0.8, 0.7, 0.2, 1.0));
        hole = add(BasicShapes::sphere(16, 8.0), Vec3(0, 0, 30), Vec4(0.5, 0.5, 0.5, 1.0));
        startView();
    }

    Model3D* add(const std::shared_ptr<OMesh>& mesh, const Vec3& at, const Vec4& colour)
    {
        Model3D* m = scene->createModel(mesh);
        m->translation = at;
        m->setColor(colour);
        return m;
    }

    // The models lit as the scene's solid and hole passes light them, with
    // the program when withProgram is set (which must then be taken).
    QImage draw(bool withProgram, const std::function<void()>& extraState = {})
    {
        sharedGL().makeCurrent();
        sharedGL().bindTarget(size);
        glViewport(0, 0, kLitWidth, kLitHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        scene->setLighting(true);
        scene->camera->apply();
        glDisable(GL_COLOR_MATERIAL);
        if (extraState)
            extraState();
        LitModelProgram program;
        for (Model3D* m : scene->getModels(false)) {
            const bool isHole = m == hole;
            if (isHole) {
                glEnable(GL_CULL_FACE);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                ModelMaterial::applyHole();
            } else {
                ModelMaterial::solid(m->getColor(), m->isSelected()).apply();
            }
            EXPECT_EQ(withProgram && program.bind(), withProgram);
            ModelDrawer::draw(*m, ModelDrawer::Flat);
            program.release();
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }
        scene->camera->popMatrix();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return sharedGL().grabTarget();
    }

    Model3D* hole = nullptr;
};

}  // namespace

TEST_F(LitModelProgramTest, DrawsTheFixedPipelinePictureFromAboveAndBelow)
{
    struct View {
        const char* name;
        Vec3 eye;
    };
    // From above the cone of light 1 takes the models in, from below not.
    const View views[] = {{"above", Vec3(-25, -55, 55)}, {"below", Vec3(35, 40, -45)}};
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        scene->camera->eye = view.eye;
        const QImage fixed = draw(false);
        const QImage program = draw(true);
        ASSERT_GT(TestPictures::shownPixels(fixed), kLitWidth * kLitHeight / 8)
            << "the models fill the view";
        const TestPictures::Difference d = TestPictures::compare(fixed, program);
        EXPECT_EQ(d.pixels, 0) << "largest channel difference " << d.largest;
        if (d.pixels != 0) {
            fixed.save(QStringLiteral("lit_fixed_%1.png").arg(view.name));
            program.save(QStringLiteral("lit_program_%1.png").arg(view.name));
        }
    }
}

// Lighting the program does not reproduce is left to the fixed pipeline.
TEST_F(LitModelProgramTest, OtherLightingIsLeftToTheFixedPipeline)
{
    struct Case {
        const char* name;
        std::function<void()> state;
    };
    const GLfloat position[4] = {1, 2, 3, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    const Case cases[] = {
        {"lighting off", [] { glDisable(GL_LIGHTING); }},
        {"colour material", [] { glEnable(GL_COLOR_MATERIAL); }},
        {"a third light", [] { glEnable(GL_LIGHT2); }},
        {"light 1 off", [] { glDisable(GL_LIGHT1); }},
        {"a positional light", [&] { glLightfv(GL_LIGHT0, GL_POSITION, position); }},
        {"a specular light", [&] { glLightfv(GL_LIGHT1, GL_SPECULAR, white); }},
        {"a spot exponent", [] { glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 2.0f); }},
        {"one-sided", [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE); }},
        {"normalising", [] { glEnable(GL_NORMALIZE); }},
        {"texturing", [] { glEnable(GL_TEXTURE_2D); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sharedGL().makeCurrent();
        sharedGL().bindTarget(size);
        scene->setLighting(true);
        scene->camera->apply();
        glDisable(GL_COLOR_MATERIAL);
        c.state();
        LitModelProgram program;
        EXPECT_FALSE(program.bind());
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0);
        program.release();
        scene->camera->popMatrix();
        // What setLighting and the camera do not set again.
        glDisable(GL_LIGHT2);
        glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 0.0f);
        glDisable(GL_NORMALIZE);
        glDisable(GL_TEXTURE_2D);
    }
    // The scene's own lighting is taken, and released back to none.
    scene->setLighting(true);
    scene->camera->apply();
    glDisable(GL_COLOR_MATERIAL);
    LitModelProgram program;
    EXPECT_TRUE(program.bind());
    program.release();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    scene->camera->popMatrix();
}
