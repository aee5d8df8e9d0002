#include "app/model/FeatureEdges.h"

#include "FeatureTestMeshes.h"
#include "PointsNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace ZEL;

namespace {

using PointsNear::expectNear;
using VH = OMesh::VertexHandle;
using FH = OMesh::FaceHandle;
using HH = OMesh::HalfedgeHandle;

std::set<int> unique(const std::vector<int>& edges)
{
    return std::set<int>(edges.begin(), edges.end());
}

// Corner k of face f: the from-vertex of its k-th halfedge.
int cornerVertex(const OMesh& m, int f, int k)
{
    HH h = m.halfedge_handle(FH(f));
    for (int i = 0; i < k; ++i)
        h = m.next_halfedge_handle(h);
    return m.from_vertex_handle(h).idx();
}

// Both ends of the edge lie on one of the cube's twelve edges (two
// coordinates at +-1).
bool onCubeEdge(const OMesh& m, int edge)
{
    const HH h = m.halfedge_handle(OMesh::EdgeHandle(edge), 0);
    for (const VH v : {m.from_vertex_handle(h), m.to_vertex_handle(h)}) {
        const Vec3 p = m.point(v);
        int atFace = 0;
        for (int i = 0; i < 3; ++i)
            if (std::abs(std::abs(p.raw(i)) - 1.0) < 1e-12)
                ++atFace;
        if (atFace < 2)
            return false;
    }
    // and the segment runs along that cube edge, not across a side
    const Vec3 d = m.point(m.to_vertex_handle(h)) - m.point(m.from_vertex_handle(h));
    int moving = 0;
    for (int i = 0; i < 3; ++i)
        if (std::abs(d.raw(i)) > 1e-12)
            ++moving;
    return moving == 1;
}

}  // namespace

// The crease edges of a cube are exactly the segments on its twelve edges,
// every corner gets a normal, and that normal is the normal of its side --
// at every vertex, whichever face the walk around the vertex starts from.
TEST(FeatureEdges, CubeCreasesAndCornerNormals)
{
    for (const int n : {1, 2, 3}) {
        SCOPED_TRACE("cells per side " + std::to_string(n));
        const auto m = FeatureTestMeshes::cube(n);
        std::vector<Vec3> corners;
        std::vector<int> edges;
        featureEdges(*m, 60.0, corners, edges);

        const std::set<int> found = unique(edges);
        EXPECT_EQ(found.size(), static_cast<size_t>(12 * n));
        for (const int e : found)
            EXPECT_TRUE(onCubeEdge(*m, e)) << "edge " << e;

        ASSERT_EQ(corners.size(), 3 * m->n_faces());
        for (int f = 0; f < static_cast<int>(m->n_faces()); ++f)
            for (int k = 0; k < 3; ++k)
                expectNear(corners[3 * f + k], m->normal(FH(f)), 1e-12,
                           "face " + std::to_string(f) + " corner " + std::to_string(k));
    }
}

// A finely cut sphere has no crease at 60 degrees; each corner normal is
// the normalised mean of the unit normals of the faces around its vertex.
TEST(FeatureEdges, SphereIsSmooth)
{
    const auto m = FeatureTestMeshes::sphere(64);
    std::vector<Vec3> corners;
    std::vector<int> edges;
    featureEdges(*m, 60.0, corners, edges);
    EXPECT_TRUE(edges.empty());

    std::vector<Vec3> mean(m->n_vertices());
    for (const auto f : m->faces())
        for (const auto v : m->fv_range(f))
            mean[v.idx()] += m->normal(f).normalized();
    for (auto& v : mean)
        v.normalize();

    for (int f = 0; f < static_cast<int>(m->n_faces()); ++f)
        for (int k = 0; k < 3; ++k) {
            const Vec3& c = corners[3 * f + k];
            EXPECT_NEAR(c.length(), 1.0, 1e-12);
            expectNear(c, mean[cornerVertex(*m, f, k)], 1e-12, "face " + std::to_string(f));
        }
}

