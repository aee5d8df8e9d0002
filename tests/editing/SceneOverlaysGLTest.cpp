// The in-view buttons and the orientation cube inside the model scene: they
// see the mouse before the operation manager and the trackball, and they
// are drawn over the document. The frame is saved as
// editing_scene_overlays.png in the working folder for review.

#include "SceneGLFixture.h"

#include "common/view/TrackBallManipulator.h"
#include "common/widgets3d/CubeWidget.h"
#include "common/widgets3d/GLWidget.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "common/widgets3d/SceneGLWidgets.h"

#include <QColor>

#include <cmath>

using namespace scene_gl_test;

namespace {

int countColour(const QImage& image, const QRect& rect, int r, int g, int b, int tol)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol &&
                std::abs(c.blue() - b) <= tol)
                ++n;
        }
    return n;
}

class SceneOverlaysGLTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        if (IsSkipped())
            return;
        if (!scene->cubeWidget || scene->cubeWidget->cube->mesh->n_faces() != 44)
            GTEST_SKIP() << "the cube mesh is not beside the program (data/Models/Cube)";
    }

    CubeWidget& cube() { return *scene->cubeWidget->cube; }
    GLWidget& button(int i) { return *scene->glWidgets->buttons[i]; }

    // A window point (y from the bottom) over the cube's region r, found
    // by hovering over the cube's area.
    bool findRegion(int r, int& px, int& py)
    {
        for (int y = 60; y < 140; y += 2)
            for (int x = 25; x < 100; x += 2) {
                scene->mouseMove(x, y);
                if (cube().hovered >= 0 && CubeWidget::regionOfTriangle(cube().hovered) == r) {
                    px = x;
                    py = y;
                    return true;
                }
            }
        return false;
    }
};

TEST_F(SceneOverlaysGLTest, ClicksOnTheButtonsAndTheCubeNeverReachTheManagerOrTheTrackball)
{
    addCube(20, Vec3(-10, -10, 0));
    frame();
    const int lastX = scene->manipulator->lastX;

    // The up button, pressed and dragged off before the release: a click.
    const GLWidget& up = button(1);
    const int ux = up.x + up.width / 2;
    const int uy = kH - up.y - up.height / 2;
    scene->mousePress(ux, uy, Qt::LeftButton, 0);
    EXPECT_EQ(scene->manipulator->button, 0);
    scene->mouseMove(500, 300);
    scene->mouseRelease(500, 300, Qt::LeftButton, 0);
    EXPECT_EQ(counting->presses, 0);
    EXPECT_EQ(counting->moves, 0);
    EXPECT_EQ(counting->releases, 0);
    EXPECT_EQ(scene->manipulator->lastX, lastX);
    scene->camera->computeFrame(kW, kH);
    // The view tilted up by 15 degrees, from 45 to 30 above the plate.
    EXPECT_NEAR(std::asin(scene->camera->viewDirection().raw(2)), M_PI / 6, 1e-6);

    // The cube's front face turns the camera to the front view.
    frame();
    int fx = 0, fy = 0;
    ASSERT_TRUE(findRegion(1, fx, fy)) << "the front face is not in sight";
    const int moves = counting->moves;  // hovering the cube reaches the others
    EXPECT_GT(moves, 0);
    scene->mousePress(fx, fy, Qt::LeftButton, 0);
    EXPECT_EQ(scene->manipulator->button, 0);
    scene->mouseRelease(fx, fy, Qt::LeftButton, 0);
    EXPECT_EQ(counting->presses, 0);
    EXPECT_EQ(counting->releases, 0);
    scene->camera->computeFrame(kW, kH);
    const Vec3 dir = scene->camera->viewDirection();
    EXPECT_NEAR(dir.raw(0), 0.0, 1e-6);
    EXPECT_NEAR(dir.raw(1), -1.0, 1e-6);
    EXPECT_NEAR(dir.raw(2), 0.0, 1e-6);

    // A right press on the cube is not the cube's.
    frame();
    ASSERT_TRUE(findRegion(1, fx, fy));
    scene->mousePress(fx, fy, Qt::RightButton, 0);
    EXPECT_EQ(counting->presses, 1);
    EXPECT_EQ(scene->manipulator->button, int(Qt::RightButton));
    scene->mouseRelease(fx, fy, Qt::RightButton, 0);
    EXPECT_EQ(counting->releases, 1);

    // Nor is a click in the open view.
    scene->mousePress(600, 350, Qt::LeftButton, 0);
    scene->mouseRelease(600, 350, Qt::LeftButton, 0);
    EXPECT_EQ(counting->presses, 2);
    EXPECT_EQ(counting->releases, 2);
}

TEST_F(SceneOverlaysGLTest, ButtonsAndCubeAreDrawnOverTheDocument)
{
    scene->showWorkPlane = false;
    addCube(20, Vec3(-10, -10, 0));
    const QImage shot = frame();
    EXPECT_TRUE(shot.save(QStringLiteral("editing_scene_overlays.png")));

    // Buttons in their places, blue on screen; the cube at its place.
    for (int i = 1; i < 12; ++i) {
        const GLWidget& b = button(i);
        EXPECT_GT(countColour(shot, QRect(b.x, b.y, b.width, b.height), 14, 122, 231, 12),
                  b.width / 2)
            << b.normalImage.toStdString();
    }
    EXPECT_GT(countColour(shot, QRect(30, kH - 130, 60, 60), 232, 235, 235, 3), 400);

    // A model filling the whole view: the buttons stay on top of it.
    Model3D* wall = addCube(1000, Vec3(-500, -500, -500));  // the eye inside
    wall->setColor(Vec4(0.9, 0.1, 0.1, 1.0));
    const GLWidget& home = button(5);
    const QRect homeRect(home.x, home.y, home.width, home.height);
    std::shared_ptr<SceneGLWidgets> buttons = scene->glWidgets;
    scene->glWidgets.reset();
    const QImage bare = frame();
    scene->glWidgets = buttons;
    const QImage covered = frame();
    EXPECT_EQ(countColour(bare, homeRect, 14, 122, 231, 12), 0);
    EXPECT_EQ(countColour(bare, homeRect, 241, 255, 243, 0), 0) << "the wall does not fill the view";
    EXPECT_GT(countColour(covered, homeRect, 14, 122, 231, 12), 16);
}

}  // namespace
