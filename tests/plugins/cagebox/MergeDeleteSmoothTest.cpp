#include "CageTestSupport.h"

#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/DeleteCage.h"
#include "plugins/cagebox/core/MergeCage.h"
#include "plugins/cagebox/core/SmoothCage.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/SplitCage.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

using VH = QMesh::VertexHandle;

QMesh sphereCage()
{
    QMesh cage;
    SphereCageGenerator().generate(&cage);
    return cage;
}

int boundaryEdges(const QMesh& cage)
{
    int n = 0;
    for (auto e : cage.edges())
        n += cage.is_boundary(e);
    return n;
}

}  // namespace

TEST(SmoothCage, FlagsOfTheElementAndWithSmartItsNeighbours)
{
    QMesh cage = sphereCage();
    EXPECT_TRUE(SmoothCage().smoothFace(&cage, 0, 0));
    EXPECT_EQ(cage.faceSmooth(0), 0);
    for (auto h : cage.fh_range(QMesh::FaceHandle(0))) {
        EXPECT_EQ(cage.edgeSmooth(h.idx()), 0);
        EXPECT_EQ(cage.vertexSmooth(cage.from_vertex_handle(h).idx()), 0);
    }
    EXPECT_FALSE(SmoothCage().smoothFace(&cage, 0, 0));  // nothing left to change
    EXPECT_EQ(cage.faceSmooth(1), 1);

    // An edge of the bottom, away from the sharp top.
    cage = sphereCage();
    const int e = edgeBetween(cage, 4, 5);
    const int f0 = faceLeftOf(cage, 4, 5);
    const int f1 = faceLeftOf(cage, 5, 4);
    EXPECT_TRUE(SmoothCage().smoothEdge(&cage, e, 0, false));
    EXPECT_EQ(cage.edgeSmooth(2 * e + 1), 0);
    EXPECT_EQ(cage.vertexSmooth(4), 1);
    EXPECT_EQ(cage.faceSmooth(f0), 1);
    EXPECT_TRUE(SmoothCage().smoothEdge(&cage, e, 0, true));
    EXPECT_EQ(cage.vertexSmooth(4), 0);
    EXPECT_EQ(cage.vertexSmooth(5), 0);
    EXPECT_EQ(cage.faceSmooth(f0), 0);
    EXPECT_EQ(cage.faceSmooth(f1), 0);
    EXPECT_EQ(cage.vertexSmooth(6), 1);

    cage = sphereCage();
    EXPECT_TRUE(SmoothCage().smoothVertex(&cage, 6, 0, false));
    EXPECT_EQ(cage.edgeSmooth(2 * edgeBetween(cage, 6, 5)), 1);
    EXPECT_TRUE(SmoothCage().smoothVertex(&cage, 6, 0, true));
    for (auto h : cage.voh_range(VH(6)))
        EXPECT_EQ(cage.edgeSmooth(h.idx()), 0);
    for (auto f : cage.vf_range(VH(6)))
        EXPECT_EQ(cage.faceSmooth(f.idx()), 0);
    EXPECT_FALSE(SmoothCage().smoothVertex(&cage, 6, 0, true));

    // Indices outside the cage.
    EXPECT_FALSE(SmoothCage().smoothFace(&cage, 6, 0));
    EXPECT_FALSE(SmoothCage().smoothEdge(&cage, -1, 0, true));
    EXPECT_FALSE(SmoothCage().smoothVertex(&cage, 8, 0, true));
    EXPECT_FALSE(SmoothCage().smoothVertex(nullptr, 0, 0, true));
}

TEST(DeleteCage, OpensAHoleUnlessACornerWouldJoinTwoHoles)
{
    QMesh cage = sphereCage();
    EXPECT_TRUE(DeleteCage().deleteFace(&cage, 0));
    EXPECT_EQ(cage.n_faces(), 5u);
    EXPECT_EQ(cage.n_vertices(), 8u);
    EXPECT_EQ(boundaryEdges(cage), 4);
    EXPECT_FALSE(DeleteCage().deleteFace(&cage, 5));

    // The top split into a ring: with one ring quad gone, the side face
    // that meets the hole only at a corner stays, the one along the hole
    // goes.
    cage = sphereCage();
    SplitCage().splitFace(&cage, 0, 0.5f);
    const int ringQuad = faceLeftOf(cage, 0, 1);
    ASSERT_GE(ringQuad, 5);
    EXPECT_TRUE(DeleteCage().deleteFace(&cage, ringQuad));
    EXPECT_EQ(cage.n_faces(), 9u);
    const int cornerOnly = faceLeftOf(cage, 2, 1);  // meets the hole at vertex 1
    EXPECT_FALSE(DeleteCage().deleteFace(&cage, cornerOnly));
    EXPECT_EQ(cage.n_faces(), 9u);
    const int alongHole = faceLeftOf(cage, 0, 4);  // has the edge 0-1 on the hole
    ASSERT_GE(alongHole, 0);
    EXPECT_TRUE(DeleteCage().deleteFace(&cage, alongHole));
    EXPECT_EQ(cage.n_faces(), 8u);
}

