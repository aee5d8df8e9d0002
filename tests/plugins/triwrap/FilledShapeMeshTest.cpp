/*
 * Tests the static helpers of FilledShapeMesh that turn a bitmap or closed outlines into a flat
 * triangle mesh in the z = 0 plane, and then smooth or extrude it. The pixel cases check that
 * marked pixels become vertices in row order and triangles where a pixel's neighbours allow, the
 * same across several image formats. The outline cases check segment crossing, picking a marker
 * point inside a walk, filling with a hole, and emptying the mesh on input too small to fill.
 * Several calls start from a mesh with leftover content to show that the result replaces it.
 */
#include "plugins/triwrap/FilledShapeMesh.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <vector>

using ZEL::FilledShapeMesh;
using ZEL::OMesh;
using ZEL::Outline;
using ZEL::OutlineList;
using ZEL::Vec3;

namespace {

QImage whiteImage(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}

// An 8 by 8 white image with the listed (x, y) pixels set to one non-white colour, the pixels the
// tests treat as shape.
QImage withDarkPixels(const std::vector<std::pair<int, int>>& pixels,
                      QImage::Format format = QImage::Format_RGB32)
{
    QImage image = whiteImage(8, 8, format);
    for (const auto& p : pixels)
        image.setPixelColor(p.first, p.second, QColor(99, 255, 255));
    return image;
}

// Axis-aligned rectangle walked in the given direction, points every 1.0.
Outline rectangle(double x0, double y0, double x1, double y1, bool anticlockwise = true)
{
    Outline o;
    // Each side starts at its own corner and stops before the next, so every corner appears once:
    // a 3 by 2 rectangle gives 3 + 2 + 3 + 2 = 10 points.
    for (double x = x0; x < x1; x += 1)
        o.append(Vec3(x, y0, 0));
    for (double y = y0; y < y1; y += 1)
        o.append(Vec3(x1, y, 0));
    for (double x = x1; x > x0; x -= 1)
        o.append(Vec3(x, y1, 0));
    for (double y = y1; y > y0; y -= 1)
        o.append(Vec3(x0, y, 0));
    // Reversing the whole list walks the same points clockwise.
    if (!anticlockwise)
        std::reverse(o.begin(), o.end());
    return o;
}

// Two triangles over a 10 by 10 square, both ordered anticlockwise seen from +z, so their normals
// point up.
OMesh flatSquare()
{
    OMesh mesh;
    auto a = mesh.add_vertex(Vec3(0, 0, 0));
    auto b = mesh.add_vertex(Vec3(10, 0, 0));
    auto c = mesh.add_vertex(Vec3(10, 10, 0));
    auto d = mesh.add_vertex(Vec3(0, 10, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(a, c, d);
    return mesh;
}

// Counts edges with a face on one side only; zero means the surface is closed.
int boundaryEdges(const OMesh& mesh)
{
    int n = 0;
    for (auto e : mesh.edges())
        n += mesh.is_boundary(e);
    return n;
}

}  // namespace

TEST(FilledShapeMesh, PixelMeshFacesAndTheQuickAnswerAgree)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pixels;
        int vertices;
        int faces;
    };
    // In these cases a face comes from a pixel with its right and lower neighbours, and a second
    // one when the lower-right is marked too: the 2 by 2 block gives 2, right-and-lower gives 1,
    // and the last-column case, whose three pixels lack the upper-left one, gives none.
    const Case cases[] = {
        {"white", {}, 0, 0},
        {"2 x 2 block", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, 4, 2},
        {"right, lower-right only", {{3, 3}, {4, 3}, {4, 4}}, 3, 0},
        {"right and lower", {{3, 3}, {4, 3}, {3, 4}}, 3, 1},
        {"on the last column", {{7, 3}, {7, 4}, {6, 4}}, 3, 0},
        {"diagonal", {{1, 1}, {2, 2}, {3, 3}}, 3, 0},
    };
    // The same counts are expected in each format, Indexed8 included, after convertToFormat.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888,
                                      QImage::Format_RGBA8888, QImage::Format_Indexed8};
    for (QImage::Format format : formats) {
        for (const Case& c : cases) {
            QImage image = withDarkPixels(c.pixels);
            image = image.convertToFormat(format);
            OMesh mesh;
            // The stray vertex shows the call clears the mesh first; even the white image ends
            // with no vertices.
            mesh.add_vertex(Vec3(1, 1, 1));
            const bool made = FilledShapeMesh::meshFromPixels(image, mesh);
            EXPECT_EQ(made, c.faces > 0) << c.name << " format " << format;
            // pixelsMakeFace must answer yes exactly when the full build gives faces.
            EXPECT_EQ(FilledShapeMesh::pixelsMakeFace(image), c.faces > 0) << c.name;
            EXPECT_EQ(static_cast<int>(mesh.n_vertices()), c.vertices) << c.name;
            EXPECT_EQ(static_cast<int>(mesh.n_faces()), c.faces) << c.name;
            for (auto f : mesh.faces())
                EXPECT_NEAR(mesh.normal(f).z(), 1.0, 1e-12) << c.name;
        }
    }
}

