/*
 * Tests check how SkeletonBalls places inner balls along each edge after refresh(). Equal radii
 * (closer than 0.01) give evenly spaced balls of the mean radius. Tapered edges start one small
 * radius from the smaller end and then step one local radius at a time. Edges that are too short
 * or too long get no balls. Node colours by edge count, edge references, mirror pairing and the
 * ball limit are also checked; the limit is judged before any ball is built, and each test builds
 * a fresh skeleton and calls refresh() before reading innerBalls.
 */
#include "plugins/skelmesh/core/SkeletonBalls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

// Distances of an edge's inner balls from the edge's start node A.
std::vector<double> innerDistances(const SkeletonBalls& s, const Node* from)
{
    std::vector<double> out;
    // Distances come in innerBalls order. That list is shared by all edges, so callers use it only
    // on one-edge skeletons.
    for (const auto& ball : s.innerBalls)
        out.push_back((ball->position - from->position).length());
    return out;
}

}  // namespace

TEST(SkeletonBalls, EqualRadiiFillTheEdgeOneRadiusApart)
{
    SkeletonBalls s;
    Node* a = s.addNode(Vec3(0, 0, 0), 0.5);
    Node* b = s.addNode(Vec3(2, 0, 0), 0.5);
    s.addEdge(a, b);
    s.refresh();
    const auto d = innerDistances(s, a);
    // Length 2 and radius 0.5 give balls at 0.5, 1.0, 1.5 and 2.0 from A; the last one sits on B
    // itself. Ids count from 0 in build order, and each ball points back to its edge.
    ASSERT_EQ(d.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(d[i], 0.5 * (i + 1), 1e-12);
        EXPECT_DOUBLE_EQ(s.innerBalls[i]->radius, 0.5);
        EXPECT_EQ(s.innerBalls[i]->id, int(i));
        EXPECT_EQ(s.innerBalls[i]->edge, s.edges[0].get());
    }
}

TEST(SkeletonBalls, RadiusDifferenceBelowOneHundredthCountsAsEqual)
{
    struct Case {
        double rB;
        bool equal;
    };
    // 0.505 and 0.495 are 0.005 away from 0.5 and give the mean radius everywhere. 0.51 and 0.49
    // are 0.01 away and already taper, so "equal" needs a difference below 0.01.
    for (Case c : {Case{0.505, true}, Case{0.51, false}, Case{0.495, true}, Case{0.49, false}}) {
        SkeletonBalls s;
        Node* a = s.addNode(Vec3(0, 0, 0), 0.5);
        Node* b = s.addNode(Vec3(2, 0, 0), c.rB);
        s.addEdge(a, b);
        s.refresh();
        ASSERT_FALSE(s.innerBalls.empty()) << c.rB;
        if (c.equal) {
            for (const auto& ball : s.innerBalls)
                EXPECT_DOUBLE_EQ(ball->radius, (0.5 + c.rB) / 2) << c.rB;
        } else {
            // Tapered: the radii change monotonically along the edge.
            EXPECT_NE(s.innerBalls.front()->radius, s.innerBalls.back()->radius) << c.rB;
        }
    }
}

TEST(SkeletonBalls, TaperedEdgeStartsAtTheSmallerBallWhicheverEndIsA)
{
    // Both edge directions must give the same layout, measured from the small node.
    for (bool smallFirst : {true, false}) {
        SkeletonBalls s;
        Node* small = nullptr;
        Node* big = nullptr;
        if (smallFirst) {
            small = s.addNode(Vec3(0, 0, 0), 0.2);
            big = s.addNode(Vec3(3, 0, 0), 0.6);
            s.addEdge(small, big);
        } else {
            big = s.addNode(Vec3(3, 0, 0), 0.6);
            small = s.addNode(Vec3(0, 0, 0), 0.2);
            s.addEdge(big, small);
        }
        s.refresh();
        ASSERT_GE(s.innerBalls.size(), 2u);
        // First ball one small radius away from the small end, radius r(0.2).
        const double apex = 3.0 * 0.2 / 0.4;
        const auto& first = s.innerBalls.front();
        EXPECT_NEAR((first->position - small->position).length(), 0.2, 1e-12);
        // The cone's apex lies 3*0.2/(0.6-0.2) = 1.5 behind the small end. The first ball, 0.2 in,
        // has radius 0.6*1.7/4.5 ≈ 0.227: the big radius scaled by distance from the apex.
        EXPECT_NEAR(first->radius, 0.6 * (apex + 0.2) / (apex + 3.0), 1e-12);
        // Each next ball one local radius further, radii growing.
        for (size_t i = 1; i < s.innerBalls.size(); ++i) {
            const auto& prev = s.innerBalls[i - 1];
            const auto& cur = s.innerBalls[i];
            EXPECT_NEAR((cur->position - small->position).length(),
                        (prev->position - small->position).length() + prev->radius, 1e-12);
            EXPECT_GT(cur->radius, prev->radius);
        }
        // Unlike the equal-radius case, the last tapered ball stays short of the big node.
        EXPECT_LT((s.innerBalls.back()->position - small->position).length(), 3.0);
        (void)big;
    }
}

TEST(SkeletonBalls, ShortEdgesGetNoInnerBalls)
{
    struct Case {
        double rA, rB, length;
    };
    // Tapered edge no longer than its smaller radius; equal radii with
    // length below one radius.
    for (Case c : {Case{0.3, 0.6, 0.3}, Case{0.6, 0.3, 0.2}, Case{0.5, 0.5, 0.4}}) {
        SkeletonBalls s;
        // The first case has length exactly equal to the smaller radius 0.3 and still gets no
        // ball. The last has equal radii 0.5 over length 0.4.
        s.addEdge(s.addNode(Vec3(0, 0, 0), c.rA), s.addNode(Vec3(c.length, 0, 0), c.rB));
        s.refresh();
        EXPECT_TRUE(s.innerBalls.empty()) << c.rA << " " << c.rB << " " << c.length;
    }
}

