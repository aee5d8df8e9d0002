#include "BooleanTestMeshes.h"

#include "app/model/MeshBoolean.h"
#include "app/model/MeshGenerate.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace ZEL;
using BooleanTestMeshes::boundaryHalfedges;
using BooleanTestMeshes::cube;
using BooleanTestMeshes::signedVolume;
using BooleanTestMeshes::transformed;

namespace {

using Operation = std::shared_ptr<OMesh> (MeshBoolean::*)(OMesh*, const QList<OMesh*>&, double,
                                                            double);

std::shared_ptr<OMesh> apply(Operation op, OMesh& a, std::vector<std::shared_ptr<OMesh>> others,
                             MeshBoolean* engine = nullptr)
{
    MeshBoolean local;
    MeshBoolean& e = engine ? *engine : local;
    QList<OMesh*> list;
    for (const auto& m : others)
        list.append(m.get());
    return (e.*op)(&a, list, 0.0, 100.0);
}

// Closed: every edge has a face on both sides, and no face had to be
// detached from its neighbours.
::testing::AssertionResult isClosed(const OMesh& m, const MeshBoolean& engine)
{
    if (m.n_faces() == 0)
        return ::testing::AssertionFailure() << "no faces";
    const int open = boundaryHalfedges(m);
    if (open != engine.openEdges())
        return ::testing::AssertionFailure()
               << open << " boundary halfedges, but " << engine.openEdges() << " reported";
    if (open != 0 || engine.detachedFaces() != 0)
        return ::testing::AssertionFailure()
               << open << " boundary halfedges, " << engine.detachedFaces() << " detached faces";
    return ::testing::AssertionSuccess();
}

struct Snapshot {
    explicit Snapshot(const OMesh& m)
    {
        for (auto v : m.vertices())
            points.push_back(m.point(v));
        faces = m.n_faces();
    }
    bool operator==(const Snapshot& o) const { return points == o.points && faces == o.faces; }
    std::vector<Vec3> points;
    size_t faces = 0;
};

}  // namespace

TEST(MeshBoolean, OffsetCubesGiveTheExpectedVolumesAndClosedResults)
{
    // Two 20 mm cubes, the second moved by (10, 10, 0): they share a
    // 10 x 10 x 20 block and their top and bottom faces lie in common planes.
    struct Case {
        const char* name;
        Operation op;
        double volume;
    };
    const Case cases[] = {{"union", &MeshBoolean::unite, 14000.0},
                          {"intersection", &MeshBoolean::intersection, 2000.0},
                          {"difference", &MeshBoolean::subtraction, 6000.0}};
    for (const Case& c : cases) {
        const auto a = cube();
        const auto b = cube(Vec3(10, 10, 0));
        MeshBoolean engine;
        const auto result = apply(c.op, *a, {b}, &engine);
        ASSERT_TRUE(result) << c.name;
        EXPECT_NEAR(signedVolume(*result), c.volume, 0.5) << c.name;
        EXPECT_TRUE(isClosed(*result, engine)) << c.name;
    }
}

TEST(MeshBoolean, CubeMinusItselfAndDisjointIntersectionAreEmpty)
{
    const auto a = cube();
    const auto same = cube();
    EXPECT_EQ(apply(&MeshBoolean::subtraction, *a, {same})->n_faces(), 0u);
    const auto far = cube(Vec3(50, 0, 0));
    const auto none = apply(&MeshBoolean::intersection, *a, {far});
    EXPECT_EQ(none->n_faces(), 0u);
    EXPECT_EQ(none->n_vertices(), 0u);
}

TEST(MeshBoolean, UnionOfDisjointCubesKeepsAllVerticesAndTriangles)
{
    const auto a = cube();
    const auto b = cube(Vec3(30, 0, 0));
    MeshBoolean engine;
    const auto result = apply(&MeshBoolean::unite, *a, {b}, &engine);
    EXPECT_EQ(result->n_vertices(), 16u);
    EXPECT_EQ(result->n_faces(), 24u);
    EXPECT_TRUE(isClosed(*result, engine));
    EXPECT_NEAR(signedVolume(*result), 16000.0, 1e-6);
}