TEST(FilledShapeMesh, PixelVerticesAreNumberedRowByRow)
{
    // Vertices follow rows, then columns within a row, whatever order the pixels are listed in:
    // (0, 0) is listed last but numbered 0.
    const QImage image = withDarkPixels({{5, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {0, 0}});
    OMesh mesh;
    ASSERT_TRUE(FilledShapeMesh::meshFromPixels(image, mesh));
    const Vec3 expected[] = {Vec3(0, 0, 0), Vec3(5, 1, 0), Vec3(2, 2, 0),
                             Vec3(3, 2, 0), Vec3(2, 3, 0), Vec3(3, 3, 0)};
    ASSERT_EQ(mesh.n_vertices(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.vertexPoint(i), expected[i]);
    // The block at (2, 2) gives the triangle pixel, right, lower, then the lower-right pixel with
    // lower and right.
    EXPECT_EQ(mesh.faceVertexIndices(0), ZEL::Vec3i(2, 3, 4));
    EXPECT_EQ(mesh.faceVertexIndices(1), ZEL::Vec3i(5, 4, 3));
}

TEST(FilledShapeMesh, SmoothingAveragesNeighboursInPlace)
{
    // A fan round an interior centre: the centre moves to its ring's mean;
    // the boundary ring vertices average their boundary neighbours only.
    OMesh mesh;
    auto c = mesh.add_vertex(Vec3(1, 1, 0));
    std::vector<OMesh::VertexHandle> ring;
    const Vec3 corners[] = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 0)};
    for (const Vec3& p : corners)
        ring.push_back(mesh.add_vertex(p));
    for (int k = 0; k < 4; ++k)
        mesh.add_face(c, ring[k], ring[(k + 1) % 4]);
    // A vertex with no neighbours; the test expects it to end at the origin.
    auto lonely = mesh.add_vertex(Vec3(7, 7, 7));

    // smoothMesh returns true and moves points in place, one vertex at a time in index order, so
    // the centre at index 0 moves first.
    EXPECT_TRUE(FilledShapeMesh::smoothMesh(mesh));
    EXPECT_EQ(mesh.point(c), Vec3(2, 2, 0));
    // Vertex 1 (0, 0) averages (4, 0) and (0, 4), which have not moved yet.
    EXPECT_EQ(mesh.point(ring[0]), Vec3(2, 2, 0));
    // Vertex 2 (4, 0) averages the moved vertex 1 and (4, 4).
    EXPECT_EQ(mesh.point(ring[1]), Vec3(3, 3, 0));
    EXPECT_EQ(mesh.point(lonely), Vec3(0, 0, 0));
}

