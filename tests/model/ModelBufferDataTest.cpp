#include "app/model/ModelBufferData.h"

#include "app/model/FeatureEdges.h"
#include "app/model/GLGarbage.h"
#include "app/model/Model3D.h"

#include "FeatureTestMeshes.h"
#include "PointsNear.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZEL;

namespace {

using PointsNear::expectNear;
using FH = OMesh::FaceHandle;
using HH = OMesh::HalfedgeHandle;

Vec3 at3(const std::vector<float>& a, size_t corner)
{
    return Vec3(a[3 * corner], a[3 * corner + 1], a[3 * corner + 2]);
}

}  // namespace

// Per corner, in face order and each face's winding order: the from-vertex
// of the face's halfedges h0, next(h0), next(next(h0)).
TEST(ModelBufferData, CubeLayout)
{
    const auto m = FeatureTestMeshes::cube(1);
    // Distinct texture coordinates per vertex, to see where they land.
    for (const auto v : m->vertices())
        m->set_texcoord2D(v, Vec2(v.idx() * 0.25, 1.0 - v.idx() * 0.125));

    const ModelBufferData d = ModelBufferData::build(*m);
    EXPECT_EQ(d.cornerCount(), 36);
    EXPECT_EQ(d.positions.size(), 108u);
    EXPECT_EQ(d.flatNormals.size(), 108u);
    EXPECT_EQ(d.creaseNormals.size(), 108u);
    EXPECT_EQ(d.smoothNormals.size(), 108u);
    EXPECT_EQ(d.texCoords.size(), 72u);
    EXPECT_EQ(d.edges.size(), 6u * d.edgeCount);

    for (int f = 0; f < 12; ++f) {
        HH h = m->halfedge_handle(FH(f));
        for (int k = 0; k < 3; ++k, h = m->next_halfedge_handle(h)) {
            const size_t c = 3 * f + k;
            const auto v = m->from_vertex_handle(h);
            const std::string where = "face " + std::to_string(f) + " corner " + std::to_string(k);
            expectNear(at3(d.positions, c), m->point(v), 0, where);
            expectNear(at3(d.flatNormals, c), m->normal(FH(f)), 1e-7, where);
            // The cube's edges are creases, its side diagonals are not:
            // crease-aware normals equal the flat ones.
            expectNear(at3(d.creaseNormals, c), m->normal(FH(f)), 1e-7, where);
            expectNear(at3(d.smoothNormals, c), m->normal(v), 1e-7, where);
            EXPECT_FLOAT_EQ(d.texCoords[2 * c], static_cast<float>(v.idx() * 0.25)) << where;
            EXPECT_FLOAT_EQ(d.texCoords[2 * c + 1], static_cast<float>(1.0 - v.idx() * 0.125))
                << where;
        }
    }

    // The box is that of the corners.
    AABB cornerBox;
    for (int c = 0; c < d.cornerCount(); ++c)
        cornerBox.extendPoint(at3(d.positions, c));
    ASSERT_FALSE(d.bounds.empty);
    expectNear(d.bounds.min, cornerBox.min, 0, "box");
    expectNear(d.bounds.max, cornerBox.max, 0, "box");

    // The edge array follows the feature-edge list: two end points per entry,
    // here all on the cube's twelve edges (length 2 along one axis).
    std::vector<Vec3> corners;
    std::vector<int> list;
    featureEdges(*m, 60.0, corners, list);
    ASSERT_EQ(d.edgeCount, static_cast<int>(list.size()));
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> segments;
    for (int i = 0; i < d.edgeCount; ++i) {
        const Vec3 a = at3(d.edges, 2 * i);
        const Vec3 b = at3(d.edges, 2 * i + 1);
        const HH h = m->halfedge_handle(OMesh::EdgeHandle(list[i]), 0);
        expectNear(a, m->point(m->from_vertex_handle(h)), 0, "edge start");
        expectNear(b, m->point(m->to_vertex_handle(h)), 0, "edge end");
        EXPECT_NEAR((b - a).length(), 2.0, 1e-7);
        std::array<float, 3> pa{float(a.x()), float(a.y()), float(a.z())};
        std::array<float, 3> pb{float(b.x()), float(b.y()), float(b.z())};
        segments.insert(std::minmax(pa, pb));
    }
    EXPECT_EQ(segments.size(), 12u);
}

