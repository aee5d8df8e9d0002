/*
 * Checks the BSP layer of the mesh boolean code: plane construction and four-way polygon
 * splitting, how a node picks its split plane, inverting and clipping trees, and the union,
 * difference and intersection routines. Most operands are 20-unit cubes turned into polygon lists.
 * Results are measured by signed volume, face area and pointer identity, so a test can tell a
 * polygon passed through untouched from one cut into new pieces. Clipping tests set the global
 * coplanarMode before each clipPolygons call. Progress and cancellation go through a MeshBoolean
 * engine's signalProgressRate and its cancelled flag.
 */
#include "BooleanTestMeshes.h"

#include "app/model/BSPNode.h"
#include "app/model/MeshBoolean.h"
#include "app/model/Plane.h"
#include "app/model/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace ZEL;
using namespace ZEL::CSG;
using BooleanTestMeshes::cube;
using BooleanTestMeshes::signedVolume;

namespace {

// Shared so tests can compare output pointers with inputs; the tests read its plane straight after
// construction.
PolygonPtr triangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return std::make_shared<Polygon>(std::vector<Vec3>{a, b, c});
}

// Uses MeshBoolean's own converter, so the tests see the polygons the boolean operations would
// start from.
PolygonList polygonsOf(const OMesh& mesh)
{
    PolygonList out;
    MeshBoolean::meshToPolygons(mesh, out);
    return out;
}

bool samePlane(const Plane& a, const Plane& b)
{
    // 1e-12 lets only a plane equal up to rounding pass, not a nearby recomputed one.
    return (a.normal - b.normal).length() < 1e-12 && std::fabs(a.w - b.w) < 1e-12;
}

// The plane z = 0 facing up.
const Plane kGround(Vec3(0, 0, 1), 0.0);

}  // namespace

TEST(CsgPlane, FromPointsTurnsCounterClockwiseAroundTheNormal)
{
    // The corners turn counter-clockwise seen from +z, so the normal is +z and w = normal·point =
    // 2.
    const Plane p = Plane::fromPoints(Vec3(0, 0, 2), Vec3(4, 0, 2), Vec3(0, 3, 2));
    EXPECT_NEAR(p.normal.z(), 1.0, 1e-12);
    EXPECT_NEAR(p.w, 2.0, 1e-12);
    Polygon poly({Vec3(0, 0, 2), Vec3(4, 0, 2), Vec3(0, 3, 2)});
    // Flipping reverses the corner order, so the old last corner (0,3,2) comes first, and it
    // negates both normal and w.
    poly.flip();
    EXPECT_NEAR(poly.plane.normal.z(), -1.0, 1e-12);
    EXPECT_NEAR(poly.plane.w, -2.0, 1e-12);
    EXPECT_EQ(poly.vertices[0], Vec3(0, 3, 2));
}

// Each case must land in exactly one of the four lists, as the very same pointer. The tolerance
// lies between 5e-6, still on the plane, and 2e-5, already in front.
TEST(CsgPlane, SplitPolygonSortsByTolerance)
{
    // One corner 5e-6 above the plane is still on it.
    struct Case {
        const char* name;
        PolygonPtr polygon;
        // Index into lists below, in the argument order splitPolygon takes.
        int list;  // 0 coplanar front, 1 coplanar back, 2 front, 3 back
    };
    const Case cases[] = {
        {"nearly flat", triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 5e-6)), 0},
        {"flat, facing down", triangle(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)), 1},
        {"above by 2e-5", triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 2e-5)), 2},
        {"below, touching", triangle(Vec3(0, 0, 0), Vec3(1, 0, -1), Vec3(0, 1, -1)), 3},
    };
    for (const Case& c : cases) {
        PolygonList lists[4];
        kGround.splitPolygon(c.polygon, lists[0], lists[1], lists[2], lists[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lists[i].size(), i == c.list ? 1u : 0u) << c.name << " list " << i;
            if (i == c.list && !lists[i].empty()) {
                EXPECT_EQ(lists[i][0], c.polygon) << c.name << ": kept whole, not copied";
            }
        }
    }
}

