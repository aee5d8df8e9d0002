#include "BooleanTestMeshes.h"

#include "app/model/MeshBoolean.h"
#include "app/model/PolygonLoops.h"
#include "app/model/PolygonSoupMesher.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ZEL;
using BooleanTestMeshes::boundaryHalfedges;
using BooleanTestMeshes::cube;
using BooleanTestMeshes::signedVolume;

namespace {

CSG::PolygonPtr tri(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return std::make_shared<CSG::Polygon>(std::vector<Vec3>{a, b, c});
}

CSG::PolygonList cubeSoup()
{
    CSG::PolygonList list;
    MeshBoolean::meshToPolygons(*cube(), list);
    return list;
}

PolygonLoops loopsOf(const std::vector<std::vector<int>>& loops)
{
    PolygonLoops out;
    for (const auto& l : loops) {
        out.ids.insert(out.ids.end(), l.begin(), l.end());
        out.start.push_back(out.ids.size());
    }
    out.flat.assign(out.ids.size(), 0);
    return out;
}

std::vector<std::vector<int>> asLists(const PolygonLoops& loops)
{
    std::vector<std::vector<int>> out;
    for (size_t l = 0; l < loops.count(); ++l)
        out.emplace_back(loops.ids.begin() + static_cast<std::ptrdiff_t>(loops.start[l]),
                         loops.ids.begin() + static_cast<std::ptrdiff_t>(loops.start[l + 1]));
    return out;
}

}  // namespace

TEST(PolygonLoops, CompactAndCancelFinsTidyDegenerateLoops)
{
    using Lists = std::vector<std::vector<int>>;
    struct Case {
        const char* name;
        Lists in;
        bool fins;  // also cancel fins
        Lists out;
    };
    const Case cases[] = {
        {"repeated neighbours and wrap", {{1, 1, 2, 3, 1}}, false, {{1, 2, 3}}},
        {"too few corners", {{1, 2, 1}, {4, 5, 6}}, false, {{4, 5, 6}}},
        {"figure eight splits", {{1, 2, 3, 1, 4, 5}}, false, {{1, 2, 3}, {1, 4, 5}}},
        {"opposite pair cancels", {{1, 2, 3}, {3, 2, 1}, {7, 8, 9}}, true, {{7, 8, 9}}},
        {"rotated opposite pair cancels", {{1, 2, 3, 4}, {2, 1, 4, 3}}, true, {}},
        {"same direction stays", {{1, 2, 3}, {2, 3, 1}}, true, {{1, 2, 3}, {2, 3, 1}}},
    };
    for (const Case& c : cases) {
        PolygonLoops loops = loopsOf(c.in);
        loops.compact();
        if (c.fins)
            loops.cancelFins();
        EXPECT_EQ(asLists(loops), c.out) << c.name;
    }
}

TEST(PolygonLoops, OpenEdgesAreThoseWithoutAPartner)
{
    // Two triangles sharing the edge 1-2: the four outer edges are open.
    const PolygonLoops loops = loopsOf({{0, 1, 2}, {2, 1, 3}});
    const std::vector<size_t> open = loops.openEdges(4);
    EXPECT_EQ(open, (std::vector<size_t>{0, 2, 4, 5}));
    EXPECT_EQ(loops.loopsOf(open), (std::vector<size_t>{0, 0, 1, 1}));
}

TEST(PolygonSoupMesher, SoupsLeftByTheClippingCloseIntoOneSolid)
{
    // A closed cube soup, damaged the ways the clipping damages it: each
    // must come back closed, with the cube's volume, and no triangle lost.
    struct Case {
        const char* name;
        std::function<void(CSG::PolygonList&)> damage;
    };
    const double noise = 4e-6;  // below the clipping's plane tolerance
    const Case cases[] = {
        {"untouched", [](CSG::PolygonList&) {}},
        {"corner computed twice a little apart",
         [&](CSG::PolygonList& l) {
             for (Vec3& v : l.front()->vertices)
                 if (v == Vec3(10, 10, 10))
                     v = Vec3(10 + noise, 10 - noise, 10 + noise);
         }},
        {"a doubled sliver on a face",
         [](CSG::PolygonList& l) {
             // Two copies of one tiny triangle the same way round: the
             // surplus one goes.
             const Vec3 a(10, 0, 0), b(10, 0.001, 0), c(10, 0, 0.001);
             l.push_back(tri(a, b, c));
             l.push_back(tri(a, b, c));
             l.push_back(tri(a, c, b));
         }},
        {"a flat bubble on a corner",
         [](CSG::PolygonList& l) {
             // A closed tetrahedron no thicker than 1e-5, hanging on the
             // cube at one corner: it bounds nothing and goes.
             const Vec3 a(10, 10, 10), b(9.99, 10, 10), c(9.99, 9.99, 10);
             const Vec3 d(9.995, 9.997, 10.00001);
             l.push_back(tri(a, b, c));
             l.push_back(tri(b, a, d));
             l.push_back(tri(c, b, d));
             l.push_back(tri(a, c, d));
         }},
        {"a fin of no volume",
         [](CSG::PolygonList& l) {
             const Vec3 a(0, 0, 10), b(1, 0, 10), c(0, 1, 10);
             l.push_back(tri(a, b, c));
             l.push_back(tri(a, c, b));
         }},
    };
    for (const Case& c : cases) {
        CSG::PolygonList soup = cubeSoup();
        c.damage(soup);
        const PolygonSoupMesher::Result r = PolygonSoupMesher::build(std::move(soup));
        ASSERT_TRUE(r.mesh) << c.name;
        EXPECT_TRUE(soup.empty()) << c.name;
        EXPECT_EQ(r.openEdges, 0) << c.name;
        EXPECT_EQ(r.openEdges, boundaryHalfedges(*r.mesh)) << c.name;
        EXPECT_EQ(r.detachedFaces, 0) << c.name;
        EXPECT_EQ(r.mesh->n_vertices(), 8u) << c.name;
        EXPECT_NEAR(signedVolume(*r.mesh), 8000.0, 1e-3) << c.name;
    }
}

