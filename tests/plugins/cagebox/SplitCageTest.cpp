#include "CageTestSupport.h"

#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/SplitCage.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

using VH = QMesh::VertexHandle;

// The unit cube cage: box (pinned, sharp) or sphere (all smooth).
QMesh cubeCage(bool box)
{
    QMesh cage;
    if (box)
        BoxCageGenerator().generate(&cage);
    else
        SphereCageGenerator().generate(&cage);
    return cage;
}

}  // namespace

TEST(SplitCage, FaceSplitInsetsTheFaceAtTheRatio)
{
    for (bool box : {true, false}) {
        SCOPED_TRACE(box ? "box" : "sphere");
        QMesh cage = cubeCage(box);
        const CageLoop top = faceLoop(cage, 0);
        const Vec3 centre = cage.faceCentroid(0);
        const int inner = SplitCage().splitFace(&cage, 0, 0.5f);
        EXPECT_EQ(inner, 9);
        EXPECT_EQ(cage.n_faces(), 10u);
        EXPECT_EQ(cage.n_vertices(), 12u);
        EXPECT_EQ(valenceCounts(cage)[4], 10);
        // The inner corners (added in the loop order of the old face) lie
        // halfway to the centroid.
        ASSERT_EQ(cage.valence(QMesh::FaceHandle(inner)), 4u);
        std::vector<VH> middle;
        for (int k = 0; k < 4; ++k)
            middle.push_back(VH(8 + k));
        for (int k = 0; k < 4; ++k) {
            const Vec3 corner = cage.point(middle[k]);
            const Vec3 expected = centre + (cage.point(top.corners[k]) - centre) * 0.5;
            EXPECT_VEC_NEAR(corner, expected, 1e-12);
            // Radial edges: sharp on the pinned box, smooth on the sphere.
            const int radial = edgeBetween(cage, top.corners[k].idx(), middle[k].idx());
            ASSERT_GE(radial, 0);
            EXPECT_EQ(cage.edgeSmooth(2 * radial), box ? 0 : 1);
            EXPECT_EQ(cage.vertexSmooth(middle[k].idx()), box ? 0 : 1);
        }
        // The last face of the cube took the split face's slot.
        EXPECT_EQ(faceValences(cage)[0], 4);
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));

        // Re-placing the split: from 0.5 to 0.25, and back.
        SplitCage().resizeFaceSplit(&cage, inner, 0.5f, 0.25f);
        for (int k = 0; k < 4; ++k)
            EXPECT_VEC_NEAR(cage.point(middle[k]),
                            centre + (cage.point(top.corners[k]) - centre) * 0.25, 1e-12);
        SplitCage().resizeFaceSplit(&cage, inner, 0.0f, 0.5f);  // no source ratio: nothing
        EXPECT_VEC_NEAR(cage.faceCentroid(inner), centre, 1e-12);
    }
}

TEST(SplitCage, FaceSplitRatiosAndIndicesOutsideTheCage)
{
    const struct {
        float ratio;
        double halfWidth;  // of the inner face of the top
    } cases[] = {{1.0f, 0.5}, {0.0f, 0.0}, {0.1f, 0.05}};
    for (const auto& c : cases) {
        QMesh cage = cubeCage(false);
        const int inner = SplitCage().splitFace(&cage, 0, c.ratio);
        ASSERT_EQ(inner, 9);
        const MeshBox box = [&] {
            QMesh face;
            for (auto v : cage.fv_range(QMesh::FaceHandle(inner)))
                face.add_vertex(cage.point(v));
            return boxOf(face);
        }();
        EXPECT_NEAR(box.upper[0], c.halfWidth, 1e-7) << c.ratio;
        EXPECT_NEAR(box.lower[1], -c.halfWidth, 1e-7) << c.ratio;
    }
    QMesh cage = cubeCage(false);
    EXPECT_EQ(SplitCage().splitFace(&cage, 6, 0.5f), -1);
    EXPECT_EQ(SplitCage().splitFace(&cage, -1, 0.5f), -1);
    EXPECT_EQ(SplitCage().splitEdge(&cage, 12, 0.5f), -1);
    EXPECT_EQ(SplitCage().splitEdge(nullptr, 0, 0.5f), -1);
    SplitCage().splitVertex(&cage, 8, 0.5f);
    EXPECT_EQ(cage.n_faces(), 6u);
    EXPECT_EQ(cage.n_vertices(), 8u);
}

