/*
 * Tests TrackBallManipulator against a Camera it shares. A wheel step scales the camera distance
 * by 1.05 outward or 0.95 inward, whatever the size of the delta, and a step is refused when its
 * result would leave the range between 10 and 1000. A right-button drag turns the camera's
 * rotation unless a modifier was held at the press. Calls go press, move, release, and a move
 * after the release changes nothing.
 */
#include "plugins/unfold/view/Camera.h"
#include "plugins/unfold/view/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <Qt>

#include <cmath>

using namespace ZEL;

TEST(UnfoldTrackBall, WheelStepsStayBetweenTenAndAThousand)
{
    auto camera = std::make_shared<Camera>();
    TrackBallManipulator trackball(camera);
    EXPECT_STREQ(trackball.name(), "TrackManipulator");
    EXPECT_TRUE(trackball.enabled);
    const double start = camera->distance();
    // The start distance is about 282.84.
    EXPECT_NEAR(start, 200 * std::sqrt(2.0), 1e-9);
    // Both 120 and the 1 used below make one 5 percent step, so only the sign of the delta counts.
    trackball.wheel(120);
    EXPECT_NEAR(camera->distance(), start * 1.05, 1e-9);
    trackball.wheel(-120);
    EXPECT_NEAR(camera->distance(), start * 1.05 * 0.95, 1e-9);

    // Out to the far limit: the last step that would reach 1000 is refused.
    for (int i = 0; i < 100; ++i)
        trackball.wheel(1);
    // From about 282.13, 25 steps out reach about 955.4; the next step, about 1003.2, is refused.
    EXPECT_LT(camera->distance(), 1000);
    EXPECT_GT(camera->distance() * 1.05, 1000);
    // In to the near limit.
    for (int i = 0; i < 200; ++i)
        trackball.wheel(-1);
    // From about 955.4, 88 steps in reach about 10.5; the next step, below 10, is refused.
    EXPECT_GT(camera->distance(), 10);
    EXPECT_LT(camera->distance() * 0.95, 10);
    // The eye stays on its line through the centre.
    EXPECT_NEAR(camera->eye.raw(1), -camera->eye.raw(2), 1e-9);
}

TEST(UnfoldTrackBall, RightDragTurnsUnlessAModifierWasHeld)
{
    auto camera = std::make_shared<Camera>();
    TrackBallManipulator trackball(camera);
    const auto start = camera->rotation;

    // The Shift held at the press blocks turning for the whole drag, not just for the press.
    trackball.mousePress(10, 10, Qt::RightButton, Qt::ShiftModifier);
    trackball.mouseMove(60, 30);
    EXPECT_EQ(camera->rotation, start);
    trackball.mouseRelease(60, 30, Qt::RightButton, 0);

    trackball.mousePress(10, 10, Qt::RightButton, 0);
    // The first move goes to the press point itself, so there is no motion and therefore no turn.
    trackball.mouseMove(10, 10);
    EXPECT_EQ(camera->rotation, start);  // no motion, no turn
    trackball.mouseMove(60, 10);
    EXPECT_NE(camera->rotation, start);
    // A turn keeps the rotation orthonormal.
    const auto& r = camera->rotation;
    // The rotation is read with a stride of 4, as a 4 by 4 matrix; the first three entries of each
    // of its first three groups must form a unit vector.
    for (int c = 0; c < 3; ++c) {
        const double length = std::sqrt(r[c * 4] * r[c * 4] + r[c * 4 + 1] * r[c * 4 + 1]
                                        + r[c * 4 + 2] * r[c * 4 + 2]);
        EXPECT_NEAR(length, 1.0, 1e-12);
    }
    trackball.mouseRelease(60, 10, Qt::RightButton, 0);
    const auto after = camera->rotation;
    trackball.mouseMove(90, 90);  // released: nothing
    EXPECT_EQ(camera->rotation, after);
    // After the release no button is recorded as held, which is why the move before this one did
    // nothing.
    EXPECT_EQ(trackball.pressedButtons, 0);
}