TEST(CsgPlane, SpanningTriangleGivesFrontTriangleAndBackQuadWithItsWinding)
{
    // The apex is above z = 0 and the base below. The plane cuts both sloping edges at their
    // midpoints, (-0.5,-0.5,0) and (0.5,-0.5,0). The front piece is the apex plus these two
    // points; the back piece adds both base corners.
    const PolygonPtr t = triangle(Vec3(0, 0, 1), Vec3(-1, -1, -1), Vec3(1, -1, -1));
    PolygonList cf, cb, f, b;
    kGround.splitPolygon(t, cf, cb, f, b);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(cf.empty() && cb.empty());
    EXPECT_EQ(f[0]->vertices.size(), 3u);
    EXPECT_EQ(b[0]->vertices.size(), 4u);
    for (const PolygonPtr& piece : {f[0], b[0]}) {
        // Same winding: the piece's own corner order gives the same normal.
        const Plane own = Plane::fromPoints(piece->vertices[0], piece->vertices[1],
                                            piece->vertices[2]);
        // Above 0.999 the piece's own corner order gives the parent's normal, so the winding was
        // kept.
        EXPECT_GT(dot(own.normal, t->plane.normal), 0.999);
        // Pieces carry the parent's plane rather than one recomputed from their corners.
        EXPECT_TRUE(samePlane(piece->plane, t->plane));
        for (const Vec3& v : piece->vertices)
            EXPECT_NEAR(t->plane.distance(v), 0.0, 1e-12);
    }
    // The two pieces cover the triangle exactly, with no overlap or gap.
    EXPECT_NEAR(BooleanTestMeshes::area(*f[0]) + BooleanTestMeshes::area(*b[0]),
                BooleanTestMeshes::area(*t), 1e-12);
    for (const Vec3& v : f[0]->vertices)
        EXPECT_GE(v.z(), -1e-12);
    for (const Vec3& v : b[0]->vertices)
        EXPECT_LE(v.z(), 1e-12);
}

TEST(BSPNode, ChooseSplitPlaneCutsTheLongestSideInTheMiddle)
{
    struct Case {
        Vec3 scale;
        int axis;
    };
    // A cube is cut across x (ties keep the earlier axis); a box of 2 x 2 x 4
    // across z at its middle height; others along their longest side.
    const Case cases[] = {{Vec3(1, 1, 1), 0}, {Vec3(0.1, 0.1, 0.2), 2}, {Vec3(1, 3, 2), 1},
                          {Vec3(1, 2, 2), 1}};
    for (const Case& c : cases) {
        const auto mesh = BooleanTestMeshes::transformed(*MeshGenerate::cube(1), Vec3(5, 6, 7), c.scale);
        BSPNode node;
        const Plane p = node.chooseSplitPlane(polygonsOf(*mesh));
        EXPECT_EQ(node.splitAxis, c.axis);
        Vec3 axis;
        // Unit vector along the expected axis, to compare with the plane normal.
        axis.raw(c.axis) = 1.0;
        EXPECT_EQ(p.normal, axis);
        const Vec3 centre(5, 6, 7);
        // The cut goes through the box centre, so w equals the centre coordinate on that axis.
        EXPECT_NEAR(p.w, centre.raw(c.axis), 1e-12);
        // boxMin and boxSize record the box. For scale (1,3,2) on y: min = 6 - 30 = -24 and size =
        // 60.
        EXPECT_NEAR(node.boxMin.raw(c.axis), centre.raw(c.axis) - 10 * c.scale.raw(c.axis), 1e-12);
        EXPECT_NEAR(node.boxSize.raw(c.axis), 20 * c.scale.raw(c.axis), 1e-12);
    }
}

// With 50 polygons the node reuses polygon 24's plane. At 51 it switches to the middle of the
// bounding box on the longest axis.
TEST(BSPNode, SplitPlaneIsTheMiddlePolygonUpToFiftyAndTheBoxMiddleAbove)
{
    // Tilted triangles along x, each in its own plane.
    auto strip = [](int n) {
        PolygonList list;
        for (int i = 0; i < n; ++i) {
            const double x = 2.0 * i;
            // i % 7 and i % 5 vary the tilt, so neighbouring triangles never share a plane.
            list.push_back(triangle(Vec3(x, 0, 0), Vec3(x + 1, 0, 0.1 * (i % 7)),
                                    Vec3(x, 1, 0.05 * (i % 5) + 0.3)));
        }
        return list;
    };
    const PolygonList fifty = strip(50);
    // 0 and 100 are the progress range (the progress test shows the mapping); nullptr means no
    // engine to report to.
    BSPNode small(fifty, 0, 100, nullptr);
    EXPECT_TRUE(samePlane(small.plane, fifty[24]->plane));

    const PolygonList fiftyOne = strip(51);
    BSPNode large(fiftyOne, 0, 100, nullptr);
    EXPECT_EQ(large.splitAxis, 0);
    EXPECT_EQ(large.plane.normal, Vec3(1, 0, 0));
    // Triangles run from x = 0 to x = 2*50 + 1 = 101, so the box middle is 50.5.
    EXPECT_NEAR(large.plane.w, (0.0 + 101.0) / 2.0, 1e-12);
    EXPECT_TRUE(large.front != nullptr && large.back != nullptr);
}