TEST(SplitCage, EdgeSplitKeepsTheEdgeAndMakesTheEndFacesHexagons)
{
    QMesh cage = cubeCage(true);
    const int e = edgeBetween(cage, 0, 1);
    const int result = SplitCage().splitEdge(&cage, e, 0.25f);
    EXPECT_EQ(result, e);
    EXPECT_EQ(edgeBetween(cage, 0, 1), e);
    EXPECT_EQ(cage.n_vertices(), 12u);
    EXPECT_EQ(cage.n_faces(), 8u);
    const std::vector<int> counts = valenceCounts(cage);
    EXPECT_EQ(counts[4], 6);
    EXPECT_EQ(counts[6], 2);
    for (auto f : cage.faces()) {
        if (cage.valence(f) != 6)
            continue;
        // Each hexagon is an end face: it holds one of the edge's ends.
        bool holds = false;
        for (auto v : cage.fv_range(f))
            holds = holds || v.idx() == 0 || v.idx() == 1;
        EXPECT_TRUE(holds);
    }
    for (auto e2 : cage.edges())
        EXPECT_FALSE(cage.is_boundary(e2));
    // The cut lines run at a quarter from the edge: new vertices at
    // |y| = 0.25 on the top and z = 0.25 on the front.
    int atQuarter = 0;
    for (int v = 8; v < 12; ++v) {
        const Vec3 p = cage.point(VH(v));
        atQuarter += std::fabs(p[1] + 0.25) < 1e-7 || std::fabs(p[2] - 0.25) < 1e-7;
    }
    EXPECT_EQ(atQuarter, 4);

    // Re-placing both cuts at a half.
    SplitCage().resizeEdgeSplit(&cage, e, 0.25f, 0.5f);
    int atHalf = 0;
    for (int v = 8; v < 12; ++v) {
        const Vec3 p = cage.point(VH(v));
        atHalf += std::fabs(p[1]) < 1e-7 || std::fabs(p[2]) < 1e-7;
    }
    EXPECT_EQ(atHalf, 4);
}

TEST(SplitCage, AnEdgeOnAHoleIsCutOnItsOneFace)
{
    QMesh cage = cubeCage(false);
    const int hole = faceLeftOf(cage, 0, 1);
    cage.delete_face(QMesh::FaceHandle(hole), false);
    cage.garbage_collection(true, true, true);
    const int e = edgeBetween(cage, 0, 1);
    ASSERT_GE(e, 0);
    const int result = SplitCage().splitEdge(&cage, e, 0.5f);
    EXPECT_EQ(result, edgeBetween(cage, 0, 1));
    EXPECT_GE(result, 0);
    EXPECT_EQ(cage.n_faces(), 6u);
    EXPECT_EQ(cage.n_vertices(), 10u);
    const std::vector<int> counts = valenceCounts(cage);
    EXPECT_EQ(counts[5], 2);
    EXPECT_EQ(counts[4], 4);
    int open = 0;
    for (auto edge : cage.edges())
        open += cage.is_boundary(edge);
    EXPECT_EQ(open, 4);  // the rim of the hole as it was
}

TEST(SplitCage, FreeSplitCutsBetweenTwoBoundaryPoints)
{
    {
        QMesh cage = cubeCage(false);
        const int last = SplitCage().freeSplit(
            &cage, {splitPointOn(cage, 0, 0, false), splitPointOn(cage, 0, 2, false)});
        EXPECT_EQ(cage.n_faces(), 7u);
        EXPECT_EQ(cage.n_vertices(), 10u);
        const std::vector<int> counts = valenceCounts(cage);
        EXPECT_EQ(counts[4], 5);
        EXPECT_EQ(counts[5], 2);
        EXPECT_EQ(last, 6);
        // The cut is a sharp edge between the two new vertices.
        const int cut = edgeBetween(cage, 8, 9);
        ASSERT_GE(cut, 0);
        EXPECT_EQ(cage.edgeSmooth(2 * cut), 0);
        EXPECT_EQ(cage.vertexSmooth(8), 1);
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
    }
    {
        // Corner to opposite corner: two triangles, no neighbour rebuilt.
        QMesh cage = cubeCage(false);
        SplitCage().freeSplit(&cage,
                              {splitPointOn(cage, 0, 0, true), splitPointOn(cage, 0, 2, true)});
        EXPECT_EQ(cage.n_faces(), 7u);
        EXPECT_EQ(valenceCounts(cage)[3], 2);
    }
    // Points that cut nothing: the same position, neighbouring corners, a
    // corner and a point on one of its sides.
    const struct {
        int k0;
        bool vertex0;
        int k1;
        bool vertex1;
    } none[] = {{0, true, 1, true}, {0, false, 1, true}, {0, true, 3, false}, {1, false, 1, false}};
    for (const auto& c : none) {
        QMesh cage = cubeCage(false);
        const int result = SplitCage().freeSplit(&cage, {splitPointOn(cage, 0, c.k0, c.vertex0),
                                                         splitPointOn(cage, 0, c.k1, c.vertex1)});
        EXPECT_EQ(result, 0);
        EXPECT_EQ(cage.n_faces(), 6u);
        EXPECT_EQ(cage.n_vertices(), 8u);
    }
    QMesh cage = cubeCage(false);
    EXPECT_EQ(SplitCage().freeSplit(&cage, {splitPointOn(cage, 0, 0, false)}), -1);
}

