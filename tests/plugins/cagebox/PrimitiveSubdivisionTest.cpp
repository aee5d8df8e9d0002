/*
 * Tests the three primitive cage generators and the Subdivision of cages. Every primitive yields
 * the same unit-cube cage, but subdivision treats each differently: the box splits its faces flat,
 * the sphere moves its corners by the vertex rule, and the cylinder keeps its creased rims in
 * plane. Further tests cover pinned vertices, open boundaries, a faceless edge that abandons a
 * level, subdivideInto agreeing with in-place subdivision whatever the target held, and a corner
 * whose quads cannot be linked, which must leave the mesh unchanged. primitives pairs each name
 * with a factory, and generated builds a fresh mesh from one.
 */
#include "CageTestSupport.h"

#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/CylinderCageGenerator.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

struct Primitive {
    const char* name;
    // A plain function pointer. The capture-free lambdas in primitives convert to it, and each
    // call makes a new generator.
    std::unique_ptr<InitCageGenerator> (*make)();
};

const Primitive primitives[] = {
    {"box", [] { return std::unique_ptr<InitCageGenerator>(new BoxCageGenerator); }},
    {"sphere", [] { return std::unique_ptr<InitCageGenerator>(new SphereCageGenerator); }},
    {"cylinder", [] { return std::unique_ptr<InitCageGenerator>(new CylinderCageGenerator); }},
};

QMesh generated(const Primitive& p)
{
    QMesh mesh;
    // The generator is a temporary owned by the unique_ptr and is destroyed at the end of the
    // statement. Only the filled mesh is returned.
    p.make()->generate(&mesh);
    return mesh;
}

}  // namespace

TEST(CagePrimitives, EveryPrimitiveIsTheUnitCubeCageWithDefinedFlags)
{
    for (const Primitive& p : primitives) {
        SCOPED_TRACE(p.name);
        QMesh mesh;
        // Generating over an existing cage replaces it.
        for (int i = 0; i < 3; ++i)
            mesh.add_vertex(Vec3(9, 9, 9));
        // Three stray vertices were added first, so the counts of 8 and 6 show that generate
        // clears the mesh rather than appending to it.
        p.make()->generate(&mesh);
        ASSERT_EQ(mesh.n_vertices(), 8u);
        ASSERT_EQ(mesh.n_faces(), 6u);
        EXPECT_EQ(faceValences(mesh), std::vector<int>(6, 4));
        const MeshBox box = boxOf(mesh);
        EXPECT_EQ(box.lower, Vec3(-0.5, -0.5, -0.5));
        EXPECT_EQ(box.upper, Vec3(0.5, 0.5, 0.5));
        // Face 0 is the top, with an outward normal.
        EXPECT_VEC_NEAR(mesh.normal(QMesh::FaceHandle(0)), Vec3(0, 0, 1), 1e-12);
        EXPECT_VEC_NEAR(mesh.normal(QMesh::FaceHandle(3)), Vec3(1, 0, 0), 1e-12);
        // Face 1's first three corners, in order.
        EXPECT_EQ(mesh.faceVertexIndices(1), Vec3i(7, 6, 5));
        for (auto v : mesh.vertices()) {
            // Smooth values are set (not -1) on every vertex, half-edge and face, while every
            // assoc value is -1.
            EXPECT_NE(mesh.vertexSmooth(v.idx()), -1);
            EXPECT_EQ(mesh.vertexAssoc(v.idx()), -1);
        }
        for (auto h : mesh.halfedges()) {
            EXPECT_NE(mesh.edgeSmooth(h.idx()), -1);
            EXPECT_EQ(mesh.edgeAssoc(h.idx()), -1);
        }
        for (auto f : mesh.faces()) {
            EXPECT_NE(mesh.faceSmooth(f.idx()), -1);
            EXPECT_EQ(mesh.faceAssoc(f.idx()), -1);
        }
    }
    // The cylinder's creases are the rims of top and bottom.
    const QMesh cylinder = generated(primitives[2]);
    int sharp = 0;
    for (auto e : cylinder.edges())
        sharp += cylinder.edgeSmooth(2 * e.idx()) == 0;
    EXPECT_EQ(sharp, 8);
}

