/*
 * Tests face extrusion on six-faced cages. Extruding face k removes it, moves the last face into
 * its slot, and adds four ring quads plus a top face at index 9, offset 1e-5 along the old normal.
 * A sphere-generated cage gets smooth ring edges, a box-generated one sharp ones. A record list
 * replays the same extrusion and moves, and undo and redo step through it.
 */
#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/ExtrudeCage.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// Corner indices as a set, so that faces compare by which vertices they use, not by loop order or
// start corner.
std::set<int> cornersOf(const QMesh& mesh, int f)
{
    std::set<int> out;
    for (auto v : mesh.fv_range(QMesh::FaceHandle(f)))
        out.insert(v.idx());
    return out;
}

}  // namespace

TEST(ExtrudeCage, ReplacesTheFaceByARingAndATopFaceAtTheEnd)
{
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        QMesh cage;
        SphereCageGenerator().generate(&cage);
        // Face 5 is the last slot; removing face k moves it into slot k.
        const std::set<int> lastFace = cornersOf(cage, 5);
        const Vec3 normal = cage.normal(QMesh::FaceHandle(k));
        const Vec3 centre = cage.faceCentroid(k);

        const int top = ExtrudeCage().extrude(&cage, k);
        // 6 faces minus 1, plus 4 ring quads and the top, gives 10; the top is the last, index 9.
        EXPECT_EQ(top, 9);
        EXPECT_EQ(cage.n_faces(), 10u);
        EXPECT_EQ(cage.n_vertices(), 12u);
        EXPECT_EQ(faceValences(cage), std::vector<int>(10, 4));
        if (k < 5)
            EXPECT_EQ(cornersOf(cage, k), lastFace);
        // Top centroid = old centroid + normal * 1e-5.
        EXPECT_VEC_NEAR(cage.faceCentroid(top), centre + normal * 1e-5, 1e-12);
        EXPECT_VEC_NEAR(cage.normal(QMesh::FaceHandle(top)), normal, 1e-9);
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
        // Movable ring: smooth side edges.
        for (auto h : cage.halfedges())
            EXPECT_EQ(cage.edgeSmooth(h.idx()), 1);
    }
    // A null cage or an index outside 0..5 returns -1 and leaves the six faces untouched.
    EXPECT_EQ(ExtrudeCage().extrude(nullptr, 0), -1);
    QMesh cage;
    SphereCageGenerator().generate(&cage);
    EXPECT_EQ(ExtrudeCage().extrude(&cage, 6), -1);
    EXPECT_EQ(ExtrudeCage().extrude(&cage, -1), -1);
    EXPECT_EQ(cage.n_faces(), 6u);
}

TEST(ExtrudeCage, APinnedRingGivesSharpSideEdges)
{
    QMesh cage;
    BoxCageGenerator().generate(&cage);
    const int top = ExtrudeCage().extrude(&cage, 0);
    // Faces 5 to 8 are the ring; each of their half-edges must be sharp.
    for (int f = 5; f < top; ++f)
        for (auto h : cage.fh_range(QMesh::FaceHandle(f)))
            EXPECT_EQ(cage.edgeSmooth(h.idx()), 0);
}

TEST(CageReplay, ExtrusionAndMovesReplayFromTheRecordList)
{
    CageDesign d;
    d.manager.readDesignRecords(
        {"0 4 20", "e 0 1 0 0 0 0", "e 1 1 9 0 0 0.5", "t 4 2 0.25 0 0", "t 2 0 0 0 -0.25"});
    EXPECT_EQ(d.manager.unfitRecords, 0);
    const QMesh& cage = *d.node->cage;
    ASSERT_EQ(cage.n_faces(), 10u);
    EXPECT_NEAR(cage.faceCentroid(9)[2], 1.0 + 1e-5, 1e-12);
    EXPECT_VEC_NEAR(cage.point(QMesh::VertexHandle(2)), Vec3(0.75, 0.5, 0.5), 1e-12);
    // The box keeps its flat sides through the subdivision.
    EXPECT_NEAR(boxOf(*d.node->surface).upper[2], 1.0 + 1e-5, 1e-9);

    // Undo of the vertex and edge moves, then of the extrusion pair.
    d.manager.undo();
    d.manager.undo();
    d.manager.undo();
    EXPECT_EQ(cage.n_faces(), 6u);
    EXPECT_EQ(boxOf(cage).upper, Vec3(0.5, 0.5, 0.5));
    d.manager.redo();
    EXPECT_EQ(cage.n_faces(), 10u);
    EXPECT_NEAR(cage.faceCentroid(9)[2], 1.0 + 1e-5, 1e-12);
}
