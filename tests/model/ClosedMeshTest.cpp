/*
 * Tests ClosedMesh::build, which takes points and a flat list of triangle corner indices, three
 * per face, and returns an OMesh or an empty pointer. A tetrahedron must keep its vertex and face
 * order, have consistent halfedge links and no boundary, and carry normals and status but no
 * colours or texture coordinates until they are requested. A table of broken inputs must all be
 * refused.
 */
#include "app/model/ClosedMesh.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEL;

namespace {

// A tetrahedron, its faces counter-clockwise seen from outside.
const std::vector<Vec3> kTetraPoints = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
// Face 0, (0,2,1), lies in z = 0 and turns clockwise seen from +z, so its normal is -z, as checked
// below.
const std::vector<int> kTetra = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};

}  // namespace

TEST(ClosedMesh, BuildsAClosedSurfaceWithTheGivenFacesAndConsistentLinks)
{
    const auto mesh = ClosedMesh::build(kTetraPoints, kTetra);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->n_vertices(), 4u);
    ASSERT_EQ(mesh->n_edges(), 6u);
    ASSERT_EQ(mesh->n_faces(), 4u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(mesh->point(OMesh::VertexHandle(v)), kTetraPoints[static_cast<size_t>(v)]);
    for (int f = 0; f < 4; ++f) {
        // Corners come back in the order given, not rotated.
        const Vec<3, int> c = mesh->faceVertexIndices(f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c[k], kTetra[static_cast<size_t>(3 * f + k)]) << f;
    }
    for (auto h : mesh->halfedges()) {
        EXPECT_FALSE(mesh->is_boundary(h));
        // Next/prev are inverses, an opposite halfedge runs the other way, and next stays in the
        // same face.
        EXPECT_EQ(mesh->prev_halfedge_handle(mesh->next_halfedge_handle(h)), h);
        EXPECT_EQ(mesh->to_vertex_handle(mesh->opposite_halfedge_handle(h)),
                  mesh->from_vertex_handle(h));
        EXPECT_EQ(mesh->face_handle(mesh->next_halfedge_handle(h)), mesh->face_handle(h));
    }
    for (auto v : mesh->vertices()) {
        EXPECT_EQ(mesh->from_vertex_handle(mesh->halfedge_handle(v)), v);
        // On a tetrahedron every vertex touches three edges.
        EXPECT_EQ(mesh->valence(v), 3u);
    }
    // Normals and status are there; colours and texture coordinates only
    // once the caller asks for them, then sized to the mesh.
    EXPECT_TRUE(mesh->has_face_normals() && mesh->has_vertex_normals());
    EXPECT_TRUE(mesh->has_vertex_status() && mesh->has_edge_status() && mesh->has_face_status());
    EXPECT_FALSE(mesh->has_vertex_colors() || mesh->has_edge_colors() || mesh->has_face_colors());
    EXPECT_FALSE(mesh->has_vertex_texcoords2D());
    mesh->update_normals();
    EXPECT_NEAR(mesh->normal(OMesh::FaceHandle(0))[2], -1.0, 1e-12);
    mesh->request_face_colors();
    mesh->request_vertex_texcoords2D();
    mesh->set_color(OMesh::FaceHandle(3), Vec4(1, 0, 0, 1));
    mesh->set_texcoord2D(OMesh::VertexHandle(3), Vec2(0.5, 0.5));
    EXPECT_EQ(mesh->color(OMesh::FaceHandle(3)), Vec4(1, 0, 0, 1));
    // A face never coloured reads as a zero Vec4.
    EXPECT_EQ(mesh->color(OMesh::FaceHandle(0)), Vec4());
}

TEST(ClosedMesh, RefusesWhatIsNotAClosedManifoldSurface)
{
    // Two tetrahedra touching at one corner (point 3 of the first, point 3
    // of the second being the same index).
    std::vector<Vec3> pinchedPoints = kTetraPoints;
    pinchedPoints.insert(pinchedPoints.end(), {Vec3(1, 1, 2), Vec3(0, 1, 2), Vec3(0, 0, 2)});
    std::vector<int> pinched = kTetra;
    // Second tetrahedron: corners 3, 4, 5, 6.
    pinched.insert(pinched.end(), {3, 5, 4, 3, 4, 6, 4, 5, 6, 3, 6, 5});
    std::vector<int> flipped = kTetra;
    // Swapping two corners reverses face 0, so its edges run the same way as its neighbours'
    // edges.
    std::swap(flipped[1], flipped[2]);
    std::vector<Vec3> extraPoint = kTetraPoints;
    extraPoint.push_back(Vec3(5, 5, 5));
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        std::vector<int> corners;
    };
    const Case cases[] = {
        {"no triangles", kTetraPoints, {}},
        {"open: a face missing", kTetraPoints, std::vector<int>(kTetra.begin(), kTetra.end() - 3)},
        {"a face turned the other way", kTetraPoints, flipped},
        {"a face twice", kTetraPoints,
         [] {
             std::vector<int> c = kTetra;
             c.insert(c.end(), kTetra.begin(), kTetra.begin() + 3);
             // Besides the exact duplicate, (0,1,2) is face 0 reversed.
             c.insert(c.end(), {0, 1, 2});
             return c;
         }()},
        {"a corner repeated", kTetraPoints, {0, 0, 1, 0, 1, 0}},
        {"a corner out of range", kTetraPoints, {0, 2, 1, 0, 1, 4, 1, 2, 4, 0, 4, 2}},
        {"a negative corner", kTetraPoints, {0, 2, 1, 0, 1, -1, 1, 2, -1, 0, -1, 2}},
        {"an unused point", extraPoint, kTetra},
        {"two fans meeting at a vertex", pinchedPoints, pinched},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ClosedMesh::build(c.points, c.corners)) << c.name;
}