TEST(CageSubdivision, ThreeLevelsOfAnyPrimitiveGive384Quads)
{
    for (const Primitive& p : primitives) {
        SCOPED_TRACE(p.name);
        QMesh mesh = generated(p);
        // Each level splits every quad into four, so 6 * 4^3 = 384 faces. For a closed quad mesh
        // of genus zero, E = 2F and V - E + F = 2, so V = F + 2 = 386.
        Subdivision().subdivide(&mesh, 3);
        EXPECT_EQ(mesh.n_faces(), 384u);
        EXPECT_EQ(faceValences(mesh), std::vector<int>(384, 4));
        EXPECT_EQ(mesh.n_vertices(), 386u);
        for (auto f : mesh.faces())
            EXPECT_EQ(mesh.faceSmooth(f.idx()), 1);
        // A closed surface: every edge between two faces, every vertex
        // half-edge usable by the mesh library's walks.
        for (auto e : mesh.edges())
            EXPECT_FALSE(mesh.is_boundary(e));
        int valenceSum = 0;
        for (auto v : mesh.vertices())
            valenceSum += static_cast<int>(mesh.valence(v));
        // The valences sum to twice the edge count only if each vertex's outgoing half-edges can
        // all be reached by circulating around it.
        EXPECT_EQ(valenceSum, 2 * static_cast<int>(mesh.n_edges()));
    }
}

TEST(CageSubdivision, TheBoxOnlySplitsItsFaces)
{
    QMesh mesh = generated(primitives[0]);
    // One level of the box gives 6 * 4 = 24 faces, and its bounding box stays the unit cube.
    Subdivision().subdivide(&mesh, 1);
    EXPECT_EQ(mesh.n_faces(), 24u);
    const MeshBox box = boxOf(mesh);
    EXPECT_EQ(box.lower, Vec3(-0.5, -0.5, -0.5));
    EXPECT_EQ(box.upper, Vec3(0.5, 0.5, 0.5));
    // Face points, edge points (midpoints), then the unmoved corners.
    EXPECT_EQ(mesh.point(QMesh::VertexHandle(0)), Vec3(0, 0, 0.5));
    // The original corner 2 sits at index 6 + 12 + 2 = 20 and keeps its place at (0.5,0.5,0.5).
    EXPECT_EQ(mesh.point(QMesh::VertexHandle(6 + 12 + 2)), Vec3(0.5, 0.5, 0.5));
    for (auto v : mesh.vertices()) {
        const Vec3& q = mesh.point(v);
        // A largest absolute coordinate of 0.5 puts each vertex on the cube's surface, so the box
        // stays flat.
        EXPECT_NEAR(std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])}), 0.5, 1e-15);
    }
}

TEST(CageSubdivision, SphereCornersMoveByTheVertexRule)
{
    QMesh mesh = generated(primitives[1]);
    Subdivision().subdivide(&mesh, 1);
    // Corner 2 at (0.5, 0.5, 0.5): P/3 + 2/3 of its neighbours' average.
    const double k = 5.0 / 18.0;
    EXPECT_VEC_NEAR(mesh.point(QMesh::VertexHandle(6 + 12 + 2)), Vec3(k, k, k), 1e-12);
}

TEST(CageSubdivision, CylinderRimsStayInTheirPlanes)
{
    QMesh mesh = generated(primitives[2]);
    Subdivision().subdivide(&mesh, 3);
    double maxZ = 0.0;
    for (auto v : mesh.vertices())
        maxZ = std::max(maxZ, std::fabs(mesh.point(v)[2]));
    // maxZ starts at 0, so this checks that the creased rims reach exactly |z| = 0.5 after three
    // levels and no point goes beyond it.
    EXPECT_NEAR(maxZ, 0.5, 1e-12);
}

TEST(CageSubdivision, ZeroLevelsAndPinnedVerticesKeepTheirPlace)
{
    QMesh mesh = generated(primitives[1]);
    const QMesh before = mesh;
    // Zero levels change neither the faces nor the flags.
    Subdivision().subdivide(&mesh, 0);
    EXPECT_EQ(mesh.n_faces(), before.n_faces());
    EXPECT_EQ(mesh.vertexSmooth(0), before.vertexSmooth(0));

    // Setting vertexSmooth to 0 pins old corner 2, so after two levels some vertex still sits
    // exactly at (0.5,0.5,0.5).
    mesh.setVertexSmooth(2, 0);
    Subdivision().subdivide(&mesh, 2);
    bool found = false;
    for (auto v : mesh.vertices())
        found = found || mesh.point(v) == Vec3(0.5, 0.5, 0.5);
    EXPECT_TRUE(found);
}

