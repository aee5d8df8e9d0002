/*
 * Checks PlanarTriangulator from end to end. It covers the switch string built from its options,
 * and the plane fit that maps coplanar 3D points onto two plane axes and back. It also covers
 * triangulate, which fills an output point list and a triangle index list from points, index-pair
 * segments and hole markers. Several tests sum triangle areas in 3D with triangleArea. So a result
 * passes only if it covers the outlined region in the input's own plane, whatever tilt or height
 * that plane has.
 */
#include "plugins/triwrap/PlanarTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ZEL::PlanarTriangulator;
using ZEL::PointList;
using ZEL::SegmentList;
using ZEL::TriangleList;
using ZEL::Vec3;

namespace {

// Closes a loop over count consecutive indices starting at first, with k % count wrapping the last
// segment back to first. For example, first 4 and count 4 give (4,5), (5,6), (6,7), (7,4). A count
// of 0 gives no segments, and a count of 2 gives (0,1) and (1,0).
SegmentList loopSegments(int first, int count)
{
    SegmentList s;
    for (int k = 1; k <= count; ++k)
        s.append(qMakePair(first + k - 1, first + (k % count)));
    return s;
}

// Half the length of the cross product of the two edges leaving corner 0, so it works for
// triangles in any tilted plane. Corners (0,0,0), (10,0,0), (10,10,0) give a cross product of
// (0,0,100) and an area of 50.
double triangleArea(const PointList& p, const ZEL::Vec3i& t)
{
    return 0.5 * cross(p[t.raw(1)] - p[t.raw(0)], p[t.raw(2)] - p[t.raw(0)]).length();
}

}  // namespace

