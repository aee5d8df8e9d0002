#include "UnfoldMeshes.h"

#include "plugins/unfold/unfolder/PlanarSegments.h"
#include "plugins/unfold/unfolder/Scissor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZEL;

namespace {

struct Unfolded {
    Scissor scissor;
    std::vector<NetRecord*> records;
    std::vector<int> faceNet;
    std::vector<int> edgeClass;
};

std::unique_ptr<Unfolded> unfold(const OMesh& mesh)
{
    auto u = std::make_unique<Unfolded>();
    u->scissor.setMesh(mesh);
    u->scissor.initialize();
    u->scissor.unfoldAll();
    u->scissor.exportNets(u->records, u->faceNet, u->edgeClass);
    return u;
}

bool isDiagonal(const OMesh& mesh, OMesh::EdgeHandle e)
{
    const auto h = mesh.halfedge_handle(e, 0);
    const Vec3 d = mesh.point(mesh.to_vertex_handle(h)) - mesh.point(mesh.from_vertex_handle(h));
    int nonZero = 0;
    for (int i = 0; i < 3; ++i)
        nonZero += std::abs(d.raw(i)) > 1e-9;
    return nonZero > 1;
}

// No two triangles of a net overlap (they may share edges and corners).
void expectNoOverlap(const NetRecord& r)
{
    const int n = static_cast<int>(r.triangles.size() / 3);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const Vec3& p = r.points[r.triangles[3 * a + i]];
                    const Vec3& q = r.points[r.triangles[3 * a + (i + 1) % 3]];
                    const Vec3& s = r.points[r.triangles[3 * b + j]];
                    const Vec3& t = r.points[r.triangles[3 * b + (j + 1) % 3]];
                    ASSERT_FALSE(segmentsIntersect(p, q, s, t)) << a << " " << b;
                }
}

}  // namespace

TEST(PlanarSegments, CrossingTable)
{
    struct Case {
        Vec3 p, q, r, s;
        bool crosses;
    } cases[] = {
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},     // an X
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},    // corner to corner
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},    // T: end on the other
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},    // collinear overlap
        {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false},   // apart
        {{0, 0, 5}, {2, 2, -5}, {0, 2, 1}, {2, 0, 7}, true},    // z is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentsIntersect(c.p, c.q, c.r, c.s), c.crosses);
        EXPECT_EQ(segmentsIntersect(c.r, c.s, c.p, c.q), c.crosses);
    }
    EXPECT_TRUE(pointOnSegment(Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0)));
    EXPECT_TRUE(pointOnSegment(Vec3(2, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0)));
    EXPECT_FALSE(pointOnSegment(Vec3(3, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0)));
}

TEST(Scissor, FlatSquareIsOneNet)
{
    const OMesh square = UnfoldMeshes::square();
    const auto u = unfold(square);
    ASSERT_EQ(u->records.size(), 1u);
    EXPECT_EQ(u->scissor.tiedParts().size(), 1u);
    EXPECT_EQ(u->faceNet, std::vector<int>({0, 0}));
    for (const auto e : square.edges())
        EXPECT_EQ(u->edgeClass[e.idx()], isDiagonal(square, e) ? FoldFlat : FoldCut) << e.idx();
    const NetRecord& r = *u->records[0];
    // The first triangle's first edge (along the face's own half-edge, here
    // the diagonal) runs along the x axis from the origin.
    EXPECT_EQ(r.points[r.triangles[0]], Vec3(0, 0, 0));
    const Vec3 second = r.points[r.triangles[1]];
    EXPECT_NEAR(second.raw(0), std::sqrt(2.0), 1e-6);
    EXPECT_EQ(second.raw(1), 0.0);
    EXPECT_EQ(r.points.size(), 4u);
    // Net edge classes: the diagonal flat, the four outer edges cut.
    int flat = 0, cut = 0;
    for (int c : r.classes)
        (c == FoldFlat ? flat : cut) += (c == FoldFlat || c == FoldCut);
    EXPECT_EQ(flat, 1);
    EXPECT_EQ(cut, 4);
}