TEST(MeshBoolean, ResultsCarryGeometryAndNoColoursOnBothPaths)
{
    // Crossing spheres are cut exactly; cubes sharing a face (facing
    // opposite ways) go through the trees.
    const std::shared_ptr<OMesh> pairs[][2] = {
        {MeshGenerate::sphere(32, 10.0),
         transformed(*MeshGenerate::sphere(32, 10.0), Vec3(6.3, 2.1, 1.7))},
        {cube(), cube(Vec3(20, 0, 0))},
    };
    for (const auto& p : pairs) {
        const auto r = apply(&MeshBoolean::unite, *p[0], {p[1]});
        ASSERT_GT(r->n_faces(), 0u);
        EXPECT_TRUE(r->has_face_normals() && r->has_vertex_normals() && r->has_face_status());
        EXPECT_FALSE(r->has_vertex_colors() || r->has_edge_colors() || r->has_face_colors()
                     || r->has_vertex_texcoords2D());
        // A caller that wants colours asks for them and gets one per face.
        r->request_face_colors();
        const OMesh::FaceHandle last(static_cast<int>(r->n_faces()) - 1);
        r->set_color(last, Vec4(0, 1, 0, 1));
        EXPECT_EQ(r->color(last), Vec4(0, 1, 0, 1));
    }
}

TEST(MeshBoolean, ResultsOfCurvedOperandsAreClosedAndConsistent)
{
    // Curved and faceted operands overlapping at odd offsets, some scaled
    // unevenly: the parts cut away must add up (inclusion-exclusion) and
    // every result must be closed.
    struct Pair {
        const char* name;
        std::shared_ptr<OMesh> a;
        std::shared_ptr<OMesh> b;
    };
    const Pair pairs[] = {
        {"spheres", MeshGenerate::sphere(64, 10.0),
         transformed(*MeshGenerate::sphere(64, 10.0), Vec3(6.3, 2.1, 1.7))},
        {"sphere and cube", MeshGenerate::sphere(64, 10.0),
         transformed(*MeshGenerate::cube(3), Vec3(8, 8, 8), Vec3(0.5, 0.5, 0.5))},
        {"cube and tilted sphere", cube(),
         transformed(*MeshGenerate::sphere(32, 10.0), Vec3(10, 0, 0), Vec3(1, 0.5, 1.5))},
        {"sphere and ellipsoid", MeshGenerate::sphere(88, 10.0),
         transformed(*MeshGenerate::sphere(40, 10.0), Vec3(0.6, 0.5, 0.4), Vec3(1.3, 0.8, 1.1))},
        {"torus and cylinder", MeshGenerate::torus(40, 20, 10.0),
         transformed(*MeshGenerate::cylinder(36, 2, 4.0), Vec3(7.7, 1.3, 0.9))},
        {"cone and paraboloid", MeshGenerate::cone(48, 3, 9.0, 18.0),
         transformed(*MeshGenerate::paraboloid(40, 8), Vec3(2.2, -3.1, 4.3), Vec3(0.9, 1.2, 0.7))},
        {"cylinder and cube side by side", MeshGenerate::cylinder(40, 1, 8.0), cube(Vec3(13, 0, 0))},
    };
    for (const Pair& p : pairs) {
        const double va = signedVolume(*p.a);
        const double vb = signedVolume(*p.b);
        MeshBoolean eu, ei, ed;
        const auto u = apply(&MeshBoolean::unite, *p.a, {p.b}, &eu);
        const auto i = apply(&MeshBoolean::intersection, *p.a, {p.b}, &ei);
        const auto d = apply(&MeshBoolean::subtraction, *p.a, {p.b}, &ed);
        EXPECT_TRUE(isClosed(*u, eu)) << p.name << " union";
        EXPECT_TRUE(isClosed(*i, ei)) << p.name << " intersection";
        EXPECT_TRUE(isClosed(*d, ed)) << p.name << " difference";
        const double vu = signedVolume(*u);
        const double vi = signedVolume(*i);
        const double vd = signedVolume(*d);
        EXPECT_GT(vi, 1.0) << p.name;
        EXPECT_NEAR(vu + vi, va + vb, 0.05) << p.name;
        EXPECT_NEAR(vd, va - vi, 0.05) << p.name;
    }
}