TEST(SkeletonBalls, NodeColoursFollowTheEdgeCount)
{
    SkeletonBalls s;
    Node* centre = s.addNode(Vec3(0, 0, 0), 0.1);
    Node* lone = s.addNode(Vec3(5, 5, 5), 0.1);
    Node* a = s.addNode(Vec3(1, 0, 0), 0.1);
    Node* b = s.addNode(Vec3(0, 1, 0), 0.1);
    Node* c = s.addNode(Vec3(0, 0, 1), 0.1);
    Node* d = s.addNode(Vec3(2, 0, 0), 0.1);
    s.addEdge(centre, a);
    s.addEdge(centre, b);
    s.addEdge(centre, c);
    s.addEdge(a, d);
    s.refresh();
    // In these cases three edges give red, two give blue, and one or none give green.
    EXPECT_EQ(centre->colour, Vec4(1, 0, 0, 1));
    EXPECT_EQ(a->colour, Vec4(0, 0, 1, 1));
    EXPECT_EQ(d->colour, Vec4(0, 1, 0, 1));
    EXPECT_EQ(lone->colour, Vec4(0, 1, 0, 1));
}

TEST(SkeletonBalls, EdgeReferencesAndMirrors)
{
    SkeletonBalls s;
    Node* a = s.addNode(Vec3(0, 0, 0), 0.1);
    Node* b = s.addNode(Vec3(1, 2, 3), 0.3);
    Edge* e = s.addEdge(a, b);
    // addEdge has already registered e with a, so adding it again is refused, as is null, and the
    // count stays at one.
    EXPECT_FALSE(a->addEdgeRef(e));
    EXPECT_FALSE(a->addEdgeRef(nullptr));
    EXPECT_EQ(a->edges.size(), 1u);

    const Vec3 before = b->position;
    // Without a partner, updateMirror reports false and moves nothing.
    EXPECT_FALSE(b->updateMirror());
    EXPECT_EQ(b->position, before);

    Node::pair(a, b);
    b->planePoint = Vec3(0, 1, 0);
    b->planeNormal = Vec3(0, 1, 0);
    // b at (1,2,3) is reflected across the plane y=1 to (1,0,3), which is written into a together
    // with b's radius.
    EXPECT_TRUE(b->updateMirror());
    EXPECT_EQ(a->position, Vec3(1, 0, 3));
    EXPECT_DOUBLE_EQ(a->radius, 0.3);
    // Unpairing one side clears the link on both.
    a->unpair();
    EXPECT_EQ(a->mirror, nullptr);
    EXPECT_EQ(b->mirror, nullptr);
}

TEST(SkeletonBalls, InnerBallCountIsKnownBeforeBuilding)
{
    struct Case {
        double length, rA, rB;
    };
    // Equal and tapered edges, among them a cone from a nearly vanishing end.
    for (Case c : {Case{2, 0.5, 0.5}, Case{2, 0.5, 0.505}, Case{3, 0.2, 0.6}, Case{3, 0.6, 0.2},
                   Case{1, 1e-12, 0.1}, Case{5, 0.05, 0.08}, Case{0.3, 0.5, 0.9}, Case{2, 0, 0.5}}) {
        SkeletonBalls s;
        Node* a = s.addNode(Vec3(0, 0, 0), c.rA);
        Node* b = s.addNode(Vec3(0, c.length, 0), c.rB);
        s.addEdge(a, b);
        s.refresh();
        const double built = double(s.innerBalls.size());
        // The count is computed from the edge alone, without building. It must be within one of
        // the built count, even for cones from radius 0 or 1e-12.
        EXPECT_NEAR(SkeletonBalls::innerBallCount(s.edges[0].get()), built, 1.0)
            << c.length << " " << c.rA << " " << c.rB;
        EXPECT_TRUE(s.withinBallLimit());
    }
}

TEST(SkeletonBalls, EdgesTooLongForTheirBallsBuildNothing)
{
    struct Case {
        double length, rA, rB;
    };
    // Balls ten million apart; a thread of radius 1e-6 a thousand long; a
    // radius that is not a number.
    for (Case c : {Case{1e7, 1, 1}, Case{1000, 1e-6, 1e-6}, Case{1e7, 1, 3},
                   Case{1, std::nan(""), 0.5}}) {
        SkeletonBalls s;
        Node* a = s.addNode(Vec3(0, 0, 0), c.rA);
        Node* b = s.addNode(Vec3(c.length, 0, 0), c.rB);
        Node* d = s.addNode(Vec3(0, 1, 0), 0.2);
        s.addEdge(a, b);
        s.addEdge(a, d);
        // Known before anything is built (so a broken limit fails here, fast).
        ASSERT_FALSE(s.withinBallLimit()) << c.length << " " << c.rA;
        s.refresh();
        // The short edge a–d gets nothing either: an over-limit skeleton gets no inner balls on
        // any edge.
        EXPECT_TRUE(s.innerBalls.empty()) << c.length << " " << c.rA;
        s.buildInnerBalls(s.edges[0].get());
        // Calling buildInnerBalls directly on the overlong edge adds nothing, so the refusal does
        // not rest on refresh alone.
        EXPECT_TRUE(s.innerBalls.empty()) << c.length << " " << c.rA;
    }
}