// Two triangles hinged along one edge: the hinge is a crease when the
// normals differ by more than half the angle.
TEST(FeatureEdges, HingeThreshold)
{
    struct Case {
        double bendDegrees;
        double angle;
        bool crease;
    };
    const Case cases[] = {
        {25.0, 60.0, false}, {35.0, 60.0, true}, {35.0, 90.0, false}, {50.0, 90.0, true},
        {0.0, 60.0, false},  {0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bend " + std::to_string(c.bendDegrees) + " angle "
                     + std::to_string(c.angle));
        const double a = c.bendDegrees * M_PI / 180.0;
        OMesh m;
        const VH v0 = m.add_vertex(Vec3(0, 0, 0));
        const VH v1 = m.add_vertex(Vec3(0, 1, 0));
        const VH left = m.add_vertex(Vec3(-1, 0.5, 0));
        const VH right = m.add_vertex(Vec3(std::cos(a), 0.5, std::sin(a)));
        m.add_face(v0, v1, left);
        m.add_face(v1, v0, right);
        m.update_normals();

        std::vector<Vec3> corners;
        std::vector<int> edges{-7};  // appended to, never cleared
        featureEdges(m, c.angle, corners, edges);
        ASSERT_FALSE(edges.empty());
        EXPECT_EQ(edges.front(), -7);
        const std::vector<int> found(edges.begin() + 1, edges.end());

        const int hinge = m.edge_handle(m.find_halfedge(v0, v1)).idx();
        if (c.crease) {
            EXPECT_EQ(unique(found), std::set<int>{hinge});
        } else {
            EXPECT_TRUE(found.empty());
        }
        // At the two hinge vertices: own face normal across a crease, the
        // mean of both otherwise.
        const Vec3 n0 = m.normal(FH(0));
        const Vec3 n1 = m.normal(FH(1));
        const Vec3 mean = (n0 + n1).normalized();
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k) {
                const int v = cornerVertex(m, f, k);
                if (v != v0.idx() && v != v1.idx())
                    continue;  // a lone corner has no fan to walk
                expectNear(corners[3 * f + k], c.crease ? m.normal(FH(f)) : mean, 1e-12,
                           "face " + std::to_string(f));
            }
    }
}

namespace {

// Runs the pass once for every choice of the vertex's outgoing halfedge
// (where its fan walk starts), for every vertex in turn.
template <typename Check>
void forEveryWalkStart(OMesh& m, Check check)
{
    for (const auto v : m.vertices()) {
        const HH original = m.halfedge_handle(v);
        std::vector<HH> outgoing;
        for (const auto h : m.voh_range(v))
            outgoing.push_back(h);
        for (const HH h : outgoing) {
            m.set_halfedge_handle(v, h);
            std::vector<Vec3> corners;
            std::vector<int> edges;
            featureEdges(m, 60.0, corners, edges);
            check(v, corners, edges);
        }
        m.set_halfedge_handle(v, original);
    }
}

}  // namespace

// Whichever face a vertex's walk starts from, every crease edge is reported
// from both of its ends (the edge that closes the fan is tested too) and
// every corner gets the normal of its side.
TEST(FeatureEdges, ResultDoesNotDependOnWhereTheWalkStarts)
{
    const auto m = FeatureTestMeshes::cube(3);
    forEveryWalkStart(*m, [&](VH v, const std::vector<Vec3>& corners,
                              const std::vector<int>& edges) {
        std::map<int, int> count;
        for (const int e : edges)
            ++count[e];
        EXPECT_EQ(count.size(), 36u) << "vertex " << v.idx();
        for (const auto& [edge, times] : count) {
            EXPECT_EQ(times, 2) << "edge " << edge << ", walk of vertex " << v.idx();
            EXPECT_TRUE(onCubeEdge(*m, edge));
        }
        for (const auto f : m->vf_range(v)) {
            HH fh = m->halfedge_handle(f);
            for (int k = 0; k < 3; ++k, fh = m->next_halfedge_handle(fh))
                if (m->from_vertex_handle(fh) == v)
                    expectNear(corners[3 * f.idx() + k], m->normal(f), 1e-12,
                               "vertex " + std::to_string(v.idx()));
        }
    });
}