TEST(CageSubdivision, OpenBoundaryFollowsTheCurveRule)
{
    QMesh mesh = generated(primitives[1]);
    // Deleting the top face and collecting leaves 8 vertices and 5 faces, and corners 1, 2 and 3
    // now lie on the open rim.
    mesh.delete_face(QMesh::FaceHandle(0), false);  // the top
    mesh.garbage_collection();
    ASSERT_EQ(mesh.n_vertices(), 8u);
    const Vec3 p = mesh.point(QMesh::VertexHandle(2));
    const Vec3 a = mesh.point(QMesh::VertexHandle(1));
    const Vec3 b = mesh.point(QMesh::VertexHandle(3));
    const int nf = static_cast<int>(mesh.n_faces());
    const int ne = static_cast<int>(mesh.n_edges());
    Subdivision().subdivide(&mesh, 1);
    // Old corner 2 is renumbered after the nf face points and ne edge points. The boundary rule
    // weights it 6 and its two rim neighbours 1 each, all over 8.
    EXPECT_VEC_NEAR(mesh.point(QMesh::VertexHandle(nf + ne + 2)), (p * 6.0 + a + b) / 8.0, 1e-12);
}

TEST(CageSubdivision, ALevelThatMeetsAFacelessEdgeIsAbandoned)
{
    QMesh mesh = generated(primitives[1]);
    Subdivision().subdivide(&mesh, 1);
    const auto v0 = mesh.add_vertex(Vec3(2, 0, 0));
    const auto v1 = mesh.add_vertex(Vec3(3, 0, 0));
    // This edge has no face on either side, so it triggers the message below.
    mesh.new_edge(v0, v1);
    const std::size_t faces = mesh.n_faces();
    const Vec3 corner = mesh.point(QMesh::VertexHandle(20));

    testing::internal::CaptureStdout();
    Subdivision().subdivide(&mesh, 2);
    const std::string out = testing::internal::GetCapturedStdout();

    // The message is printed to stdout, and the level is dropped before anything is written: the
    // face count and vertex 20 keep their values.
    EXPECT_NE(out.find("Isolated Edge!"), std::string::npos);
    EXPECT_EQ(mesh.n_faces(), faces);
    EXPECT_EQ(mesh.point(QMesh::VertexHandle(20)), corner);
}

TEST(CageSubdivision, OpenCagesKeepAConsistentBoundaryOverLevels)
{
    QMesh mesh = generated(primitives[1]);
    // Deleted but not collected: the subdivision leaves it out.
    mesh.delete_face(QMesh::FaceHandle(0), false);
    // Five faces over two levels give 5 * 16 = 80. The top's 4 rim edges each become 4, giving 16
    // boundary edges.
    Subdivision().subdivide(&mesh, 2);
    EXPECT_EQ(mesh.n_faces(), 80u);
    int boundaryEdges = 0;
    for (auto e : mesh.edges())
        boundaryEdges += mesh.is_boundary(e);
    EXPECT_EQ(boundaryEdges, 16);
    for (auto v : mesh.vertices()) {
        bool touchesBoundary = false;
        for (auto h : mesh.voh_range(v))
            touchesBoundary = touchesBoundary || mesh.is_boundary(mesh.edge_handle(h));
        // is_boundary(v) reads the vertex's stored half-edge, so this holds only if each rim
        // vertex stores a boundary half-edge.
        EXPECT_EQ(mesh.is_boundary(v), touchesBoundary) << v.idx();
    }
    // The rim stays a closed loop in one turn.
    for (auto h : mesh.halfedges())
        if (mesh.is_boundary(h))
            EXPECT_TRUE(mesh.is_boundary(mesh.next_halfedge_handle(h)));
}

TEST(CageSubdivision, SubdividingIntoAnotherMeshEqualsSubdividingACopy)
{
    for (int levels : {0, 1, 2}) {
        SCOPED_TRACE(levels);
        QMesh cage = generated(primitives[2]);
        cage.set_point(QMesh::VertexHandle(0), Vec3(-0.7, -0.6, 0.9));
        QMesh copy;
        copy.copy_mesh(cage);
        Subdivision().subdivide(&copy, levels);
        QMesh target = generated(primitives[0]);  // whatever it held goes
        // subdivideInto leaves cage untouched and writes the whole result into target, dropping
        // the box target held before.
        Subdivision().subdivideInto(cage, target, levels);
        ASSERT_EQ(target.n_vertices(), copy.n_vertices());
        ASSERT_EQ(target.n_faces(), copy.n_faces());
        for (auto v : copy.vertices()) {
            EXPECT_EQ(target.point(v), copy.point(v));
            EXPECT_EQ(target.vertexSmooth(v.idx()), copy.vertexSmooth(v.idx()));
        }
    }
}