TEST(BSPNode, InvertFlipsPlanesAndSwapsChildren)
{
    const auto mesh = cube();
    BSPNode tree(polygonsOf(*mesh), 0, 100, nullptr);
    const Plane before = tree.plane;
    const BSPNode* front = tree.front;
    const BSPNode* back = tree.back;
    tree.invert();
    EXPECT_EQ(tree.plane.normal, -before.normal);
    EXPECT_EQ(tree.plane.w, -before.w);
    // Children are swapped as pointers, not rebuilt.
    EXPECT_EQ(tree.front, back);
    EXPECT_EQ(tree.back, front);
}

TEST(BSPNode, ClipKeepsUncutPolygonsWholeAndCutsOnlyWhereSomethingGoes)
{
    const PolygonList a = polygonsOf(*cube());
    BSPNode tree(a, 0, 100, nullptr);

    // coplanarMode is global and persists into later tests, so every clipping test sets it itself.
    coplanarMode = 2;
    // Far away: nothing removed, nothing added.
    {
        const PolygonList far = {triangle(Vec3(50, 0, 0), Vec3(51, 0, 0), Vec3(50, 1, 0))};
        PolygonList out;
        // In each block removed starts at the opposite of the expected result, showing
        // clipPolygons writes the flag either way.
        bool removed = true;
        tree.clipPolygons(far, out, removed);
        EXPECT_FALSE(removed);
        // An untouched polygon is not copied into out; out gets pieces only when part of an input
        // is cut away.
        EXPECT_TRUE(out.empty());
    }
    // Wholly inside: removed, nothing survives.
    {
        const PolygonList inside = {triangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0))};
        PolygonList out;
        bool removed = false;
        tree.clipPolygons(inside, out, removed);
        EXPECT_TRUE(removed);
        EXPECT_TRUE(out.empty());
    }
    // Half in: only the outside part comes back, as pieces.
    {
        // The cube spans x from -10 to 10. At x = 10 the hypotenuse is at y = 2*(1 - 10/20) = 1,
        // so the part outside is a triangle with legs 10 and 1 and area 5.
        const PolygonList half = {triangle(Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(0, 2, 0))};
        PolygonList out;
        bool removed = false;
        tree.clipPolygons(half, out, removed);
        EXPECT_TRUE(removed);
        ASSERT_FALSE(out.empty());
        double outside = 0.0;
        for (const PolygonPtr& p : out) {
            // Every piece is a new polygon, never the cut input itself.
            EXPECT_NE(p, half[0]);
            for (const Vec3& v : p->vertices)
                EXPECT_GE(v.x(), 10.0 - 1e-9);
            outside += BooleanTestMeshes::area(*p);
        }
        // The triangle's part beyond x = 10: a triangle of legs 10 and 1.
        EXPECT_NEAR(outside, 5.0, 1e-9);
    }
}

TEST(BSPNode, UnionOfDisjointCubesKeepsEveryPolygonWhole)
{
    PolygonList a = polygonsOf(*cube());
    // 30 apart, the cubes (each spanning ±10) leave a gap. All 12 + 12 triangles survive as the
    // original pointers.
    PolygonList b = polygonsOf(*cube(Vec3(30, 0, 0)));
    PolygonList out;
    unitePolygons(a, b, out, 0, 100, nullptr);
    ASSERT_EQ(out.size(), 24u);
    std::set<Polygon*> inputs;
    for (const PolygonPtr& p : a)
        inputs.insert(p.get());
    for (const PolygonPtr& p : b)
        inputs.insert(p.get());
    for (const PolygonPtr& p : out)
        EXPECT_EQ(inputs.count(p.get()), 1u);
}

