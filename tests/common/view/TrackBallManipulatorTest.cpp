/*
 * Drives a TrackBallManipulator over the fixture camera with synthetic mouse, wheel and key calls,
 * then checks the camera's rotation, pan and distance and the manipulator's stored position,
 * button and modifier state. Each test starts from the fixture's 1000 x 700 frame. drag() leaves
 * the button down, so a test releases it before any fresh press. Expected rotations are built with
 * axisAngle and compared with matrixNear; points are compared with vecNear.
 */
#include "ViewTestUtil.h"

#include "common/view/Camera.h"
#include "common/view/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <cmath>

using ZEL::Camera;
using ZEL::Matrix;
using ZEL::TrackBallManipulator;
using ZEL::Vec3;

namespace {

// Button codes handed to mousePress, mouseRelease and mouseDoubleClick; kShift is only ever passed
// as a non-zero modifiers value.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;
constexpr int kShift = 0x02000000;

// One turn step of 3 pixels.
constexpr double kStep = 0.003 * 3.14159;

// A 1000 x 700 view of the initial camera, as the last frame left it.
class TrackBallTest : public ::testing::Test {
protected:
    // camera is declared before ball, so it is constructed first and ball receives the address of
    // a live object; StartsIdle checks that ball.camera keeps that address.
    TrackBallTest() : ball(&camera) { camera.computeFrame(1000, 700); }

    // Presses and makes one move but never releases, so the button stays held;
    // VerticalDragTiltsAboutTheScreenHorizontal continues the same drag with a further mouseMove.
    void drag(int button, int x0, int y0, int x1, int y1)
    {
        ball.mousePress(x0, y0, button, 0);
        ball.mouseMove(x1, y1);
    }

    Camera camera;
    TrackBallManipulator ball;
};

}  // namespace

TEST_F(TrackBallTest, StartsIdle)
{
    EXPECT_STREQ(ball.name(), "TrackManipulator");
    EXPECT_STREQ(ball.description(), "");
    EXPECT_EQ(ball.isBusy(), 0);
    EXPECT_EQ(ball.camera, &camera);
    EXPECT_TRUE(ball.enabled);
    EXPECT_EQ(ball.rotationFactor, 0.003);
    EXPECT_EQ(ball.zoomStep, 0.05);
    EXPECT_EQ(ball.lastX, -1);
    EXPECT_EQ(ball.lastY, -1);
    EXPECT_FALSE(ball.leftHeld);
    EXPECT_EQ(ball.button, 0);
    EXPECT_EQ(ball.modifiers, 0);
}

TEST_F(TrackBallTest, ScreenAxesOfTheInitialView)
{
    Vec3 up, right;
    // In the initial view, screen up has equal y and z parts of sqrt(0.5), and screen right is the
    // model x axis.
    ball.screenAxes(up, right);
    const double h = std::sqrt(0.5);
    EXPECT_TRUE(vecNear(up, Vec3(0, h, h), 1e-6));
    EXPECT_TRUE(vecNear(right, Vec3(1, 0, 0), 1e-6));
}

TEST_F(TrackBallTest, HorizontalDragTurnsInWholeStepsOf3Pixels)
{
    // steps is dx / 3 truncated toward zero: 5 gives 1, -5 gives -1 and -7 gives -2, while 2 or -2
    // gives no turn at all.
    const struct {
        int dx;
        int steps;
    } cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {-2, 0}, {-3, -1}, {-5, -1}, {-7, -2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "dx " << k.dx);
        // Reset so that each case's expected matrix is the rotation of that one drag, not a sum
        // over the loop.
        camera.rotation.setIdentity();
        drag(kRight, 500, 350, 500 + k.dx, 350);
        EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), kStep * k.steps), 1e-12));
        // The last position moves on even when the step is dropped.
        EXPECT_EQ(ball.lastX, 500 + k.dx);
        EXPECT_EQ(ball.lastY, 350);
        ball.mouseRelease(500 + k.dx, 350, kRight, 0);
    }
}

TEST_F(TrackBallTest, VerticalDragTiltsAboutTheScreenHorizontal)
{
    // Up by 10 pixels: a tilt of 0.03 radians about the model's -x axis and
    // no turn; the far side goes down, so the view comes down from above.
    drag(kRight, 500, 350, 500, 360);
    // Vertical motion is not rounded to 3-pixel steps: 10 pixels give 10 x 0.003 = 0.03 radians,
    // though 10 is not a multiple of 3.
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(-1, 0, 0), 0.03), 1e-6));
    camera.computeFrame();
    EXPECT_LT(camera.viewDirection().raw(2), std::sqrt(0.5));

    // Down by 10 pixels turns it back.
    ball.mouseMove(500, 350);
    EXPECT_TRUE(matrixNear(camera.rotation, Matrix(), 1e-6));
}