// On a cylinder's rim the side faces form one smooth piece of the fan even
// when the walk starts in the middle of them: the side piece after the cap
// joins the first one, so all side corners at the vertex share one normal,
// the mean of all side faces there.
TEST(FeatureEdges, SmoothPieceSplitByTheWalkStartIsJoined)
{
    const auto m = FeatureTestMeshes::cylinder(16);
    forEveryWalkStart(*m, [&](VH v, const std::vector<Vec3>& corners,
                              const std::vector<int>&) {
        const Vec3 p = m->point(v);
        if (p.x() * p.x() + p.y() * p.y() < 0.5)
            return;  // only rim vertices, not the cap centres
        Vec3 sideMean;
        std::vector<std::pair<int, int>> sideCorners;
        for (const auto f : m->vf_range(v)) {
            if (std::abs(m->normal(f).z()) > 0.5)
                continue;  // a cap face
            sideMean += m->normal(f).normalized();
            HH fh = m->halfedge_handle(f);
            for (int k = 0; k < 3; ++k, fh = m->next_halfedge_handle(fh))
                if (m->from_vertex_handle(fh) == v)
                    sideCorners.emplace_back(f.idx(), k);
        }
        sideMean.normalize();
        ASSERT_GE(sideCorners.size(), 2u);
        for (const auto& [f, k] : sideCorners)
            expectNear(corners[3 * f + k], sideMean, 1e-12,
                       "rim vertex " + std::to_string(v.idx()));
    });
}

TEST(FeatureEdges, EmptyMeshAndLooseFaces)
{
    OMesh empty;
    std::vector<Vec3> corners(5);
    std::vector<int> edges;
    featureEdges(empty, 60.0, corners, edges);
    EXPECT_TRUE(corners.empty());
    EXPECT_TRUE(edges.empty());

    // A single triangle: no vertex has a second face, so nothing is written.
    OMesh one;
    one.add_face(one.add_vertex(Vec3(0, 0, 0)), one.add_vertex(Vec3(1, 0, 0)),
                 one.add_vertex(Vec3(0, 1, 0)));
    one.update_normals();
    featureEdges(one, 60.0, corners, edges);
    ASSERT_EQ(corners.size(), 3u);
    for (const Vec3& c : corners)
        EXPECT_EQ(c, Vec3());
    EXPECT_TRUE(edges.empty());
}

// Handed to a sink, the corner normals and edges are those of the array
// form, entry for entry; without a sink (only the edges wanted) the edge
// list is the same, in the same order.
TEST(FeatureEdges, SinkAndEdgesOnlyWalksMatchTheArrayForm)
{
    auto open = FeatureTestMeshes::cube(2);
    open->delete_face(FH(3), false);
    open->garbage_collection();
    open->update_normals();
    const struct {
        const char* name;
        std::shared_ptr<OMesh> mesh;
        double angle;
    } cases[] = {
        {"cube", FeatureTestMeshes::cube(3), 60.0},
        {"cylinder", FeatureTestMeshes::cylinder(24), 60.0},
        {"sphere", FeatureTestMeshes::sphere(10), 60.0},
        {"sphere at 20 degrees", FeatureTestMeshes::sphere(10), 20.0},
        {"open cube", open, 60.0},
        // Enough vertices for the edges-only walk to be split over threads.
        {"large sphere at half a degree", FeatureTestMeshes::sphere(600), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> corners;
        std::vector<int> edges;
        featureEdges(*c.mesh, c.angle, corners, edges);
        ASSERT_FALSE(edges.empty() && std::string(c.name) != "sphere");

        std::vector<Vec3> handed(corners.size());
        std::vector<int> handedEdges;
        featureEdges(
            *c.mesh, c.angle,
            [&](std::size_t slot, const Vec3& n) {
                ASSERT_LT(slot, handed.size());
                handed[slot] = n;
            },
            handedEdges);
        EXPECT_EQ(handedEdges, edges);
        for (std::size_t i = 0; i < corners.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(handed[i].raw(k), corners[i].raw(k)) << "corner " << i;

        std::vector<int> onlyEdges;
        featureEdges(*c.mesh, c.angle, CornerNormalSink(), onlyEdges);
        EXPECT_EQ(onlyEdges, edges);
    }
}