TEST(BSPNode, UnionOfCubesTouchingFaceToFaceDropsBothTouchingFaces)
{
    PolygonList a = polygonsOf(*cube());
    PolygonList b = polygonsOf(*cube(Vec3(20, 0, 0)));
    PolygonList out;
    // Both cubes have two triangles on x = 10. These cancel, leaving 24 - 4 = 20 polygons and
    // volume 2 * 8000.
    unitePolygons(a, b, out, 0, 100, nullptr);
    EXPECT_EQ(out.size(), 20u);
    for (const PolygonPtr& p : out) {
        bool onContact = true;
        for (const Vec3& v : p->vertices)
            onContact = onContact && std::fabs(v.x() - 10.0) < 1e-9;
        EXPECT_FALSE(onContact);
    }
    EXPECT_NEAR(signedVolume(out), 16000.0, 1e-6);
}

TEST(BSPNode, SharedBottomOfOverlappingCubesComesFromTheFirstOperandOnly)
{
    PolygonList a = polygonsOf(*cube());
    // Offset (10,10,0) overlaps a in a 10 x 10 x 20 column of volume 2000, so the union is 8000 +
    // 8000 - 2000 = 14000.
    PolygonList b = polygonsOf(*cube(Vec3(10, 10, 0)));
    std::set<Polygon*> fromA;
    for (const PolygonPtr& p : a)
        fromA.insert(p.get());
    PolygonList out;
    unitePolygons(a, b, out, 0, 100, nullptr);
    double bottomA = 0.0;
    double bottomB = 0.0;
    for (const PolygonPtr& p : out) {
        bool bottom = true;
        for (const Vec3& v : p->vertices)
            bottom = bottom && std::fabs(v.z() + 10.0) < 1e-9;
        if (!bottom)
            continue;
        (fromA.count(p.get()) ? bottomA : bottomB) += BooleanTestMeshes::area(*p);
    }
    EXPECT_NEAR(bottomA, 400.0, 1e-9);  // a's whole bottom
    EXPECT_NEAR(bottomB, 300.0, 1e-9);  // b's bottom outside a, without the overlap
    EXPECT_NEAR(signedVolume(out), 14000.0, 1e-6);
}

TEST(BSPNode, DifferenceLinesTheCavityWithTheSubtrahendTurnedInsideOut)
{
    // A 10 mm cube poking 5 mm out of the top of the 20 mm cube.
    PolygonList a = polygonsOf(*cube());
    // The unit cube scaled by 0.5 has edge 10 and spans z 5..15 around z = 10. It overlaps a in a
    // 10 x 10 x 5 block of volume 500.
    PolygonList b = polygonsOf(*BooleanTestMeshes::transformed(*MeshGenerate::cube(1),
                                                               Vec3(0, 0, 10), Vec3(0.5, 0.5, 0.5)));
    PolygonList out;
    subtractPolygons(a, b, out, 0, 100, nullptr);
    EXPECT_NEAR(signedVolume(out), 8000.0 - 500.0, 1e-6);
    // The cavity floor at z = 5 faces up, into the cavity.
    double floorArea = 0.0;
    for (const PolygonPtr& p : out) {
        bool floor = true;
        for (const Vec3& v : p->vertices)
            floor = floor && std::fabs(v.z() - 5.0) < 1e-9;
        if (floor) {
            // The floor is b's bottom face turned inside out, so it faces +z into the cavity.
            EXPECT_GT(p->plane.normal.z(), 0.99);
            floorArea += BooleanTestMeshes::area(*p);
        }
    }
    EXPECT_NEAR(floorArea, 100.0, 1e-9);
}

TEST(BSPNode, IntersectionOfOverlappingCubes)
{
    PolygonList a = polygonsOf(*cube());
    PolygonList b = polygonsOf(*cube(Vec3(10, 10, 0)));
    PolygonList out;
    intersectPolygons(a, b, out, 0, 100, nullptr);
    // The shared column from the union test: 10 x 10 x 20.
    EXPECT_NEAR(signedVolume(out), 2000.0, 1e-6);
}

TEST(BSPNode, ProgressRunsThroughBothTreesAndThenBothClips)
{
    // Small operands: no node-count or polygon-count marks, only the end of
    // the two tree builds (10%), of the first clip (55%) and of the second.
    struct Case {
        const char* name;
        // One signature shared by all three operations, so they can be run from a table.
        void (*op)(PolygonList&, PolygonList&, PolygonList&, double, double, MeshBoolean*);
    };
    const Case cases[] = {{"union", unitePolygons},
                          {"intersection", intersectPolygons},
                          {"difference", subtractPolygons}};
    for (const Case& c : cases) {
        PolygonList a = polygonsOf(*cube());
        PolygonList b = polygonsOf(*cube(Vec3(10, 10, 0)));
        PolygonList out;
        MeshBoolean engine;
        std::vector<int> rates;
        QObject::connect(&engine, &MeshBoolean::signalProgressRate,
                         [&](int rate) { rates.push_back(rate); });
        // Over range 20..120 the 10% and 55% marks are 30 and 75, and the end is 120.
        c.op(a, b, out, 20, 120, &engine);
        EXPECT_EQ(rates, (std::vector<int>{30, 75, 120})) << c.name;
    }
}