TEST_F(TrackBallTest, TiltStopsAtThePoles)
{
    // rotation about x by +45 degrees looks straight down on the scene,
    // by -135 degrees straight up from below.
    const struct {
        const char* name;
        double angle;
        int blockedDy;
    } poles[] = {{"from above", M_PI / 4, -10}, {"from below", -3 * M_PI / 4, 10}};
    for (const auto& pole : poles) {
        SCOPED_TRACE(pole.name);
        const Matrix start = axisAngle(Vec3(1, 0, 0), pole.angle);
        camera.rotation = start;
        camera.computeFrame();
        EXPECT_NEAR(std::fabs(camera.viewDirection().raw(2)), 1.0, 1e-9);

        // A 10-pixel drag toward the pole must leave the rotation unchanged to 1e-12, while the
        // opposite drag must change it by more than 1e-4; a 0.03-radian tilt is well above that.
        drag(kRight, 500, 350, 500, 350 + pole.blockedDy);
        EXPECT_TRUE(matrixNear(camera.rotation, start, 1e-12));
        ball.mouseRelease(500, 350 + pole.blockedDy, kRight, 0);

        drag(kRight, 500, 350, 500, 350 - pole.blockedDy);
        EXPECT_FALSE(matrixNear(camera.rotation, start, 1e-4));
        ball.mouseRelease(500, 350 - pole.blockedDy, kRight, 0);
    }
}

TEST_F(TrackBallTest, ModifierPressBlocksDragsUntilAPlainPress)
{
    ball.mousePress(500, 350, kRight, kShift);
    EXPECT_EQ(ball.lastX, -1);
    ball.mouseMove(530, 380);
    EXPECT_TRUE(camera.rotation.isIdentity());
    EXPECT_EQ(ball.lastX, -1);

    // The release keeps the stored modifiers, and with them the block.
    ball.mouseRelease(530, 380, kRight, kShift);
    EXPECT_EQ(ball.modifiers, kShift);
    EXPECT_EQ(ball.button, 0);
    // A double click with the same modifiers is blocked as well; only the plain press inside the
    // drag below, 6 pixels or 2 steps, turns the camera again.
    ball.mouseDoubleClick(530, 380, kRight, kShift);
    ball.mouseMove(560, 380);
    EXPECT_TRUE(camera.rotation.isIdentity());

    drag(kRight, 500, 350, 506, 350);
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), 2 * kStep), 1e-12));
}

TEST_F(TrackBallTest, HeldLeftButtonBlocksOtherDrags)
{
    ball.mousePress(100, 100, kLeft, 0);
    EXPECT_TRUE(ball.leftHeld);
    ball.mousePress(500, 350, kRight, 0);
    ball.mouseMove(530, 350);
    ball.mousePress(500, 350, kMiddle, 0);
    ball.mouseMove(530, 350);
    EXPECT_TRUE(camera.rotation.isIdentity());
    EXPECT_EQ(camera.pan, Vec3(0, 0, 0));

    // Releasing another button does not lift the block; releasing left does.
    ball.mouseRelease(530, 350, kMiddle, 0);
    EXPECT_TRUE(ball.leftHeld);
    // Only the left release clears leftHeld, and it also resets lastX and lastY to -1.
    ball.mouseRelease(530, 350, kLeft, 0);
    EXPECT_FALSE(ball.leftHeld);
    EXPECT_EQ(ball.lastX, -1);
    EXPECT_EQ(ball.lastY, -1);

    drag(kRight, 500, 350, 503, 350);
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), kStep), 1e-12));
}

TEST_F(TrackBallTest, DoubleClickStartsADragLikeAPress)
{
    // A double click records the position and button as a press would, so 9 pixels then give 3
    // steps.
    ball.mouseDoubleClick(200, 300, kRight, 0);
    EXPECT_EQ(ball.lastX, 200);
    EXPECT_EQ(ball.lastY, 300);
    EXPECT_EQ(ball.button, kRight);
    ball.mouseMove(209, 300);
    EXPECT_TRUE(matrixNear(camera.rotation, axisAngle(Vec3(0, 0, 1), 3 * kStep), 1e-12));
}

TEST_F(TrackBallTest, MovesWithoutButtonOnlyTrackThePosition)
{
    ball.mouseMove(10, 20);
    ball.mouseMove(400, 20);
    EXPECT_EQ(ball.lastX, 400);
    EXPECT_EQ(ball.lastY, 20);
    EXPECT_TRUE(camera.rotation.isIdentity());
    EXPECT_EQ(camera.pan, Vec3(0, 0, 0));
}