TEST(MergeCage, EdgeMergeJoinsTwoFacesAndSmartCollapsesTheEnds)
{
    {
        QMesh cage = sphereCage();
        EXPECT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 0, 1), false));
        EXPECT_EQ(cage.n_faces(), 5u);
        EXPECT_EQ(valenceCounts(cage)[6], 1);
        EXPECT_EQ(cage.valence(VH(0)), 2u);
        EXPECT_EQ(cage.valence(VH(1)), 2u);
        // Another edge at an end that has only two edges left is refused.
        EXPECT_FALSE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 1, 2), false));
        EXPECT_EQ(cage.n_faces(), 5u);
    }
    {
        QMesh cage = sphereCage();
        EXPECT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 0, 1), true));
        EXPECT_EQ(cage.n_vertices(), 6u);
        EXPECT_EQ(cage.n_faces(), 5u);
        const std::vector<int> counts = valenceCounts(cage);
        EXPECT_EQ(counts[3], 2);
        EXPECT_EQ(counts[4], 3);
        for (auto v : cage.vertices())
            EXPECT_EQ(cage.valence(v), 3u);
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
    }
    {
        // Two merges leave two faces that meet along two edges: merging
        // one of those is refused.
        QMesh cage = sphereCage();
        ASSERT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 0, 1), false));
        ASSERT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 6, 7), false));
        ASSERT_EQ(cage.n_faces(), 4u);
        EXPECT_FALSE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 2, 3), false));
        EXPECT_EQ(cage.n_faces(), 4u);
    }
    QMesh open = sphereCage();
    DeleteCage().deleteFace(&open, 0);
    const int onHole = edgeBetween(open, 0, 1);
    EXPECT_FALSE(MergeCage().mergeEdge(&open, onHole, true));
    EXPECT_FALSE(MergeCage().mergeEdge(&open, static_cast<int>(open.n_edges()), true));
}

TEST(MergeCage, VertexMergeUndoesACut)
{
    // A cut between two side midpoints of the top, then the cut edge
    // merged: its ends sit in the middle of the old sides.
    auto cutTop = [] {
        QMesh cage = sphereCage();
        SplitCage().freeSplit(&cage,
                              {splitPointOn(cage, 0, 0, false), splitPointOn(cage, 0, 2, false)});
        return cage;
    };
    {
        QMesh cage = cutTop();
        ASSERT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 8, 9), false));
        EXPECT_EQ(cage.n_faces(), 6u);
        EXPECT_EQ(cage.valence(VH(8)), 2u);
        // The middle vertex goes, one straight edge is back.
        EXPECT_TRUE(MergeCage().mergeVertex(&cage, 8, false));
        EXPECT_EQ(cage.n_vertices(), 9u);
        EXPECT_EQ(valenceCounts(cage)[5], 2);
        EXPECT_EQ(valenceCounts(cage)[4], 4);
        EXPECT_FALSE(MergeCage().mergeVertex(&cage, 0, false));  // three edges
    }
    {
        // With smart the edge merge takes both middle vertices at once: the
        // cube again.
        QMesh cage = cutTop();
        ASSERT_TRUE(MergeCage().mergeEdge(&cage, edgeBetween(cage, 8, 9), true));
        EXPECT_EQ(cage.n_vertices(), 8u);
        EXPECT_EQ(faceValences(cage), std::vector<int>(6, 4));
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
    }
    {
        // A vertex without edges is refused, as are indices outside.
        QMesh cage = sphereCage();
        cage.add_vertex(Vec3(2, 0, 0));
        EXPECT_FALSE(MergeCage().mergeVertex(&cage, 8, true));
        EXPECT_FALSE(MergeCage().mergeVertex(&cage, 9, true));
        EXPECT_FALSE(MergeCage().mergeVertex(&cage, -1, true));
        EXPECT_EQ(cage.n_vertices(), 9u);
    }
}

// A smart merge queues the neighbours by their indices from before the
// cage was compacted; once collapses have shrunk the cage, a queued index
// may lie past its last vertex. Such an entry is passed over: every index
// used stays inside the cage and the cage stays sound.
TEST(MergeCage, SmartMergeSkipsQueuedIndicesPastTheShrunkCage)
{
    // A unit cube whose edge 0-1 carries two extra vertices: 0 - 8 - 9 - 1.
    auto cube = [] {
        QMesh cage;
        const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},       {0, 0, 1},
                               {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1 / 3.0, 0, 0}, {2 / 3.0, 0, 0}};
        for (const Vec3& p : points)
            cage.add_vertex(p);
        const std::vector<std::vector<int>> faces
            = {{0, 3, 2, 1, 9, 8}, {0, 8, 9, 1, 5, 4}, {4, 5, 6, 7},
               {3, 7, 6, 2},       {0, 4, 7, 3},       {1, 2, 6, 5}};
        for (const auto& f : faces) {
            std::vector<VH> corners;
            for (int i : f)
                corners.push_back(VH(i));
            EXPECT_TRUE(cage.addFaceChecked(corners).is_valid());
        }
        return cage;
    };
    const struct {
        int vertex;
        unsigned verticesLeft;
    } cases[] = {
        // 8 goes; 9 moves into its slot, so the queued 9 is past the end
        // and the moved vertex stays.
        {8, 9u},
        // 9 is the last: nothing moves, and the queued 8 goes too.
        {9, 8u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertex);
        QMesh cage = cube();
        ASSERT_EQ(cage.n_faces(), 6u);
        EXPECT_TRUE(MergeCage().mergeVertex(&cage, c.vertex, true));
        EXPECT_EQ(cage.n_vertices(), c.verticesLeft);
        EXPECT_EQ(cage.n_faces(), 6u);
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
        for (auto v : cage.vertices())
            EXPECT_GE(cage.valence(v), 2u);
        for (auto f : cage.faces())
            EXPECT_GE(cage.valence(f), 4u);
    }
}