TEST(FilledShapeMesh, SegmentCrossingCases)
{
    struct Case {
        const char* name;
        Vec3 a, b, c, d;
        bool crosses;
        Vec3 point;
    };
    // A crossing counts only when each segment passes through the inside of the other: touching at
    // an end, an end lying on the other segment, parallel lines and collinear overlap all give
    // false.
    const Case cases[] = {
        {"cross", Vec3(0, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 0), Vec3(4, 0, 0), true, Vec3(2, 2, 0)},
        {"off centre", Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(3, -1, 0), Vec3(3, 3, 0), true,
         Vec3(3, 0, 0)},
        {"touching at an end", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), false,
         Vec3()},
        {"end on the other segment", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(2, 0, 0), Vec3(2, 4, 0),
         false, Vec3()},
        {"short of it", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(2, 1, 0), Vec3(2, 4, 0), false, Vec3()},
        {"parallel", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 1, 0), Vec3(4, 1, 0), false, Vec3()},
        {"collinear overlap", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(2, 0, 0), Vec3(6, 0, 0), false,
         Vec3()},
        {"tilted crossing", Vec3(0, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 1), Vec3(4, 0, -1), true, Vec3(2, 2, 0)},
        {"not in one plane", Vec3(0, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 1), Vec3(4, 0, 1), false, Vec3()},
    };
    for (const Case& c : cases) {
        // The point starts at a sentinel and must be left untouched when there is no crossing.
        Vec3 point(-9, -9, -9);
        EXPECT_EQ(FilledShapeMesh::segmentCrossing(c.a, c.b, c.c, c.d, point), c.crosses)
            << c.name;
        if (c.crosses)
            EXPECT_NEAR((point - c.point).length(), 0.0, 1e-9) << c.name;
        else
            EXPECT_EQ(point, Vec3(-9, -9, -9)) << c.name;
    }
}

TEST(FilledShapeMesh, InteriorPointLiesOnTheLeftOfTheWalk)
{
    Vec3 point(-1, -1, -1);
    Outline nine = rectangle(0, 0, 3, 2);
    // Dropping the last of the 10 points leaves nine, which the function refuses, leaving point as
    // it was.
    nine.removeLast();
    ASSERT_EQ(nine.size(), 9);
    EXPECT_FALSE(FilledShapeMesh::findInteriorPoint(nine, point));
    EXPECT_EQ(point, Vec3(-1, -1, -1));

    // Unit edges: every probe is 0.5 long and none meets another edge, so
    // the first edge's wins.
    ASSERT_TRUE(FilledShapeMesh::findInteriorPoint(rectangle(0, 0, 5, 5), point));
    // The first edge runs from (0, 0) to (1, 0); its midpoint (0.5, 0) moved 0.5 to its left,
    // which is +y for that direction, gives (0.5, 0.5).
    EXPECT_NEAR((point - Vec3(0.5, 0.5, 0)).length(), 0.0, 1e-12);

    // Clockwise: outside.
    ASSERT_TRUE(FilledShapeMesh::findInteriorPoint(rectangle(0, 0, 5, 5, false), point));
    EXPECT_TRUE(point.x() < 0 || point.y() < 0 || point.x() > 5 || point.y() > 5);

    // Long edges: probes are cut back halfway to the edges they cross, and
    // the marker still ends inside a thin anticlockwise strip.
    Outline strip = {Vec3(0, 0, 0),  Vec3(100, 0, 0), Vec3(100, 1, 0), Vec3(87, 1, 0),
                     Vec3(66, 1, 0), Vec3(45, 1, 0),  Vec3(33, 1, 0),  Vec3(21, 1, 0),
                     Vec3(9, 1, 0),  Vec3(0, 1, 0)};
    // The marker must land strictly inside the strip, 0 < y < 1, although edges such as 0 to 100
    // along y = 0 are far longer than the strip is wide.
    ASSERT_TRUE(FilledShapeMesh::findInteriorPoint(strip, point));
    EXPECT_GT(point.y(), 0.0);
    EXPECT_LT(point.y(), 1.0);
    EXPECT_GT(point.x(), 0.0);
    EXPECT_LT(point.x(), 100.0);
}