TEST(Scissor, CubeUnfoldsIntoOneNetOfSixSquares)
{
    const OMesh cube = UnfoldMeshes::cube(10);
    const auto u = unfold(cube);
    ASSERT_EQ(u->scissor.tiedParts().size(), 6u);
    for (const TiedPart& part : u->scissor.tiedParts())
        EXPECT_EQ(part.faces.size(), 2u);
    for (int net : u->faceNet)
        EXPECT_GE(net, 0);
    // The first net starts at the seed of the part created last.
    const int lastSeed = u->scissor.tiedParts().back().faces.front();
    EXPECT_EQ(u->records[0]->faces.front(), lastSeed);
    int folds = 0;
    for (const auto e : cube.edges()) {
        const int c = u->edgeClass[e.idx()];
        if (isDiagonal(cube, e)) {
            EXPECT_EQ(c, FoldFlat);
        } else {
            EXPECT_TRUE(c == FoldFold || c == FoldCut) << c;
            folds += c == FoldFold;
        }
    }
    // Six squares in one net are joined by five folds.
    EXPECT_EQ(u->records.size(), 1u);
    EXPECT_EQ(folds, 5);
    expectNoOverlap(*u->records[0]);
    // Back in the mesh's units: every square keeps its side of 10.
    const NetRecord& r = *u->records[0];
    for (size_t i = 0; i < r.edges.size(); i += 2) {
        const double length = norm(r.points[r.edges[i]] - r.points[r.edges[i + 1]]);
        EXPECT_TRUE(std::abs(length - 10) < 1e-4 || std::abs(length - 10 * std::sqrt(2.0)) < 1e-4)
            << length;
    }
}

TEST(Scissor, OnlyThePieceWithTheLargestPartIsUnfolded)
{
    const auto u = unfold(UnfoldMeshes::twoCubes());
    int placed = 0, left = 0;
    for (int f = 0; f < 24; ++f) {
        if (u->faceNet[f] >= 0)
            ++placed;
        else
            ++left;
    }
    EXPECT_EQ(placed, 12);
    EXPECT_EQ(left, 12);
    // The parts are of equal size: the last created (the second cube's
    // last square) seeds the net.
    for (int f = 12; f < 24; ++f)
        EXPECT_EQ(u->faceNet[f], 0);
}

TEST(Scissor, SmoothSphereIsOneTiedPart)
{
    const OMesh ball = UnfoldMeshes::sphere(24, 48);  // every dihedral 7.5 degrees
    testing::internal::CaptureStdout();
    const auto u = unfold(ball);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(u->scissor.tiedParts().size(), 1u);
    EXPECT_EQ(u->records.size(), 1u);
    // A closed surface cannot lie flat in one piece: the faces that did not
    // fit stay out, reported once.
    size_t count = 0;
    for (size_t at = out.find("can't be unfolded"); at != std::string::npos;
         at = out.find("can't be unfolded", at + 1))
        ++count;
    EXPECT_LE(count, 1u);
    if (count == 1) {
        EXPECT_EQ(out, "tied part 0 can't be unfolded\n");
    }
    expectNoOverlap(*u->records[0]);
    for (const Vec3& p : u->records[0]->points)
        ASSERT_TRUE(std::isfinite(p.raw(0)) && std::isfinite(p.raw(1)));
}

TEST(Scissor, OpenMeshBordersStayCut)
{
    const OMesh strip = UnfoldMeshes::zigzag(6);
    const auto u = unfold(strip);
    for (const auto e : strip.edges()) {
        if (strip.is_boundary(e)) {
            EXPECT_EQ(u->edgeClass[e.idx()], FoldCut) << e.idx();
        }
    }
    for (int net : u->faceNet)
        EXPECT_GE(net, 0);
    for (const NetRecord* r : u->records)
        expectNoOverlap(*r);
}

TEST(Scissor, DegenerateMeshesGiveNoNaN)
{
    // A sliver whose corners coincide and a mesh whose vertices all lie on
    // one point.
    OMesh sliver = UnfoldMeshes::square();
    sliver.set_point(OMesh::VertexHandle(3), Vec3(0, 0, 0));
    OMesh point = UnfoldMeshes::square();
    for (const auto v : point.vertices())
        point.set_point(v, Vec3(2, 2, 2));
    for (const OMesh* mesh : {&sliver, &point}) {
        const auto u = unfold(*mesh);
        for (const NetRecord* r : u->records)
            for (const Vec3& p : r->points)
                ASSERT_TRUE(std::isfinite(p.raw(0)) && std::isfinite(p.raw(1)));
    }
    const auto empty = unfold(OMesh());
    EXPECT_TRUE(empty->records.empty());
}