TEST(MeshBoolean, FoldsSeveralMeshesInTurn)
{
    const auto a = cube();
    const auto b = cube(Vec3(15, 0, 0));
    const auto c = cube(Vec3(30, 0, 0));
    MeshBoolean engine;
    const auto u = apply(&MeshBoolean::unite, *a, {b, c}, &engine);
    EXPECT_NEAR(signedVolume(*u), 8000.0 * 3 - 2 * 2000.0, 0.5);
    EXPECT_TRUE(isClosed(*u, engine));
    // a minus both: b takes the 5 mm slab, c misses it.
    const auto d = apply(&MeshBoolean::subtraction, *a, {b, c});
    EXPECT_NEAR(signedVolume(*d), 6000.0, 0.5);
    // a with both: c shares nothing with a.
    const auto i = apply(&MeshBoolean::intersection, *a, {b, c});
    EXPECT_EQ(i->n_faces(), 0u);
    // No others: a re-welded copy of a.
    const auto alone = apply(&MeshBoolean::unite, *a, {});
    EXPECT_EQ(alone->n_faces(), 12u);
    EXPECT_NEAR(signedVolume(*alone), 8000.0, 1e-9);
}

TEST(MeshBoolean, WeldVertexMergesByTruncatedThousandths)
{
    struct Case {
        double x1;
        double x2;
        bool merged;
    };
    const Case cases[] = {
        {1.0004, 1.0009, true},    // both key 1000
        {0.0005, -0.0005, true},   // both key 0: the cell at zero is twice as wide
        {0.9999, 1.0000, false},   // keys 999 and 1000
        {-1.0004, -1.0009, true},  // both key -1000
        {2.5, 2.5011, false},      // keys 2500 and 2501
    };
    for (const Case& c : cases) {
        OMesh mesh;
        std::map<Vec<3, int>, int> keys;
        const int first = MeshBoolean::weldVertex(Vec3(c.x1, 3.0, -4.0), mesh, keys);
        const int second = MeshBoolean::weldVertex(Vec3(c.x2, 3.0, -4.0), mesh, keys);
        EXPECT_EQ(first == second, c.merged) << c.x1 << " and " << c.x2;
        EXPECT_EQ(mesh.n_vertices(), c.merged ? 1u : 2u);
        // The first position wins; a new vertex sits at its point, unrounded.
        EXPECT_EQ(mesh.point(OMesh::VertexHandle(first)), Vec3(c.x1, 3.0, -4.0));
    }
}

TEST(MeshBoolean, PolygonsToMeshJoinsRoundingNoiseAndTJunctions)
{
    MeshBoolean engine;
    // Two triangles sharing an edge whose end is computed once as 10 and
    // once a rounding step below it (a different weld cell by truncation).
    {
        const double below = std::nextafter(10.0, 0.0);
        CSG::PolygonList list = {
            std::make_shared<CSG::Polygon>(std::vector<Vec3>{Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 10, 0)}),
            std::make_shared<CSG::Polygon>(std::vector<Vec3>{Vec3(below, 0, 0), Vec3(10, 10, 0), Vec3(0, 10, 0)}),
        };
        const auto m = engine.polygonsToMesh(list);
        EXPECT_EQ(m->n_vertices(), 4u);
        EXPECT_EQ(m->n_faces(), 2u);
        EXPECT_EQ(boundaryHalfedges(*m), 4);
    }
    // A cube whose +x side is split at the middle of its top edge, a point
    // the top side does not have: the top side takes it and the mesh closes.
    {
        const auto c = cube();
        CSG::PolygonList list;
        MeshBoolean::meshToPolygons(*c, list);
        CSG::PolygonList patched;
        for (const auto& p : list) {
            bool onSide = true;
            for (const Vec3& v : p->vertices)
                onSide = onSide && std::fabs(v.x() - 10.0) < 1e-9;
            if (!onSide)
                patched.push_back(p);
        }
        ASSERT_EQ(patched.size(), 10u);
        const Vec3 mid(10, 0, 10);
        auto tri = [](const Vec3& a, const Vec3& b, const Vec3& cc) {
            return std::make_shared<CSG::Polygon>(std::vector<Vec3>{a, b, cc});
        };
        // The +x side, counter-clockwise seen from +x, fanned from mid.
        patched.push_back(tri(mid, Vec3(10, 10, -10), Vec3(10, 10, 10)));
        patched.push_back(tri(mid, Vec3(10, -10, -10), Vec3(10, 10, -10)));
        patched.push_back(tri(mid, Vec3(10, -10, 10), Vec3(10, -10, -10)));
        const auto m = engine.polygonsToMesh(patched);
        EXPECT_TRUE(isClosed(*m, engine));
        EXPECT_EQ(m->n_vertices(), 9u);
        EXPECT_NEAR(signedVolume(*m), 8000.0, 1e-9);
        for (auto f : m->faces()) {
            std::vector<Vec3> p;
            for (auto v : m->fv_range(f))
                p.push_back(m->point(v));
            EXPECT_GT(cross(p[1] - p[0], p[2] - p[0]).length(), 1e-6) << "no zero-area triangle";
        }
    }
}