TEST(FilledShapeMesh, RemeshFillsOutlinesAndCarvesMarkedHoles)
{
    // Outer outline walked clockwise (x right, y up), so its marker falls
    // outside; the inner one anticlockwise, so its marker marks the hole.
    OutlineList outlines = {rectangle(0, 0, 10, 10, false), rectangle(3, 3, 7, 7, true)};
    OMesh mesh;
    mesh.add_vertex(Vec3(1, 2, 3));
    // The seeded vertex must be gone afterwards: the 56 vertices are the 40 points of the outer
    // walk and the 16 of the inner one.
    FilledShapeMesh::remeshFromOutlines(mesh, outlines);
    ASSERT_GT(mesh.n_faces(), 0u);
    double area = 0;
    for (auto f : mesh.faces()) {
        EXPECT_NEAR(mesh.normal(f).z(), 1.0, 1e-9);
        const auto idx = mesh.faceVertexIndices(f.idx());
        const Vec3 a = mesh.vertexPoint(idx.raw(0));
        const Vec3 b = mesh.vertexPoint(idx.raw(1));
        const Vec3 c = mesh.vertexPoint(idx.raw(2));
        // Signed triangle area from the z of the cross product; with every normal +z these add up
        // to the filled area, 100 minus the hole's 16 = 84.
        area += 0.5 * cross(b - a, c - a).z();
        const Vec3 centre = (a + b + c) / 3.0;
        // No triangle centre may lie inside the hole's square.
        EXPECT_FALSE(centre.x() > 3 && centre.x() < 7 && centre.y() > 3 && centre.y() < 7);
    }
    EXPECT_NEAR(area, 84.0, 1e-9);
    // Both outlines' points, nothing added on the segments.
    EXPECT_EQ(mesh.n_vertices(), 56u);
}

TEST(FilledShapeMesh, RemeshOfTooLittleGivesAnEmptyMesh)
{
    // A list with no outlines, a two-point outline, an empty outline beside a single point, and
    // four collinear points must each leave nothing to fill.
    const OutlineList cases[] = {
        {},
        {Outline{Vec3(0, 0, 0), Vec3(1, 0, 0)}},
        {Outline{}, Outline{Vec3(0, 0, 0)}},
        {Outline{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}},
    };
    for (const OutlineList& outlines : cases) {
        // Starting from the full square shows that the call empties the mesh rather than leaving
        // it as it was.
        OMesh mesh = flatSquare();
        FilledShapeMesh::remeshOutline(outlines, {}, mesh);
        EXPECT_EQ(mesh.n_vertices(), 0u);
        EXPECT_EQ(mesh.n_faces(), 0u);
    }
}

TEST(FilledShapeMesh, ExtrusionClosesTheShape)
{
    OMesh mesh = flatSquare();
    // Extruded by 50 with an empty image: the square's four vertices gain copies at z = -50 as
    // vertices 4 to 7.
    ASSERT_TRUE(FilledShapeMesh::extrudeShape(QImage(), 50.0, mesh));
    EXPECT_EQ(mesh.n_vertices(), 8u);
    // 12 faces = 2 on top, 2 on the bottom and 2 for each of the 4 side quads.
    EXPECT_EQ(mesh.n_faces(), 12u);
    // No boundary edge is left, so the slab is closed.
    EXPECT_EQ(boundaryEdges(mesh), 0);
    for (int v = 4; v < 8; ++v)
        EXPECT_EQ(mesh.vertexPoint(v).z(), -50.0);
    // Every face points away from the middle of the slab.
    const Vec3 middle(5, 5, -25);
    for (auto f : mesh.faces()) {
        const Vec3 a = mesh.vertexPoint(mesh.faceVertexIndices(f.idx()).raw(0));
        EXPECT_GT(dot(mesh.normal(f), a - middle), 0.0) << f.idx();
    }

    // A mesh with a vertex but no faces is refused and keeps that vertex.
    OMesh empty;
    empty.add_vertex(Vec3(0, 0, 0));
    EXPECT_FALSE(FilledShapeMesh::extrudeShape(QImage(), 50.0, empty));
    EXPECT_EQ(empty.n_vertices(), 1u);
}
