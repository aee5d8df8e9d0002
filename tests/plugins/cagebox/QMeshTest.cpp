/*
 * Tests QMesh, the cage mesh type: edge values shared by both half-edges of an edge, face adding
 * that refuses bad corners, copies that keep numbering and flags, small geometric helpers, and
 * resetToSize returning every property to its default. It also checks which properties a new mesh
 * carries, that updateNormalsAsOpenMesh matches the library's update_normals exactly, and that a
 * geometry-only mesh takes the same copies and subdivisions as a full one. unevenCage builds the
 * shared input by splitting the sphere cage and then shifting each vertex by an amount that
 * depends on its index.
 */
#include "CageTestSupport.h"
#include "support/NormalBits.h"

#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/SplitCage.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using namespace ZEL;
using VH = QMesh::VertexHandle;

TEST(QMesh, EdgeValuesAreSharedByBothHalvesAndNewElementsStartAtZero)
{
    QMesh mesh;
    const VH a = mesh.add_vertex(Vec3(0, 0, 0));
    const VH b = mesh.add_vertex(Vec3(1, 0, 0));
    const VH c = mesh.add_vertex(Vec3(0, 1, 0));
    mesh.add_face(std::vector<VH> {a, b, c});
    // A new vertex, edge and face all start with zero smooth and assoc values.
    EXPECT_EQ(mesh.vertexSmooth(0), 0);
    EXPECT_EQ(mesh.edgeSmooth(0), 0);
    EXPECT_EQ(mesh.faceAssoc(0), 0);

    // Half-edges 2 and 3 are the two halves of one edge, as are 4 and 5, so setting one half is
    // read back from the other.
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
    // The refused cases leave no partial faces behind.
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
    // Each half-edge is checked on its own, so both halves of edge 5 must come across with the
    // value 0.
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
    // Corner 2 at (0.5,0.5,0.5) has neighbours averaging (1/6,1/6,1/6). This is the average that
    // the sphere's vertex rule builds on.
    EXPECT_VEC_NEAR(cage.neighbourAverage(2), Vec3(1.0 / 6, 1.0 / 6, 1.0 / 6), 1e-12);
    EXPECT_TRUE(cage.hasNeighbour(0, 1));
    // Vertex 6 shares no edge with vertex 0 in this cage.
    EXPECT_FALSE(cage.hasNeighbour(0, 6));
    cage.setVertexPosition(99, Vec3(5, 5, 5));  // no such vertex: ignored
    cage.setVertexPosition(0, Vec3(5, 5, 5));
    EXPECT_EQ(cage.point(VH(0)), Vec3(5, 5, 5));
}