TEST(MeshBoolean, TrianglesTheMeshCannotJoinAreKeptAndReported)
{
    // Three pages on one spine, and a pair wound against each other: the
    // mesh can hold neither as they are. Every triangle is kept (with its
    // own corners where needed) and the open edges are reported.
    auto tri = [](const Vec3& a, const Vec3& b, const Vec3& c) {
        return std::make_shared<CSG::Polygon>(std::vector<Vec3>{a, b, c});
    };
    const Vec3 s0(0, 0, 0), s1(0, 0, 10);
    struct Case {
        const char* name;
        CSG::PolygonList polygons;
    };
    const Case cases[] = {
        {"book", {tri(s0, s1, Vec3(5, 0, 5)), tri(s1, s0, Vec3(0, 5, 5)), tri(s0, s1, Vec3(-5, -5, 5))}},
        {"against each other", {tri(s0, s1, Vec3(5, 0, 5)), tri(s0, s1, Vec3(0, 5, 5))}},
    };
    for (const Case& c : cases) {
        MeshBoolean engine;
        const auto m = engine.polygonsToMesh(c.polygons);
        EXPECT_EQ(m->n_faces(), c.polygons.size()) << c.name;
        EXPECT_EQ(engine.openEdges(), boundaryHalfedges(*m)) << c.name;
        EXPECT_GT(engine.openEdges(), 0) << c.name;
    }
}

TEST(MeshBoolean, MeshToPolygonsSkipsDegenerateFacesAndFansLargerOnes)
{
    OMesh m;
    auto v = [&](double x, double y, double z) { return m.add_vertex(Vec3(x, y, z)); };
    const auto a = v(0, 0, 0), b = v(1, 0, 0), c = v(2, 0, 0), d = v(0, 1, 0);
    const auto e = v(5, 0, 0), f = v(6, 0, 0), g = v(6, 1, 0), h = v(5, 1, 0);
    const auto p = v(9, 0, 0), q = v(9 + 5e-8, 0, 0), r = v(9, 1, 0);
    m.add_face(a, b, c);     // collinear
    m.add_face(a, c, d);     // fine
    m.add_face(p, q, r);     // an edge shorter than 1e-7
    m.add_face(std::vector<OMesh::VertexHandle>{e, f, g, h});  // a quad: two triangles
    CSG::PolygonList out;
    MeshBoolean::meshToPolygons(m, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->vertices.size(), 3u);
    EXPECT_NEAR(out[0]->plane.normal.z(), 1.0, 1e-12);
    EXPECT_NEAR(BooleanTestMeshes::area(*out[1]) + BooleanTestMeshes::area(*out[2]), 1.0, 1e-12);
}