namespace {

// Positions, links and flags of every element, in order.
void expectSameElements(const QMesh& a, const QMesh& b)
{
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_halfedges(), b.n_halfedges());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    for (auto v : a.vertices()) {
        EXPECT_EQ(a.point(v), b.point(v)) << v.idx();
        // Links and flags are compared, not just positions, so meshes that look alike but are
        // wired differently still differ.
        EXPECT_EQ(a.halfedge_handle(v), b.halfedge_handle(v)) << v.idx();
        EXPECT_EQ(a.vertexSmooth(v.idx()), b.vertexSmooth(v.idx())) << v.idx();
    }
    for (auto h : a.halfedges()) {
        EXPECT_EQ(a.to_vertex_handle(h), b.to_vertex_handle(h)) << h.idx();
        EXPECT_EQ(a.next_halfedge_handle(h), b.next_halfedge_handle(h)) << h.idx();
        EXPECT_EQ(a.face_handle(h), b.face_handle(h)) << h.idx();
        EXPECT_EQ(a.edgeSmooth(h.idx()), b.edgeSmooth(h.idx())) << h.idx();
    }
    for (auto f : a.faces())
        EXPECT_EQ(a.faceSmooth(f.idx()), b.faceSmooth(f.idx())) << f.idx();
}

}  // namespace

TEST(CageSubdivision, ALevelWhoseQuadsCannotBeLinkedLeavesTheMeshUntouched)
{
    // A pinned corner whose face half-edge is followed by one outside any
    // face: every new position can be placed, but the quads at that corner
    // cannot be linked. The level is found out before anything is written.
    QMesh cage = generated(primitives[0]);
    cage.setVertexSmooth(0, 0);
    QMesh::HalfedgeHandle broken;
    for (auto h : cage.voh_range(QMesh::VertexHandle(0)))
        broken = h;
    cage.set_face_handle(broken, QMesh::FaceHandle());
    const QMesh before = cage;

    for (int levels : {1, 2}) {
        SCOPED_TRACE(levels);
        QMesh inPlace = cage;
        Subdivision().subdivide(&inPlace, levels);
        // For both one and two levels, the in-place mesh must come out identical to before, links
        // and flags included.
        expectSameElements(inPlace, before);

        // Into another mesh: a plain copy of the cage, whatever it held.
        QMesh target = generated(primitives[1]);
        // The target first holds a two-level sphere surface, so any part of it left behind would
        // show.
        Subdivision().subdivide(&target, 2);
        testing::internal::CaptureStdout();
        Subdivision().subdivideInto(cage, target, levels);
        testing::internal::GetCapturedStdout();
        QMesh copy;
        // The copy reports the face it cannot add again, as the fallback did.
        testing::internal::CaptureStdout();
        copy.copy_mesh(cage);
        testing::internal::GetCapturedStdout();
        // When the level fails, target must equal a plain copy_mesh of the cage.
        expectSameElements(target, copy);
    }
}

TEST(CageSubdivision, TheLastLevelWrittenIntoTheMeshMatchesOneMadeThroughTheLevels)
{
    // Into a target that held a larger surface, a smaller one and nothing:
    // the same mesh each time, and the same as in place.
    QMesh cage = generated(primitives[2]);
    // Pinning vertex 3 and moving vertex 1 make the result depend on both the flags and the
    // positions.
    cage.setVertexSmooth(3, 0);
    cage.set_point(QMesh::VertexHandle(1), Vec3(0.3, -0.8, 0.6));
    for (int levels : {1, 2, 3}) {
        SCOPED_TRACE(levels);
        QMesh inPlace = cage;
        Subdivision().subdivide(&inPlace, levels);
        // For held 4 and 0, the target already has a sphere surface of 6 * 4^4 = 1536 or 6 faces,
        // and -1 leaves it empty. Each must end equal to inPlace.
        for (int held : {4, 0, -1}) {
            SCOPED_TRACE(held);
            QMesh target;
            if (held >= 0) {
                target = generated(primitives[1]);
                Subdivision().subdivide(&target, held);
            }
            Subdivision().subdivideInto(cage, target, levels);
            expectSameElements(target, inPlace);
        }
    }
}