TEST(QMesh, ResetToSizeLeavesEveryPropertyAtItsDefault)
{
    // Fewer, as many and more elements than the mesh held; the large one
    // takes the memory path of a big surface.
    const std::size_t sizes[][3] = {{3, 2, 1}, {8, 12, 6}, {20, 30, 10}, {40000, 100000, 40000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        QMesh mesh;
        CageModeling::SphereCageGenerator().generate(&mesh);
        mesh.update_normals();
        // A cage has no colours, texture coordinates or vertex normals;
        // requested, they are reset like the rest.
        mesh.request_vertex_normals();
        mesh.request_vertex_colors();
        mesh.request_vertex_texcoords2D();
        mesh.request_edge_colors();
        mesh.request_face_colors();
        for (auto v : mesh.vertices()) {
            mesh.set_color(v, Vec4(1, 2, 3, 4));
            mesh.set_texcoord2D(v, Vec2(5, 6));
            mesh.setVertexAssoc(v.idx(), 9);
        }
        for (auto e : mesh.edges())
            mesh.set_color(e, Vec4(1, 1, 1, 1));
        for (auto f : mesh.faces())
            mesh.set_color(f, Vec4(2, 2, 2, 2));
        // A deleted face leaves status bits set, and resetToSize must clear them as well.
        mesh.delete_face(QMesh::FaceHandle(0), false);

        mesh.resetToSize(size[0], size[1], size[2]);

        ASSERT_EQ(mesh.n_vertices(), size[0]);
        ASSERT_EQ(mesh.n_edges(), size[1]);
        ASSERT_EQ(mesh.n_faces(), size[2]);
        for (auto v : mesh.all_vertices()) {
            ASSERT_EQ(mesh.point(v), Vec3());
            ASSERT_EQ(mesh.normal(v), Vec3());
            ASSERT_EQ(mesh.color(v), Vec4());
            ASSERT_EQ(mesh.texcoord2D(v), Vec2());
            ASSERT_EQ(mesh.status(v).bits(), 0u);
            ASSERT_FALSE(mesh.halfedge_handle(v).is_valid());
            // OR-ing the two values checks that both are zero in one assertion.
            ASSERT_EQ(mesh.vertexAssoc(v.idx()) | mesh.vertexSmooth(v.idx()), 0);
        }
        for (auto h : mesh.all_halfedges()) {
            ASSERT_EQ(mesh.status(h).bits(), 0u);
            ASSERT_FALSE(mesh.face_handle(h).is_valid());
            ASSERT_EQ(mesh.edgeAssoc(h.idx()) | mesh.edgeSmooth(h.idx()), 0);
        }
        for (auto e : mesh.all_edges()) {
            ASSERT_EQ(mesh.color(e), Vec4());
            ASSERT_EQ(mesh.status(e).bits(), 0u);
        }
        for (auto f : mesh.all_faces()) {
            ASSERT_EQ(mesh.normal(f), Vec3());
            ASSERT_EQ(mesh.color(f), Vec4());
            ASSERT_EQ(mesh.status(f).bits(), 0u);
            ASSERT_FALSE(mesh.halfedge_handle(f).is_valid());
            ASSERT_EQ(mesh.faceAssoc(f.idx()) | mesh.faceSmooth(f.idx()), 0);
        }
    }
}

TEST(QMesh, KeepsNoColoursTextureCoordinatesOrVertexNormalsAndCopiesKeepWhatTheSourceHas)
{
    QMesh mesh;
    EXPECT_FALSE(mesh.has_vertex_colors());
    EXPECT_FALSE(mesh.has_vertex_texcoords2D());
    EXPECT_FALSE(mesh.has_edge_colors());
    EXPECT_FALSE(mesh.has_face_colors());
    EXPECT_FALSE(mesh.has_vertex_normals());
    EXPECT_TRUE(mesh.has_face_normals());
    EXPECT_TRUE(mesh.has_vertex_status() && mesh.has_edge_status() && mesh.has_face_status());
    CageModeling::SphereCageGenerator().generate(&mesh);
    mesh.setVertexSmooth(2, 7);

    // A copy-constructed mesh keeps the custom smooth value 7 and gains no colours.
    const QMesh plain = mesh;
    EXPECT_FALSE(plain.has_vertex_colors() || plain.has_face_colors());
    EXPECT_EQ(plain.vertexSmooth(2), 7);

    mesh.request_face_colors();
    mesh.set_color(QMesh::FaceHandle(1), Vec4(1, 2, 3, 4));
    QMesh coloured;
    // Copy assignment carries over face colours requested after the source was made, along with
    // their values.
    coloured = mesh;
    ASSERT_TRUE(coloured.has_face_colors());
    EXPECT_EQ(coloured.color(QMesh::FaceHandle(1)), Vec4(1, 2, 3, 4));
}

namespace {

// The sphere cage split and bent into faces of three to eight corners at
// uneven positions.
QMesh unevenCage()
{
    QMesh cage;
    CageModeling::SphereCageGenerator().generate(&cage);
    CageModeling::SplitCage().splitFace(&cage, 0, 0.3f);
    CageModeling::SplitCage().splitEdge(&cage, 3, 0.7f);
    CageModeling::SplitCage().splitVertex(&cage, 5, 0.4f);
    for (auto v : cage.vertices())
        cage.set_point(v, cage.point(v) + Vec3(0.01 * v.idx(), -0.003 * v.idx() * v.idx(), 0.1));
    return cage;
}

}  // namespace

TEST(QMesh, NormalUpdateIsOpenMeshsBitForBit)
{
    struct Case {
        const char* name;
        std::function<void(QMesh&)> shape;
    };
    const Case cases[] = {
        {"closed cage of mixed faces", [](QMesh&) {}},
        {"open: a face gone",
         [](QMesh& m) {
             m.delete_face(QMesh::FaceHandle(2), false);
             m.garbage_collection();
         }},
        {"a face deleted, not collected",
         [](QMesh& m) { m.delete_face(QMesh::FaceHandle(1), false); }},
        {"a hidden face", [](QMesh& m) { m.status(QMesh::FaceHandle(4)).set_hidden(true); }},
        {"a lone vertex and a flat triangle",
         [](QMesh& m) {
             m.add_vertex(Vec3(7, 7, 7));
             const VH a = m.add_vertex(Vec3(0, 0, 9));
             const VH b = m.add_vertex(Vec3(1, 1, 9));
             const VH c = m.add_vertex(Vec3(2, 2, 9));
             m.add_face(std::vector<VH> {a, b, c});
         }},
    };
    for (const Case& c : cases) {
        for (const bool vertexNormals : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(vertexNormals);
            QMesh ours = unevenCage();
            if (vertexNormals)
                ours.request_vertex_normals();
            // The shape change comes after vertex normals are requested, so those normals exist
            // for every variant.
            c.shape(ours);
            // Stale normals in both, so that every element must be written.
            for (auto f : ours.all_faces())
                ours.set_normal(f, Vec3(3, 3, 3));
            if (vertexNormals)
                for (auto v : ours.all_vertices())
                    ours.set_normal(v, Vec3(3, 3, 3));
            // reference is copied after the stale normals are set, so both meshes start from the
            // same state.
            QMesh reference = ours;
            ours.updateNormalsAsOpenMesh();
            reference.update_normals();
            // updateNormalsAsOpenMesh must neither add nor drop vertex normals.
            ASSERT_EQ(ours.has_vertex_normals(), vertexNormals);
            // Equality of the NormalBits results is the exact, bit-for-bit comparison; no
            // tolerance is allowed.
            EXPECT_EQ(NormalBits::of(ours), NormalBits::of(reference));
        }
    }
}

TEST(QMesh, AGeometryOnlyMeshTakesTheSameCopiesAndSubdivisions)
{
    const QMesh cage = unevenCage();
    for (const int levels : {0, 2}) {
        SCOPED_TRACE(levels);
        QMesh full;
        CageModeling::Subdivision().subdivideInto(cage, full, levels);
        QMesh lean;
        // keepGeometryOnly drops status and face normals, as the check below shows. Even so,
        // links, positions and smooth flags must match the full mesh at 0 and 2 levels.
        lean.keepGeometryOnly();
        CageModeling::Subdivision().subdivideInto(cage, lean, levels);
        EXPECT_FALSE(lean.has_vertex_status() || lean.has_halfedge_status()
                     || lean.has_edge_status() || lean.has_face_status()
                     || lean.has_face_normals());
        ASSERT_EQ(lean.n_vertices(), full.n_vertices());
        ASSERT_EQ(lean.n_edges(), full.n_edges());
        ASSERT_EQ(lean.n_faces(), full.n_faces());
        for (auto v : full.all_vertices()) {
            ASSERT_EQ(lean.point(v), full.point(v));
            ASSERT_EQ(lean.halfedge_handle(v), full.halfedge_handle(v));
            ASSERT_EQ(lean.vertexSmooth(v.idx()), full.vertexSmooth(v.idx()));
        }
        for (auto h : full.all_halfedges()) {
            ASSERT_EQ(lean.to_vertex_handle(h), full.to_vertex_handle(h));
            ASSERT_EQ(lean.next_halfedge_handle(h), full.next_halfedge_handle(h));
            ASSERT_EQ(lean.face_handle(h), full.face_handle(h));
            ASSERT_EQ(lean.edgeSmooth(h.idx()), full.edgeSmooth(h.idx()));
        }
        for (auto f : full.all_faces())
            ASSERT_EQ(lean.faceSmooth(f.idx()), full.faceSmooth(f.idx()));
    }
}