TEST(MeshBoolean, SheetsTouchingAtAnEdgeOrCornerGetTheirOwnVertices)
{
    // Cubes touching along one edge, or at one corner: the mesh can hold
    // only two faces at an edge and one fan at a vertex, so each cube keeps
    // its own copies of the shared corners. No triangle is dropped and the
    // result stays closed.
    struct Case {
        const char* name;
        Vec3 offset;
    };
    const Case cases[] = {{"edge", Vec3(20, 20, 0)}, {"corner", Vec3(20, 20, 20)}};
    for (const Case& c : cases) {
        const auto a = cube();
        const auto b = cube(c.offset);
        MeshBoolean engine;
        const auto u = apply(&MeshBoolean::unite, *a, {b}, &engine);
        EXPECT_EQ(u->n_faces(), 24u) << c.name;
        EXPECT_EQ(u->n_vertices(), 16u) << c.name;
        EXPECT_TRUE(isClosed(*u, engine)) << c.name;
        EXPECT_NEAR(signedVolume(*u), 16000.0, 1e-6) << c.name;
    }
}

TEST(MeshBoolean, ProgressNeverGoesBackAndFollowsTheSteps)
{
    const auto a = MeshGenerate::sphere(64, 10.0);
    const auto b = transformed(*a, Vec3(5, 0, 0));
    const auto c = transformed(*a, Vec3(0, 5, 0));
    struct Case {
        Operation op;
        double from;
        double to;
        std::vector<int> marks;  // values that must be reported
    };
    // With two other meshes the first step ends at from + 0.45 (to - from),
    // the second at from + 0.9 (to - from).
    const Case cases[] = {{&MeshBoolean::unite, 0, 100, {0, 45, 90, 100}},
                          {&MeshBoolean::subtraction, 20, 60, {38, 56, 60}},
                          {&MeshBoolean::intersection, 0, 100, {45, 90, 100}}};
    for (const Case& k : cases) {
        MeshBoolean engine;
        std::vector<int> rates;
        int finished = 0;
        QObject::connect(&engine, &MeshBoolean::signalProgressRate,
                         [&](int rate) { rates.push_back(rate); });
        QObject::connect(&engine, &MeshBoolean::signalFinish, [&] { ++finished; });
        QList<OMesh*> others{b.get(), c.get()};
        (engine.*k.op)(a.get(), others, k.from, k.to);
        EXPECT_EQ(finished, 1);
        ASSERT_FALSE(rates.empty());
        EXPECT_EQ(rates.back(), static_cast<int>(k.to));
        for (size_t i = 1; i < rates.size(); ++i)
            EXPECT_GE(rates[i], rates[i - 1]) << "progress went back";
        for (int mark : k.marks)
            EXPECT_NE(std::find(rates.begin(), rates.end(), mark), rates.end()) << mark;
        for (int rate : rates)
            EXPECT_GE(rate, k.op == &MeshBoolean::unite ? 0 : static_cast<int>(k.from));
    }
}

TEST(MeshBoolean, CancellingMidWayStopsEarlyAndLeavesTheInputsAlone)
{
    // 16128 faces each: clipping passes several progress points.
    const auto a = MeshGenerate::sphere(128, 10.0);
    const auto b = transformed(*a, Vec3(4, 3, 2));
    const Snapshot beforeA(*a);
    const Snapshot beforeB(*b);

    MeshBoolean engine;
    std::vector<int> rates;
    int finished = 0;
    QObject::connect(&engine, &MeshBoolean::signalProgressRate, [&](int rate) {
        rates.push_back(rate);
        if (rate >= 20)
            engine.cancelled = true;  // what the dialog's cancel button does
    });
    QObject::connect(&engine, &MeshBoolean::signalFinish, [&] { ++finished; });
    const auto result = engine.unite(a.get(), {b.get()}, 0, 100);

    EXPECT_TRUE(engine.cancelled);
    EXPECT_EQ(finished, 1);
    ASSERT_FALSE(rates.empty());
    EXPECT_GE(rates.back(), 20);
    EXPECT_LT(rates.back(), 50) << "stopped at the next progress point";
    EXPECT_TRUE(Snapshot(*a) == beforeA);
    EXPECT_TRUE(Snapshot(*b) == beforeB);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->n_faces(), 0u);

    // The flag stays set: a later call stops at once.
    rates.clear();
    const auto again = engine.subtraction(a.get(), {b.get()}, 0, 100);
    EXPECT_EQ(again->n_faces(), 0u);
    EXPECT_TRUE(Snapshot(*a) == beforeA);
}