TEST_F(TrackBallTest, MiddleDragKeepsThePointUnderTheCursor)
{
    // expectedPanX is 0 for the diagonal cases, which skip the pan checks and rely on the
    // projection check alone; d is the eye distance 200 sqrt(2), so the perspective case expects
    // 10 x 0.33474 = 3.3474 units.
    const struct {
        bool ortho;
        int x1, y1;
        double expectedPanX;  // for a pure horizontal move
    } cases[] = {
        // Perspective: one pixel at the center's depth is
        // 2 d tan(22.5 deg) / 700 = 0.33474 units.
        {false, 510, 350, 10 * 2 * 200 * std::sqrt(2.0) * std::tan(M_PI / 8) / 700},
        // Orthographic: one pixel is 2 d / 1370 units.
        {true, 510, 350, 10 * 2 * 200 * std::sqrt(2.0) / 1370},
        {false, 470, 390, 0},
        {true, 530, 320, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.ortho ? "ortho " : "persp ") << k.x1 << ","
                                          << k.y1);
        camera.pan = Vec3();
        camera.setOrthographic(k.ortho);
        camera.computeFrame();

        Vec3 grabbed;
        // Grabbing at the window centre hits the camera's centre, the point the drag must keep
        // under the cursor.
        ASSERT_TRUE(ball.planeHit(500, 350, grabbed));
        EXPECT_TRUE(vecNear(grabbed, camera.center, 1e-9));
        drag(kMiddle, 500, 350, k.x1, k.y1);
        ball.mouseRelease(k.x1, k.y1, kMiddle, 0);
        if (k.expectedPanX != 0) {
            EXPECT_NEAR(camera.pan.raw(0), k.expectedPanX, 1e-6);
            EXPECT_NEAR(camera.pan.raw(1), 0.0, 1e-9);
            EXPECT_NEAR(camera.pan.raw(2), 0.0, 1e-9);
        }
        // The grabbed point is now drawn under the cursor.
        camera.computeFrame();
        const Vec3 win = camera.project(grabbed);
        // project returns window coordinates in the same y convention as the mouse events, so they
        // compare directly with x1 and y1.
        EXPECT_NEAR(win.raw(0), k.x1, 1e-6);
        EXPECT_NEAR(win.raw(1), k.y1, 1e-6);
        EXPECT_TRUE(camera.rotation.isIdentity());
    }
}

TEST_F(TrackBallTest, WheelZoomsBy5PercentInsideTheLimits)
{
    // A positive delta multiplies the distance by 1.05 and zero or a negative delta by 0.95; the
    // result is kept only if it lies strictly between 10 and 1000, so 10.4 stays put but 10.6
    // becomes 10.07.
    const struct {
        double distance;
        float delta;
        double expected;
    } cases[] = {
        {200, 120.0f, 210},  // away from the user: zoom out
        {200, -120.0f, 190},
        {200, 0.0f, 190},      // zero counts as towards the user
        {10.4, -120.0f, 10.4},  // 9.88 is not above 10
        {999, 120.0f, 999},     // 1048.95 is not below 1000
        {10.6, -120.0f, 10.07},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.distance << " " << k.delta);
        // The eye is placed along the initial viewing line at the wanted distance, so each case
        // starts from its own distance rather than the previous case's.
        camera.eye = camera.center + Vec3(0, -1, 1).normalized() * k.distance;
        float delta = k.delta;
        EXPECT_EQ(ball.wheel(&delta), 0);
        EXPECT_NEAR(camera.distance(), k.expected, 1e-9);
    }
}

// Every handler returns 0, even for inputs it acted on, such as the press, move and wheel here.
TEST_F(TrackBallTest, NothingIsEverReportedConsumed)
{
    int key = 0;
    float delta = 120.0f;
    EXPECT_EQ(ball.mousePress(500, 350, kRight, 0), 0);
    EXPECT_EQ(ball.mouseMove(520, 350), 0);
    EXPECT_EQ(ball.mouseRelease(520, 350, kRight, 0), 0);
    EXPECT_EQ(ball.mouseDoubleClick(520, 350, kLeft, 0), 0);
    EXPECT_EQ(ball.keyPress(&key, 0), 0);
    EXPECT_EQ(ball.keyRelease(&key, 0), 0);
    EXPECT_EQ(ball.wheel(&delta), 0);
    EXPECT_EQ(ball.resize(10, 10), 0);
}
