#include "CageTestSupport.h"

#include "plugins/cagebox/core/SphereCageGenerator.h"

#include <gtest/gtest.h>

using namespace ZEL;
using VH = QMesh::VertexHandle;

TEST(QMesh, EdgeValuesAreSharedByBothHalvesAndNewElementsStartAtZero)
{
    QMesh mesh;
    const VH a = mesh.add_vertex(Vec3(0, 0, 0));
    const VH b = mesh.add_vertex(Vec3(1, 0, 0));
    const VH c = mesh.add_vertex(Vec3(0, 1, 0));
    mesh.add_face(std::vector<VH> {a, b, c});
    EXPECT_EQ(mesh.vertexSmooth(0), 0);
    EXPECT_EQ(mesh.edgeSmooth(0), 0);
    EXPECT_EQ(mesh.faceAssoc(0), 0);

    mesh.setEdgeSmooth(3, 1);
    EXPECT_EQ(mesh.edgeSmooth(2), 1);
    mesh.setEdgeAssoc(4, 7);
    EXPECT_EQ(mesh.edgeAssoc(5), 7);
}

TEST(QMesh, CheckedAddFaceRefusesShortRepeatedAndInvalidCorners)
{
    QMesh mesh;
    for (int i = 0; i < 4; ++i)
        mesh.add_vertex(Vec3(i % 2, i / 2, 0));
    const struct {
        std::vector<int> corners;
        bool added;
    } cases[] = {
        {{0, 1}, false},     {{0, 1, 1}, false},   {{0, 1, 9}, false},
        {{0, -1, 2}, false}, {{0, 1, 3, 2}, true},
    };
    for (const auto& c : cases) {
        std::vector<VH> vs;
        for (int i : c.corners)
            vs.push_back(VH(i));
        EXPECT_EQ(mesh.addFaceChecked(vs).is_valid(), c.added) << c.corners.size();
    }
    EXPECT_EQ(mesh.n_faces(), 1u);
}

TEST(QMesh, CopyKeepsNumberingPositionsAndFlags)
{
    QMesh cage;
    CageModeling::SphereCageGenerator().generate(&cage);
    cage.setVertexSmooth(3, 0);
    cage.setEdgeSmooth(5, 0);
    cage.setFaceSmooth(2, 0);

    cage.copy_mesh(cage);  // onto itself: nothing happens
    EXPECT_EQ(cage.n_faces(), 6u);

    QMesh copy;
    copy.copy_mesh(cage);
    ASSERT_EQ(copy.n_vertices(), cage.n_vertices());
    ASSERT_EQ(copy.n_faces(), cage.n_faces());
    ASSERT_EQ(copy.n_edges(), cage.n_edges());
    for (auto v : cage.vertices()) {
        EXPECT_EQ(copy.point(v), cage.point(v));
        EXPECT_EQ(copy.vertexSmooth(v.idx()), cage.vertexSmooth(v.idx()));
    }
    for (auto f : cage.faces()) {
        EXPECT_EQ(copy.faceSmooth(f.idx()), cage.faceSmooth(f.idx()));
        EXPECT_EQ(copy.faceVertexIndices(f.idx()), cage.faceVertexIndices(f.idx()));
    }
    for (auto h : cage.halfedges())
        EXPECT_EQ(copy.edgeSmooth(h.idx()), cage.edgeSmooth(h.idx())) << h.idx();
}

TEST(QMesh, CentroidMidpointAndNeighbours)
{
    QMesh cage;
    CageModeling::SphereCageGenerator().generate(&cage);
    EXPECT_VEC_NEAR(cage.faceCentroid(0), Vec3(0, 0, 0.5), 1e-12);
    EXPECT_VEC_NEAR(cage.edgeMidpoint(0) * 2.0,
                    cage.point(cage.from_vertex_handle(QMesh::HalfedgeHandle(0)))
                        + cage.point(cage.to_vertex_handle(QMesh::HalfedgeHandle(0))),
                    1e-12);
    EXPECT_VEC_NEAR(cage.neighbourAverage(2), Vec3(1.0 / 6, 1.0 / 6, 1.0 / 6), 1e-12);
    EXPECT_TRUE(cage.hasNeighbour(0, 1));
    EXPECT_FALSE(cage.hasNeighbour(0, 6));
    cage.setVertexPosition(99, Vec3(5, 5, 5));  // no such vertex: ignored
    cage.setVertexPosition(0, Vec3(5, 5, 5));
    EXPECT_EQ(cage.point(VH(0)), Vec3(5, 5, 5));
}
