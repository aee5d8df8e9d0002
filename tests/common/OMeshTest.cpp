/*
 * Tests the mesh type: the properties a new mesh has, fitting a mesh to a size, the winding of
 * face indices, and normals returned as the project's own vector type. boxMesh gives eight
 * vertices at a box's corners and no faces, enough for fitToSize, which reads only vertex
 * positions.
 */
#include "common/OMesh.h"

#include <gtest/gtest.h>

using namespace ZEL;

namespace {

OMesh boxMesh(const Vec3& lo, const Vec3& hi)
{
    OMesh m;
    // Bit 0 of i picks x, bit 1 y and bit 2 z from hi rather than lo, so vertex 0 is lo and vertex
    // 7 is hi.
    for (int i = 0; i < 8; ++i)
        m.add_vertex(Vec3((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(),
                          (i & 4) ? hi.z() : lo.z()));
    return m;
}

}  // namespace

TEST(OMesh, NewMeshHasTheStandardProperties)
{
    OMesh m;
    EXPECT_EQ(m.n_vertices(), 0u);
    EXPECT_EQ(m.n_faces(), 0u);
    EXPECT_TRUE(m.has_vertex_normals());
    EXPECT_TRUE(m.has_vertex_colors());
    EXPECT_TRUE(m.has_vertex_texcoords2D());
    EXPECT_TRUE(m.has_vertex_status());
    EXPECT_TRUE(m.has_halfedge_status());
    EXPECT_TRUE(m.has_edge_status());
    EXPECT_TRUE(m.has_edge_colors());
    EXPECT_TRUE(m.has_face_normals());
    EXPECT_TRUE(m.has_face_colors());
    EXPECT_TRUE(m.has_face_status());
    EXPECT_FALSE(m.has_halfedge_normals());
    EXPECT_FALSE(m.has_halfedge_texcoords2D());
}

TEST(OMesh, FitToSizeCentresAndScalesTheLargestExtent)
{
    OMesh m = boxMesh(Vec3(0, 0, 0), Vec3(10, 4, 2));
    // The largest extent, 10 along x, is scaled to 20, a factor of 2, and the centre (5,2,1) moves
    // to the origin: y 0..4 becomes -4..4 and z 0..2 becomes -2..2.
    m.fitToSize(20);
    Vec3 lo = m.vertexPoint(0), hi = lo;
    for (int i = 1; i < 8; ++i) {
        lo.minimize(m.vertexPoint(i));
        hi.maximize(m.vertexPoint(i));
    }
    EXPECT_EQ(lo, Vec3(-10, -4, -2));
    EXPECT_EQ(hi, Vec3(10, 4, 2));
}

TEST(OMesh, FitToSizeLeavesDegenerateMeshesAlone)
{
    OMesh empty;
    empty.fitToSize(20);
    EXPECT_EQ(empty.n_vertices(), 0u);

    // Two equal vertices have no extent to scale, so fitToSize must leave them where they are.
    OMesh point;
    point.add_vertex(Vec3(1, 2, 3));
    point.add_vertex(Vec3(1, 2, 3));
    point.fitToSize(20);
    EXPECT_EQ(point.vertexPoint(1), Vec3(1, 2, 3));
}

TEST(OMesh, FaceVertexIndicesKeepTheWinding)
{
    OMesh m;
    for (int i = 0; i < 10; ++i)
        m.add_vertex(Vec3(i, i * i, 0));
    m.add_face(OMesh::VertexHandle(4), OMesh::VertexHandle(7), OMesh::VertexHandle(9));
    const Vec<3, int> f = m.faceVertexIndices(0);
    // The same cyclic order, whichever corner comes first.
    int k = 0;
    while (f[k] != 4)
        ++k;
    EXPECT_EQ(f[(k + 1) % 3], 7);
    EXPECT_EQ(f[(k + 2) % 3], 9);
}

TEST(OMesh, NormalsUseOurVectorType)
{
    OMesh m;
    auto a = m.add_vertex(Vec3(0, 0, 0));
    auto b = m.add_vertex(Vec3(1, 0, 0));
    auto c = m.add_vertex(Vec3(0, 1, 0));
    m.add_face(a, b, c);
    m.update_normals();
    EXPECT_NEAR(m.normal(OMesh::FaceHandle(0)).z(), 1.0, 1e-12);
    EXPECT_NEAR(m.normal(a).z(), 1.0, 1e-12);
}
