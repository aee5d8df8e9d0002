#include "app/model/MeshRepair.h"

#include "FeatureTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using namespace ZEL;

namespace {

using VH = OMesh::VertexHandle;
using HH = OMesh::HalfedgeHandle;

// Triangles as vertex-index triples rotated so that the smallest index
// comes first (same winding, comparable as a set).
std::multiset<std::array<int, 3>> triangles(const OMesh& m)
{
    std::multiset<std::array<int, 3>> out;
    for (const auto f : m.faces()) {
        std::array<int, 3> t{};
        int i = 0;
        for (const auto v : m.fv_range(f))
            t[i++] = v.idx();
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}

// Signed area of the mesh projected on the xy plane (counter-clockwise
// positive); a dropped or flipped triangle changes it.
double signedAreaXY(const OMesh& m)
{
    double a = 0;
    for (const auto f : m.faces()) {
        std::vector<Vec3> p;
        for (const auto v : m.fv_range(f))
            p.push_back(m.point(v));
        a += 0.5 * ((p[1].x() - p[0].x()) * (p[2].y() - p[0].y())
                    - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y()));
    }
    return a;
}

// The repair command's loop: passes until the boundary is gone or stops
// shrinking, at most ten.
void repair(OMesh& m)
{
    std::vector<int> boundary;
    findBoundaryHalfedges(m, boundary);
    for (int pass = 0; pass < 10 && !boundary.empty(); ++pass) {
        const size_t before = boundary.size();
        resolveTJunctions(m, boundary);
        findBoundaryHalfedges(m, boundary);
        if (boundary.size() == before)
            break;
    }
    m.update_normals();
}

// Boundary halfedges whose both ends have coordinate `axis` equal to value.
int boundaryOnLine(const OMesh& m, int axis, double value)
{
    std::vector<int> boundary;
    findBoundaryHalfedges(m, boundary);
    int n = 0;
    for (const int h : boundary) {
        const HH hh(h);
        if (std::abs(m.point(m.from_vertex_handle(hh)).raw(axis) - value) < 1e-12
            && std::abs(m.point(m.to_vertex_handle(hh)).raw(axis) - value) < 1e-12)
            ++n;
    }
    return n;
}

// Square [0,1]^2 of two triangles beside square [1,2]x[0,1] of three
// triangles that share an extra vertex in the middle of the common side.
// With flipSecond, the second square is wound the other way round.
OMesh twoSquares(bool flipSecond)
{
    OMesh m;
    const VH a = m.add_vertex(Vec3(0, 0, 0));
    const VH b = m.add_vertex(Vec3(1, 0, 0));
    const VH c = m.add_vertex(Vec3(1, 1, 0));
    const VH d = m.add_vertex(Vec3(0, 1, 0));
    const VH e = m.add_vertex(Vec3(2, 0, 0));
    const VH f = m.add_vertex(Vec3(2, 1, 0));
    const VH mid = m.add_vertex(Vec3(1, 0.5, 0));
    m.add_face(a, b, c);
    m.add_face(a, c, d);
    auto add = [&](VH p, VH q, VH r) {
        if (flipSecond)
            m.add_face(r, q, p);
        else
            m.add_face(p, q, r);
    };
    add(b, e, mid);
    add(e, f, mid);
    add(f, c, mid);
    m.update_normals();
    return m;
}

}  // namespace

TEST(MeshRepair, BoundaryOfClosedAndOpenMeshes)
{
    const auto cube = FeatureTestMeshes::cube(1);
    std::vector<int> out{1, 2, 3};
    EXPECT_EQ(findBoundaryHalfedges(*cube, out), 18);
    EXPECT_TRUE(out.empty());

    OMesh square;
    const VH v[4] = {square.add_vertex(Vec3(0, 0, 0)), square.add_vertex(Vec3(1, 0, 0)),
                     square.add_vertex(Vec3(1, 1, 0)), square.add_vertex(Vec3(0, 1, 0))};
    square.add_face(v[0], v[1], v[2]);
    square.add_face(v[0], v[2], v[3]);
    EXPECT_EQ(findBoundaryHalfedges(square, out), 5);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    for (const int h : out)
        EXPECT_TRUE(square.is_boundary(HH(h)));

    // Nothing lies on the square's outer edges: it stays as it is.
    const auto before = triangles(square);
    EXPECT_TRUE(resolveTJunctions(square, out));
    EXPECT_EQ(triangles(square), before);
    EXPECT_EQ(square.n_vertices(), 4u);
}

// The triangle along the first square's shared side is split through the
// middle vertex and the crack closes.
TEST(MeshRepair, TJunctionBetweenTwoSquaresCloses)
{
    OMesh m = twoSquares(false);
    EXPECT_EQ(boundaryOnLine(m, 0, 1.0), 3);  // one on the first square, two on the second

    std::vector<int> boundary;
    findBoundaryHalfedges(m, boundary);
    resolveTJunctions(m, boundary);
    m.update_normals();

    EXPECT_EQ(boundaryOnLine(m, 0, 1.0), 0);
    EXPECT_EQ(m.n_faces(), 6u);
    EXPECT_EQ(m.n_vertices(), 7u);
    EXPECT_NEAR(signedAreaXY(m), 2.0, 1e-12);
    std::vector<int> outer;
    findBoundaryHalfedges(m, outer);
    EXPECT_EQ(outer.size(), 6u);
    for (const auto f : m.faces())
        EXPECT_GT(m.normal(f).z(), 0.99);
}