TEST(PolygonSoupMesher, OpenSoupsAreReportedNotHidden)
{
    // A cube without one of its sides is open far beyond any tolerance:
    // nothing is invented to close it.
    CSG::PolygonList soup = cubeSoup();
    soup.erase(soup.begin(), soup.begin() + 2);
    const PolygonSoupMesher::Result r = PolygonSoupMesher::build(std::move(soup));
    EXPECT_EQ(r.mesh->n_faces(), 10u);
    EXPECT_GT(r.openEdges, 0);
    EXPECT_EQ(r.openEdges, boundaryHalfedges(*r.mesh));
}

// A sheet hanging into a closed tetrahedron from one of its edges, running
// along that edge the same way as the tetrahedron's face there: that face
// arrives last and finds the edge taken on its side. It takes its own copy
// of one corner of the edge and keeps the other two, whichever of its edges
// is the taken one.
TEST(PolygonSoupMesher, ATriangleFindingOneOfItsEdgesTakenCopiesOneCorner)
{
    const Vec3 p0(0, 0, 0), p1(10, 0, 0), p3(0, 10, 0), p4(0, 0, 10);
    const Vec3 inside(2, 2, 2);
    struct Case {
        const char* what;
        Vec3 a, b, c;  // the last face, from the corner it starts at
    };
    const Case cases[] = {
        {"the first edge taken", p0, p1, p4},
        {"the second edge taken", p4, p0, p1},
        {"the third edge taken", p1, p4, p0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSG::PolygonList soup;
        soup.push_back(tri(p0, p1, inside));  // the sheet, along p0 -> p1
        soup.push_back(tri(p1, p0, p3));
        soup.push_back(tri(p0, p4, p3));
        soup.push_back(tri(p1, p3, p4));
        soup.push_back(tri(c.a, c.b, c.c));  // along p0 -> p1 too
        const PolygonSoupMesher::Result r = PolygonSoupMesher::build(std::move(soup));
        ASSERT_TRUE(r.mesh);
        EXPECT_EQ(r.mesh->n_faces(), 5u);
        EXPECT_EQ(r.detachedFaces, 1);
        // Five corners and one copy.
        EXPECT_EQ(r.mesh->n_vertices(), 6u);
        EXPECT_EQ(r.openEdges, boundaryHalfedges(*r.mesh));
    }
}

// Two folded sheets hang inside the same tetrahedron, each along two of its
// edges, and arrive before its faces: some faces then find an edge taken
// after a corner of theirs had to be copied already. Such a face still
// looks at its remaining edges and copies only the corners it must, not all
// three: six corners and four copies.
TEST(PolygonSoupMesher, ATriangleWithACopiedCornerStillChecksItsLaterEdges)
{
    const Vec3 p0(0, 0, 0), p1(10, 0, 0), p3(0, 10, 0), p4(0, 0, 10);
    const Vec3 inside(2, 2, 2), fold(1, 2, 3);
    CSG::PolygonList soup;
    soup.push_back(tri(fold, p0, p4));  // the first sheet, along p0 -> p4 -> p3
    soup.push_back(tri(p3, fold, p4));
    soup.push_back(tri(p4, inside, p3));  // the second, along p1 -> p3 -> p4
    soup.push_back(tri(p3, inside, p1));
    soup.push_back(tri(p1, p0, p3));
    soup.push_back(tri(p4, p3, p0));
    soup.push_back(tri(p3, p4, p1));
    soup.push_back(tri(p0, p1, p4));
    const PolygonSoupMesher::Result r = PolygonSoupMesher::build(std::move(soup));
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->n_faces(), 8u);
    EXPECT_EQ(r.detachedFaces, 2);
    EXPECT_EQ(r.mesh->n_vertices(), 10u);
    EXPECT_EQ(r.openEdges, boundaryHalfedges(*r.mesh));
}