TEST(PlanarTriangulator, SwitchStringFollowsTheOptions)
{
    struct Case {
        const char* name;
        // A plain function pointer, so only lambdas without captures fit here.
        void (*set)(PlanarTriangulator::Options&);
        const char* expected;
    };
    const Case cases[] = {
        {"defaults", [](PlanarTriangulator::Options&) {}, "pzYQ"},
        {"angle and steiner",
         [](PlanarTriangulator::Options& o) {
             o.minAngle = 20;
             o.steinerLimit = 5;
         },
         "pzYq20S5Q"},
        {"everything",
         [](PlanarTriangulator::Options& o) {
             // This is expected back as 28.1235 in the string, so the angle is written rounded
             // rather than in full.
             o.minAngle = 28.123456789;
             o.maxArea = 0.5;
             o.convexHull = true;
             o.conformingDelaunay = true;
             o.steinerLimit = 12;
         },
         "pzYq28.1235a0.5cDS12Q"},
        {"zero values are off",
         [](PlanarTriangulator::Options& o) {
             // With all three at zero the string equals the defaults, so a zero value leaves its
             // option out.
             o.minAngle = 0;
             o.maxArea = 0;
             o.steinerLimit = 0;
         },
         "pzYQ"},
        {"loud, boundary steiner allowed",
         [](PlanarTriangulator::Options& o) {
             // Turning both off drops the Q and the Y from the default string, leaving pz.
             o.quiet = false;
             o.noBoundarySteiner = false;
         },
         "pz"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh triangulator, so options set by one case never reach the next.
        PlanarTriangulator t;
        c.set(t.options);
        EXPECT_EQ(t.switchString(), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(PlanarTriangulator, FitPlaneRules)
{
    PlanarTriangulator t;
    // A single point fails and leaves origin at the zero vector.
    EXPECT_FALSE(t.fitPlane({Vec3(1, 2, 3)}));
    EXPECT_EQ(t.origin, Vec3(0, 0, 0));

    // Three points: origin and first axis set, the rest not.
    EXPECT_FALSE(t.fitPlane({Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(1, 5, 0)}));
    EXPECT_EQ(t.origin, Vec3(1, 0, 0));
    // u runs from p[0] towards p[1]: (3,0,0) - (1,0,0) = (2,0,0), expected at unit length as
    // (1,0,0).
    EXPECT_EQ(t.u, Vec3(1, 0, 0));
    EXPECT_EQ(t.normal, Vec3(0, 0, 0));

    // All on one line.
    EXPECT_FALSE(t.fitPlane({Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(5, 0, 0), Vec3(2, 2, 0),
                             Vec3(3, 3, 0)}));

    // p[2] is not tested: the normal comes from p[3], and v points towards it.
    PlanarTriangulator f;
    // Here p[2] = (0,0,7) lies off the z = 0 plane, yet the fit succeeds. Likewise, the earlier
    // call fails although its p[2] = (5,0,0) is off the line, because its p[3] = (2,2,0) lies on
    // the line through p[0] and p[1].
    ASSERT_TRUE(f.fitPlane({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 0, 7), Vec3(1, 3, 0)}));
    EXPECT_NEAR(f.normal.z(), -1.0, 1e-12);
    EXPECT_NEAR(f.v.y(), 1.0, 1e-12);
    // With origin (0,0,0), u along x and v along y, plane coordinates (2, 3) should come back as
    // 2u + 3v = (2,3,0).
    const Vec3 back = f.planeToSpace(2.0, 3.0);
    EXPECT_NEAR((back - Vec3(2, 3, 0)).length(), 0.0, 1e-12);
}

TEST(PlanarTriangulator, SquareAtHeightFiveGivesTwoTrianglesOnItsPlane)
{
    const PointList square = {Vec3(0, 0, 5), Vec3(10, 0, 5), Vec3(10, 10, 5), Vec3(0, 10, 5)};
    PlanarTriangulator t;
    PointList points;
    TriangleList triangles;
    // The empty list means no hole markers. With default options no points are added, so exactly
    // the four corners come back.
    t.triangulate(square, loopSegments(0, 4), {}, points, triangles);
    ASSERT_EQ(triangles.size(), 2);
    ASSERT_EQ(points.size(), 4);
    // Output points come back in 3D, lifted onto the z = 5 plane of the input.
    for (const Vec3& p : points)
        EXPECT_NEAR(p.z(), 5.0, 1e-9);
    // The two halves must cover the 10 by 10 square exactly, an area of 100.
    EXPECT_NEAR(triangleArea(points, triangles[0]) + triangleArea(points, triangles[1]), 100.0,
                1e-9);
}

TEST(PlanarTriangulator, TiltedOutlineComesBackInItsPlane)
{
    // A hexagon in the plane through (1, 2, 3) spanned by a and b.
    const Vec3 o(1, 2, 3);
    const Vec3 a = Vec3(1, 1, 0).normalized();
    // Before normalizing, a · b = (1)(-1) + (1)(1) + 0 = 0. So a and b are orthogonal unit
    // vectors, and the hexagon is regular with radius 4.
    const Vec3 b = Vec3(-1, 1, 2).normalized();
    PointList hexagon;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * M_PI / 3.0;
        hexagon.append(o + a * (4 * std::cos(angle)) + b * (4 * std::sin(angle)));
    }
    PlanarTriangulator t;
    PointList points;
    TriangleList triangles;
    t.triangulate(hexagon, loopSegments(0, 6), {}, points, triangles);
    // A convex hexagon with no added points splits into 6 - 2 = 4 triangles.
    ASSERT_EQ(triangles.size(), 4);
    const Vec3 n = cross(a, b).normalized();
    // Every output point must lie at distance 0 from the plane through hexagon[0] with normal n.
    for (const Vec3& p : points)
        EXPECT_NEAR(dot(p - hexagon[0], n), 0.0, 1e-9);
}

TEST(PlanarTriangulator, HoleMarkerEmptiesTheInnerOutline)
{
    PointList points = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0), Vec3(0, 10, 0),
                        Vec3(4, 4, 0), Vec3(6, 4, 0), Vec3(6, 6, 0), Vec3(4, 6, 0)};
    SegmentList segments = loopSegments(0, 4) + loopSegments(4, 4);
    PlanarTriangulator t;
    PointList out;
    TriangleList triangles;
    // The marker (5,5) lies inside the inner 2 by 2 loop, so that loop becomes a hole and 100 - 4
    // = 96 remains.
    t.triangulate(points, segments, {Vec3(5, 5, 0)}, out, triangles);
    ASSERT_FALSE(triangles.isEmpty());
    double area = 0;
    for (const auto& tri : triangles) {
        area += triangleArea(out, tri);
        const Vec3 centre = (out[tri.raw(0)] + out[tri.raw(1)] + out[tri.raw(2)]) / 3.0;
        // No triangle's centroid may fall inside the hole.
        EXPECT_FALSE(centre.x() > 4 && centre.x() < 6 && centre.y() > 4 && centre.y() < 6);
    }
    EXPECT_NEAR(area, 96.0, 1e-9);

    // A marker outside the outlined region changes nothing.
    t.triangulate(points, segments, {Vec3(50, 50, 0)}, out, triangles);
    // out and triangles are reused here. A total of 100 rather than 196 shows the second call
    // replaces the lists instead of appending to them.
    area = 0;
    for (const auto& tri : triangles)
        area += triangleArea(out, tri);
    EXPECT_NEAR(area, 100.0, 1e-9);
}