TEST(BSPNode, EmptyOperandIsEmptySpace)
{
    const PolygonList cubePolygons = polygonsOf(*cube());
    PolygonList none;
    struct Case {
        const char* name;
        // emptyFirst chooses which operand is empty; volume is the expected result.
        void (*op)(PolygonList&, PolygonList&, PolygonList&, double, double, MeshBoolean*);
        bool emptyFirst;
        double volume;
    };
    const Case cases[] = {
        {"union, empty second", unitePolygons, false, 8000.0},
        {"union, empty first", unitePolygons, true, 8000.0},
        {"intersection, empty second", intersectPolygons, false, 0.0},
        {"difference, empty second", subtractPolygons, false, 8000.0},
        {"difference, empty first", subtractPolygons, true, 0.0},
    };
    for (const Case& c : cases) {
        PolygonList full = cubePolygons;
        PolygonList empty;
        PolygonList out;
        if (c.emptyFirst)
            c.op(empty, full, out, 0, 100, nullptr);
        else
            c.op(full, empty, out, 0, 100, nullptr);
        EXPECT_NEAR(signedVolume(out), c.volume, 1e-6) << c.name;
    }
    // A tree of nothing cuts nothing.
    BSPNode emptyTree(none, 0, 100, nullptr);
    PolygonList out;
    bool removed = true;
    coplanarMode = 0;
    emptyTree.clipPolygons(cubePolygons, out, removed);
    EXPECT_FALSE(removed);
}

TEST(BSPNode, DeepTreesAreWalkedWithoutRecursion)
{
    // A chain of 300000 nodes down the back side, far deeper than a call
    // stack could follow: clipping, inverting and destroying must cope.
    constexpr int depth = 300000;
    auto root = std::make_unique<BSPNode>();
    BSPNode* node = root.get();
    for (int i = 0; i < depth; ++i) {
        // Plane(n, w) holds points with n·p = w, so this is x = -i. The triangle, at x from
        // -depth-5 to -depth-4, is behind every one.
        node->plane = Plane(Vec3(1, 0, 0), -static_cast<double>(i));  // x = -i, front towards +x
        if (i + 1 < depth) {
            node->back = new BSPNode();
            node = node->back;
        }
    }
    const PolygonList behind = {triangle(Vec3(-depth - 5.0, 0, 0), Vec3(-depth - 4.0, 0, 0),
                                         Vec3(-depth - 5.0, 1, 0))};
    PolygonList out;
    bool removed = false;
    coplanarMode = 0;
    root->clipPolygons(behind, out, removed);
    EXPECT_TRUE(removed);  // behind every plane: inside
    EXPECT_TRUE(out.empty());
    // Inversion flips every plane and swaps children, so the same triangle is now in front of them
    // all.
    root->invert();
    removed = true;
    root->clipPolygons(behind, out, removed);
    EXPECT_FALSE(removed);  // now in front of every plane: outside
    // Destroying the root frees the whole chain, which must also work at this depth.
    root.reset();
}

TEST(BSPNode, CancelledEngineStopsBuildingAndClipping)
{
    MeshBoolean engine;
    // Set before construction, so the tree build stops at once.
    engine.cancelled = true;
    const PolygonList polygons = polygonsOf(*MeshGenerate::sphere(64, 10.0));
    BSPNode tree(polygons, 0, 50, &engine);
    // The stopped node keeps an invalid plane and no children.
    EXPECT_FALSE(tree.plane.isValid());
    EXPECT_EQ(tree.front, nullptr);
    EXPECT_EQ(tree.back, nullptr);

    PolygonList a = polygons;
    PolygonList b = polygonsOf(*MeshGenerate::sphere(64, 10.0));
    PolygonList out;
    int reports = 0;
    QObject::connect(&engine, &MeshBoolean::signalProgressRate, [&](int) { ++reports; });
    unitePolygons(a, b, out, 0, 100, &engine);
    // A cancelled union returns fewer polygons than the first operand alone holds.
    EXPECT_LT(out.size(), a.size());
    EXPECT_LE(reports, 1);  // at most the tree-building mark, never the end
}
