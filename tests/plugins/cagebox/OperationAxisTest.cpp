/*
 * Checks the geometry helpers and the transform gizmo: point-to-line distance, the rotation that
 * turns one direction onto another, and an OperationAxis whose arrows are picked by a ray and
 * dragged to move its origin, and whose rings turn its axes in whole-degree steps. Each gizmo test
 * calls setFrame first, then hitTest, then drag, because drag acts on whatever the last hit
 * selected.
 */
#include "CageTestSupport.h"

#include "plugins/cagebox/core/CageGeometry.h"
#include "plugins/cagebox/core/OperationAxis.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEL;
using namespace ZEL::CageModeling;

TEST(CageGeometry, PointLineDistance)
{
    // The line runs along z through the origin. The point (3,4,7) is sqrt(3²+4²) = 5 from it, and
    // its z of 7 does not count.
    EXPECT_DOUBLE_EQ(pointLineDistance(Vec3(0, 0, 0), Vec3(0, 0, 5), Vec3(3, 4, 7)), 5.0);
    // The expected zero shows the second argument acts as a direction: (9,1,1) is (1,1,1) plus 8
    // along x, so it lies on the line.
    EXPECT_DOUBLE_EQ(pointLineDistance(Vec3(1, 1, 1), Vec3(1, 0, 0), Vec3(9, 1, 1)), 0.0);
}

TEST(CageGeometry, RotationBetweenTurnsOneDirectionOntoTheOther)
{
    // The cases cover equal directions, exactly opposite ones whose cross product is zero, targets
    // that are not unit length (-2 and 3), and a diagonal target.
    const Vec3 cases[][2] = {
        {Vec3(0, 0, 1), Vec3(1, 0, 0)},  {Vec3(0, 0, 1), Vec3(0, 0, 1)},
        {Vec3(0, 0, 1), Vec3(0, 0, -1)}, {Vec3(1, 0, 0), Vec3(-2, 0, 0)},
        {Vec3(0, 3, 0), Vec3(1, 1, 1)},
    };
    for (const auto& c : cases) {
        // Only direction is compared, so both sides are normalized; for example, the target
        // (-2,0,0) is compared as (-1,0,0).
        const Vec3 turned = rotationBetween(c[0], c[1]).toMatrix().rotateVector(c[0].normalized());
        EXPECT_VEC_NEAR(turned, c[1].normalized(), 1e-12);
    }
}

TEST(OperationAxis, FrameHitAndMoveAlongAnArrow)
{
    OperationAxis axis;
    axis.size = 1.0;
    axis.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 2));
    EXPECT_EQ(axis.axes[0], Vec3(1, 0, 0));
    EXPECT_EQ(axis.axes[2], Vec3(0, 0, 1));

    // A ray from above through the tip of the X arrow.
    ASSERT_TRUE(axis.hitTest(Vec3(1, 0, 5), Vec3(0, 0, -1)));
    EXPECT_EQ(axis.selectedAxis(), 0);
    EXPECT_EQ(axis.selectedDirection(), Vec3(1, 0, 0));

    // The hit was at x=1, so dragging to x=1.5 moves the origin 0.5 along the selected X arrow.
    // The y offset of 0.3 is dropped, and drag returns the move.
    const Vec3 moved = axis.drag(Vec3(1.5, 0.3, 5), Vec3(0, 0, -1));
    EXPECT_VEC_NEAR(moved, Vec3(0.5, 0, 0), 1e-12);
    EXPECT_VEC_NEAR(axis.origin, Vec3(0.5, 0, 0), 1e-12);

    axis.clearSelection();
    // After clearSelection, a ray far from every arrow and ring hits nothing, and
    // selectedDirection falls back to the zero vector.
    EXPECT_FALSE(axis.hitTest(Vec3(20, 20, 5), Vec3(0, 0, -1)));
    EXPECT_EQ(axis.selectedDirection(), Vec3());
}

TEST(OperationAxis, RingTurnsByWholeDegreesOnly)
{
    OperationAxis axis;
    axis.size = 1.0;
    axis.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1));
    const double r = axis.ringRadius(2);
    // A ray from above onto the Z ring.
    ASSERT_TRUE(axis.hitTest(Vec3(r, 0, 5), Vec3(0, 0, -1)));
    ASSERT_EQ(axis.hoveredRing, 2);
    // A ring hit sets hoveredRing but selects no arrow.
    ASSERT_EQ(axis.selectedAxis(), -1);

    // Less than a degree: nothing turns.
    const double small = 0.5 * 0.017453292519943295;
    // Half a degree is less than one whole step, so drag returns the zero vector and the axes stay
    // put.
    EXPECT_EQ(axis.drag(Vec3(r * std::cos(small), r * std::sin(small), 5), Vec3(0, 0, -1)), Vec3());
    EXPECT_EQ(axis.axes[0], Vec3(1, 0, 0));
    // Ten degrees on: one degree step, turning the X axis towards Y.
    const double big = 10 * 0.017453292519943295;
    axis.drag(Vec3(r * std::cos(big), r * std::sin(big), 5), Vec3(0, 0, -1));
    // atan2 gives the turned X axis's angle in the XY plane. Only its size is checked against one
    // degree (pi/180), so either sign passes.
    const double a = std::atan2(axis.axes[0][1], axis.axes[0][0]);
    EXPECT_NEAR(std::fabs(a), 0.017453292519943295, 1e-12);
    EXPECT_EQ(axis.axes[2], Vec3(0, 0, 1));
}