TEST(PlanarTriangulator, InputTriangleCannotTakeGivesEmptyListsAndTheProcessLivesOn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PointList points;
    };
    const Case cases[] = {
        {"no points", {}},
        {"two points", {Vec3(0, 0, 0), Vec3(1, 0, 0)}},
        {"three points (no fit)", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}},
        {"all on one line", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}},
        {"not finite", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(nan, 1, 0)}},
    };
    for (const Case& c : cases) {
        PlanarTriangulator t;
        // Both output lists start non-empty, so the test can see that failing input clears them.
        PointList out = {Vec3(9, 9, 9)};
        TriangleList triangles = {ZEL::Vec3i(1, 2, 3)};
        // The segments follow each case's size: none for no points, and (0,1) and (1,0) for two
        // points.
        t.triangulate(c.points, loopSegments(0, c.points.size()), {}, out, triangles);
        EXPECT_TRUE(out.isEmpty()) << c.name;
        EXPECT_TRUE(triangles.isEmpty()) << c.name;
    }
}

TEST(PlanarTriangulator, SegmentsOutsideThePointListAreLeftOut)
{
    const PointList square = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 0)};
    SegmentList segments = loopSegments(0, 4);
    // Index 17 is past the four points and -1 is before them. With both left out, the square still
    // gives exactly two triangles.
    segments.append(qMakePair(2, 17));
    segments.append(qMakePair(-1, 0));
    PlanarTriangulator t;
    PointList out;
    TriangleList triangles;
    t.triangulate(square, segments, {}, out, triangles);
    EXPECT_EQ(triangles.size(), 2);
}

TEST(PlanarTriangulator, RepeatedPointsAreHandedOverOnce)
{
    // Two squares touching at a corner, each loop listing the shared corner
    // itself; repeated calls, since Triangle's choices vary between calls.
    const PointList points = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0), Vec3(0, 2, 0),
                              Vec3(2, 2, 0), Vec3(4, 2, 0), Vec3(4, 4, 0), Vec3(2, 4, 0)};
    // Corner (2,2,0) appears at both index 2 and index 4, so 8 input points should come back as 7.
    // The two 2 by 2 squares cover 4 + 4 = 8.
    const SegmentList segments = loopSegments(0, 4) + loopSegments(4, 4);
    PlanarTriangulator t;
    for (int run = 0; run < 5; ++run) {
        PointList out;
        TriangleList triangles;
        t.triangulate(points, segments, {}, out, triangles);
        EXPECT_EQ(out.size(), 7);
        double area = 0;
        for (const auto& tri : triangles)
            area += triangleArea(out, tri);
        EXPECT_NEAR(area, 8.0, 1e-9);
    }
}