// A mesh large enough to be written on several threads: every corner of
// every array in its place, the first and last faces included.
TEST(ModelBufferData, LargeMeshCornersInPlace)
{
    const auto m = FeatureTestMeshes::sphere(600);
    const ModelBufferData d = ModelBufferData::build(*m);
    const int nf = static_cast<int>(m->n_faces());
    ASSERT_EQ(d.cornerCount(), 3 * nf);
    int wrong = 0;
    for (int f = 0; f < nf; ++f) {
        HH h = m->halfedge_handle(FH(f));
        for (int k = 0; k < 3; ++k, h = m->next_halfedge_handle(h)) {
            const size_t c = 3 * static_cast<size_t>(f) + k;
            const auto v = m->from_vertex_handle(h);
            const Vec3 n = m->normal(FH(f));
            for (int i = 0; i < 3; ++i) {
                const bool ok =
                    d.positions[3 * c + i] == static_cast<float>(m->point(v).raw(i))
                    && d.flatNormals[3 * c + i] == static_cast<float>(n.raw(i))
                    && d.smoothNormals[3 * c + i] == static_cast<float>(m->normal(v).raw(i))
                    && d.texCoords[2 * c + i % 2] == 0.0f;
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "face " << f << " corner " << k << " component " << i;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// On a smooth mesh the crease-aware normals are the smooth ones.
TEST(ModelBufferData, SphereCreaseNormalsAreSmooth)
{
    const auto m = FeatureTestMeshes::sphere(64);
    const ModelBufferData d = ModelBufferData::build(*m);
    EXPECT_EQ(d.edgeCount, 0);
    EXPECT_TRUE(d.edges.empty());
    ASSERT_EQ(d.creaseNormals.size(), 9 * m->n_faces());
    for (size_t c = 0; c < 3 * m->n_faces(); ++c)
        expectNear(at3(d.creaseNormals, c), at3(d.smoothNormals, c), 1e-6,
                   "corner " + std::to_string(c));
}

// Corners that no fan reaches fall back to the face normal.
TEST(ModelBufferData, CreaseNormalFallsBackToFaceNormal)
{
    OMesh m;
    m.add_face(m.add_vertex(Vec3(0, 0, 0)), m.add_vertex(Vec3(2, 0, 0)),
               m.add_vertex(Vec3(0, 0, 2)));
    m.update_normals();
    const ModelBufferData d = ModelBufferData::build(m);
    ASSERT_EQ(d.cornerCount(), 3);
    for (size_t c = 0; c < 3; ++c)
        expectNear(at3(d.creaseNormals, c), Vec3(0, -1, 0), 1e-7, "corner");
}

// Every crease normal is, float for float, the corner normal that the
// feature-edge walk gives, or the face normal where that is (nearly) zero:
// corners of a fan cut at creases, smooth fans, boundaries and corners that
// no fan reaches.
TEST(ModelBufferData, CreaseNormalsAreTheWalksCornerNormals)
{
    auto open = FeatureTestMeshes::cube(2);
    open->delete_face(FH(0), false);
    open->garbage_collection();
    open->update_normals();
    auto folded = FeatureTestMeshes::cube(1);
    {
        // Beside the cube, two triangles folded at right angles along their
        // shared edge: fans that end at a boundary on both sides.
        const auto a = folded->add_vertex(Vec3(5, 0, 0));
        const auto b = folded->add_vertex(Vec3(6, 0, 0));
        const auto c = folded->add_vertex(Vec3(5, 1, 0));
        const auto d = folded->add_vertex(Vec3(5, 0, 1));
        folded->add_face(a, b, c);
        folded->add_face(b, a, d);
        folded->update_normals();
    }
    const struct {
        const char* name;
        std::shared_ptr<OMesh> mesh;
    } cases[] = {
        {"cube", FeatureTestMeshes::cube(3)},
        {"sphere", FeatureTestMeshes::sphere(12)},
        {"cylinder", FeatureTestMeshes::cylinder(20)},
        {"open cube", open},
        {"folded pair", folded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OMesh& m = *c.mesh;
        std::vector<Vec3> corners;
        std::vector<int> list;
        featureEdges(m, ModelBufferData::kFeatureAngle, corners, list);
        const ModelBufferData d = ModelBufferData::build(m);
        ASSERT_EQ(d.creaseNormals.size(), 9 * m.n_faces());
        for (size_t corner = 0; corner < 3 * m.n_faces(); ++corner) {
            const Vec3& walk = corners[corner];
            const Vec3 want = walk.sqrLength() < 1e-12
                                  ? m.normal(FH(static_cast<int>(corner / 3)))
                                  : walk;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(d.creaseNormals[3 * corner + i], static_cast<float>(want.raw(i)))
                    << "corner " << corner;
        }
        ASSERT_EQ(d.edgeCount, static_cast<int>(list.size()));
    }
}

TEST(ModelBufferData, MeshWithoutFacesGivesNothing)
{
    OMesh m;
    m.add_vertex(Vec3(1, 2, 3));
    const ModelBufferData d = ModelBufferData::build(m);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(d.cornerCount(), 0);
    EXPECT_TRUE(d.flatNormals.empty() && d.creaseNormals.empty() && d.smoothNormals.empty()
                && d.texCoords.empty() && d.edges.empty());
    EXPECT_EQ(d.edgeCount, 0);
    EXPECT_TRUE(d.bounds.empty);
}

// A destroyed model leaves its buffer names for the view to delete.
TEST(GLGarbage, DestroyedModelQueuesItsBuffers)
{
    GLGarbage::takeBuffers();
    {
        Model3D model;
        model.positionBuffer = 11;
        model.flatNormalBuffer = 12;
        model.creaseNormalBuffer = 13;
        model.smoothNormalBuffer = 14;
        model.texCoordBuffer = 15;
        model.edgeBuffer = 16;
        Model3D withoutBuffers;
    }
    EXPECT_EQ(GLGarbage::pendingBuffers(), 6);
    std::vector<unsigned int> names = GLGarbage::takeBuffers();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<unsigned int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(GLGarbage::pendingBuffers(), 0);
    EXPECT_TRUE(GLGarbage::takeBuffers().empty());
}