// When the split triangles do not fit (the far side is wound the other way,
// so the split would reuse its halfedges) the original triangle stays.
TEST(MeshRepair, SplitThatCannotBeAddedKeepsTheTriangle)
{
    OMesh m = twoSquares(true);
    const auto before = triangles(m);
    std::vector<int> boundary;
    findBoundaryHalfedges(m, boundary);
    resolveTJunctions(m, boundary);
    EXPECT_EQ(triangles(m), before);
    EXPECT_NEAR(signedAreaXY(m), 0.0, 1e-12);  // +1 for the first square, -1 for the second
}

// Several vertices on one edge, created in scrambled index order, are
// chained in their order along the edge.
TEST(MeshRepair, SeveralVerticesOnOneEdgeAreSortedAlongIt)
{
    OMesh m;
    const VH left = m.add_vertex(Vec3(0, 0, 0));
    const VH right = m.add_vertex(Vec3(4, 0, 0));
    const VH top = m.add_vertex(Vec3(2, 2, 0));
    const VH bottom = m.add_vertex(Vec3(2, -1, 0));
    const VH x3 = m.add_vertex(Vec3(3, 0, 0));
    const VH x1 = m.add_vertex(Vec3(1, 0, 0));
    const VH x2 = m.add_vertex(Vec3(2, 0, 0));
    m.add_face(left, right, top);
    const VH row[5] = {left, x1, x2, x3, right};
    for (int i = 0; i < 4; ++i)
        m.add_face(bottom, row[i + 1], row[i]);
    m.update_normals();
    const double area = signedAreaXY(m);
    EXPECT_NEAR(area, 4.0 + 2.0, 1e-12);

    repair(m);
    EXPECT_EQ(m.n_faces(), 8u);
    EXPECT_NEAR(signedAreaXY(m), area, 1e-12);
    EXPECT_EQ(boundaryOnLine(m, 1, 0.0), 0);
    std::vector<int> boundary;
    findBoundaryHalfedges(m, boundary);
    EXPECT_EQ(boundary.size(), 4u);  // left->top, top->right, and the two lower sides
    for (const auto f : m.faces())
        EXPECT_GT(m.normal(f).z(), 0.99);
}

// A vertex is taken when it lies closer than 5e-5 to the edge's line and
// more than 1e-4 from both of its ends.
TEST(MeshRepair, OnEdgeTolerances)
{
    struct Case {
        Vec3 point;
        bool split;
    };
    const Case cases[] = {
        {Vec3(0.5, 0, 0), true},         {Vec3(0.5, 4e-5, 0), true},
        {Vec3(0.5, 0, -4e-5), true},     {Vec3(0.5, 6e-5, 0), false},
        {Vec3(0.5, 0, 6e-5), false},     {Vec3(5e-5, 0, 0), false},
        {Vec3(1 - 5e-5, 0, 0), false},   {Vec3(2e-4, 0, 0), true},
        {Vec3(1.5, 0, 0), false},        {Vec3(-0.5, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.point.x() << " " << c.point.y()
                                          << " " << c.point.z());
        OMesh m;
        const VH a = m.add_vertex(Vec3(0, 0, 0));
        const VH b = m.add_vertex(Vec3(1, 0, 0));
        const VH t = m.add_vertex(Vec3(0, 1, 0));
        const VH loose = m.add_vertex(c.point);
        m.add_face(a, b, t);
        std::vector<int> boundary;
        findBoundaryHalfedges(m, boundary);
        resolveTJunctions(m, boundary);
        EXPECT_EQ(m.n_faces(), c.split ? 2u : 1u);
        EXPECT_EQ(m.n_vertices(), 4u);
        EXPECT_EQ(m.valence(loose), c.split ? 3u : 0u);
    }
}

// Stale or foreign entries in the list are skipped.
TEST(MeshRepair, InvalidEntriesAreSkipped)
{
    const auto cube = FeatureTestMeshes::cube(1);
    const auto before = triangles(*cube);
    EXPECT_TRUE(resolveTJunctions(*cube, {-1, 0, 1, 35, 36, 1000}));
    EXPECT_EQ(triangles(*cube), before);
}
// The repair command's passes close the crack between the two squares
// although every other boundary edge comes first in the list: triangles
// along edges that nothing lies on are left as they are, so the list's
// later entries still name the halfedges they named.
TEST(MeshRepair, RepairPassesCloseTheCrackWhateverTheOtherBoundaryEdges)
{
    OMesh m = twoSquares(false);
    repair(m);
    EXPECT_EQ(boundaryOnLine(m, 0, 1.0), 0);
    EXPECT_EQ(m.n_faces(), 6u);
    EXPECT_NEAR(signedAreaXY(m), 2.0, 1e-12);
}