TEST(SplitCage, VertexSplitCutsTheCornerOff)
{
    for (bool box : {true, false}) {
        QMesh cage = cubeCage(box);
        SplitCage().splitVertex(&cage, 2, 0.5f);
        EXPECT_EQ(cage.n_faces(), 9u);
        EXPECT_EQ(cage.n_vertices(), 11u);
        const std::vector<int> counts = valenceCounts(cage);
        EXPECT_EQ(counts[3], 3);
        EXPECT_EQ(counts[5], 3);
        EXPECT_EQ(counts[4], 3);
        for (auto f : cage.faces()) {
            if (cage.valence(f) != 3)
                continue;
            bool holdsCorner = false;
            for (auto v : cage.fv_range(f))
                holdsCorner = holdsCorner || v.idx() == 2;
            EXPECT_TRUE(holdsCorner);
        }
        // The edges between the cut points take the corner's flag; each cut
        // point lies halfway along its edge.
        for (int a = 8; a < 11; ++a) {
            EXPECT_NEAR((cage.point(VH(a)) - cage.point(VH(2))).length(), 0.5, 1e-12);
            for (int b = a + 1; b < 11; ++b) {
                const int e = edgeBetween(cage, a, b);
                ASSERT_GE(e, 0);
                EXPECT_EQ(cage.edgeSmooth(2 * e), box ? 0 : 1);
            }
        }
        for (auto e : cage.edges())
            EXPECT_FALSE(cage.is_boundary(e));
    }
}

// An edge cut makes a strip on each face of the edge, whose two sides are
// pieces of that face's side edges: each piece keeps the flag of the side
// edge it comes from, a crease beside a smooth edge staying a crease, both
// where faces beyond the side edges take the cut too and where holes lie
// beyond them (the strip alone then holds the pieces).
TEST(SplitCage, EdgeSplitPiecesKeepTheFlagOfTheirSideEdge)
{
    struct Case {
        const char* what;
        bool holesBeyond;
        int flagAt0;  // of the side edges through the edge's end 0
        int flagAt1;
    };
    const Case cases[] = {
        {"crease at end 0", false, 0, 1},
        {"crease at end 1", false, 1, 0},
        {"crease at end 0, holes beyond", true, 0, 1},
        {"crease at end 1, holes beyond", true, 1, 0},
    };
    using HH = QMesh::HalfedgeHandle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMesh cage = cubeCage(true);
        if (c.holesBeyond) {
            // The cube's faces at 0 and at 1 other than the edge's two.
            std::vector<QMesh::FaceHandle> beyond;
            for (int end : {0, 1})
                for (auto f : cage.vf_range(VH(end)))
                    if (f.idx() != faceLeftOf(cage, 0, 1) && f.idx() != faceLeftOf(cage, 1, 0))
                        beyond.push_back(f);
            ASSERT_EQ(beyond.size(), 2u);
            for (auto f : beyond)
                cage.delete_face(f, false);
            cage.garbage_collection(true, true, true);
        }
        // The side edges of the edge's faces, as (end of the edge, far
        // corner), each with the flag of its end.
        struct Side {
            int end;
            int far;
            int flag;
        };
        std::vector<Side> sides;
        for (const HH h : {cage.find_halfedge(VH(0), VH(1)), cage.find_halfedge(VH(1), VH(0))}) {
            ASSERT_TRUE(cage.face_handle(h).is_valid());
            const HH before = cage.prev_halfedge_handle(h);
            const HH after = cage.next_halfedge_handle(h);
            for (const auto& [side, end, far] :
                 {std::tuple(before, cage.to_vertex_handle(before), cage.from_vertex_handle(before)),
                  std::tuple(after, cage.from_vertex_handle(after), cage.to_vertex_handle(after))}) {
                const int flag = end.idx() == 0 ? c.flagAt0 : c.flagAt1;
                cage.setEdgeSmooth(side.idx(), flag);
                sides.push_back({end.idx(), far.idx(), flag});
            }
        }
        const float ratio = 0.25f;
        ASSERT_GE(SplitCage().splitEdge(&cage, edgeBetween(cage, 0, 1), ratio), 0);
        for (const Side& side : sides) {
            SCOPED_TRACE(std::to_string(side.end) + "-" + std::to_string(side.far));
            const Vec3 at = cage.point(VH(side.end))
                            + (cage.point(VH(side.far)) - cage.point(VH(side.end))) * ratio;
            int cut = -1;
            for (auto v : cage.vertices())
                if ((cage.point(v) - at).length() < 1e-9)
                    cut = v.idx();
            ASSERT_GE(cut, 8);
            const int near = edgeBetween(cage, side.end, cut);
            const int far = edgeBetween(cage, cut, side.far);
            ASSERT_GE(near, 0);
            ASSERT_GE(far, 0);
            EXPECT_EQ(cage.edgeSmooth(2 * near), side.flag);
            EXPECT_EQ(cage.edgeSmooth(2 * far), side.flag);
        }
    }
}
