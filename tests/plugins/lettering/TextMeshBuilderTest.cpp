/*
 * Checks how text becomes a closed slab. The text is drawn into an image whose size follows its
 * lines. Each inked pixel becomes a vertex of a grid mesh, triangulated from the bottom row up,
 * and the slab is scaled to a height and depth. The slab's boundary is walked into outline loops.
 * Helpers build images with chosen inked pixels, and a two-triangle square, to probe spike removal
 * and the outline walk.
 */
#include "plugins/lettering/text/TextMeshBuilder.h"

#include "LetteringTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

using LetteringTest::boxOf;
using LetteringTest::plainFont;
using ZEL::OMesh;
using ZEL::Vec3;
using ZEL::Trelsim::TextMeshBuilder;

namespace {

// Makes a white image with the listed pixels set to (254, 255, 255); that one step off white is
// enough to count as ink.
QImage inkImage(int w, int h, const std::vector<std::pair<int, int>>& ink)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (const auto& p : ink)
        image.setPixel(p.first, p.second, qRgb(254, 255, 255));
    return image;
}

// The unit square as the triangles (0, 1, 2) and (0, 2, 3) of its corners
// (0, 0), (1, 0), (1, 1) and (0, 1), in that vertex order.
void addUnitSquare(OMesh& mesh)
{
    const auto a = mesh.add_vertex(Vec3(0, 0, 0));
    const auto b = mesh.add_vertex(Vec3(1, 0, 0));
    const auto c = mesh.add_vertex(Vec3(1, 1, 0));
    const auto d = mesh.add_vertex(Vec3(0, 1, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(a, c, d);
}

}  // namespace

TEST(TextMeshBuilder, ImageSizeFollowsLinesAndLongestLine)
{
    struct Case {
        const char* text;
        QSize size;
    };
    // Height is 150 per line plus 150, and width is 150 per character of the longest line.
    // "ab\n\ncde" has three lines and a longest line of three, so it gives 450 x 600; the empty
    // text is one line with no characters.
    const Case cases[] = {
        {"I", QSize(150, 300)},
        {"A\nB", QSize(150, 450)},
        {"ab\n\ncde", QSize(450, 600)},
        {"", QSize(0, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMeshBuilder::imageSize(QString::fromUtf8(c.text)), c.size) << c.text;
    const QImage two = TextMeshBuilder::renderText(QStringLiteral("A\nB"), plainFont());
    EXPECT_EQ(two.size(), QSize(150, 450));
    EXPECT_EQ(two.format(), QImage::Format_RGB888);
    // Both letters drawn, one above the other.
    auto inkInRows = [&two](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < two.width(); ++x)
                if (two.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    // Split at half height, 225, each half must hold non-white pixels.
    EXPECT_TRUE(inkInRows(0, 225));
    EXPECT_TRUE(inkInRows(225, 450));
}

TEST(TextMeshBuilder, GridMeshRowsFromTheBottom)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ink;  // image x, y (y down)
        int faces;
    };
    // 4 x 4 image; row counter i = 3 - y.
    const Case cases[] = {
        {"2 x 2 block", {{1, 2}, {2, 2}, {1, 1}, {2, 1}}, 2},
        {"A, B and D", {{1, 2}, {2, 2}, {2, 1}}, 1},
        {"A, C and D", {{1, 2}, {1, 1}, {2, 1}}, 1},
        {"B, C and D, no A", {{2, 2}, {1, 1}, {2, 1}}, 0},
        {"anti-aliased grey counts", {{0, 3}, {1, 3}, {0, 2}}, 1},
    };
    // The block's corners are A = (1, 2) and B = (2, 2) in the lower row, with C = (1, 1) and D =
    // (2, 1) above. A cell with three inked corners gives triangle A-B-D or A-C-D, but nothing
    // without A.
    for (const Case& c : cases) {
        OMesh mesh;
        const bool made = TextMeshBuilder::gridMesh(inkImage(4, 4, c.ink), mesh);
        EXPECT_EQ(made, c.faces > 0) << c.name;
        EXPECT_EQ(static_cast<int>(mesh.n_faces()), c.faces) << c.name;
        // Each inked pixel becomes one vertex, even when no face uses it.
        EXPECT_EQ(mesh.n_vertices(), c.ink.size()) << c.name;
        // Triangles are wound so that their normals point up, along +z.
        for (auto f : mesh.faces())
            EXPECT_GT(mesh.normal(f).z(), 0.99) << c.name;
    }
    OMesh mesh;
    // Vertices are numbered from the bottom row: image (0, 3) becomes vertex 0 at (0, 0), and
    // image (3, 0) becomes vertex 1 at (3, 3).
    TextMeshBuilder::gridMesh(inkImage(4, 4, {{3, 0}, {0, 3}}), mesh);
    EXPECT_EQ(mesh.vertexPoint(0), Vec3(0, 0, 0));
    EXPECT_EQ(mesh.vertexPoint(1), Vec3(3, 3, 0));
}

TEST(TextMeshBuilder, LetterISlabHasTheAskedHeightAndDepth)
{
    struct Case {
        double x;
        int depth;
    };
    // Height is x / 0.6, which is 50 for x = 30; the depth stays 30 for 30.7 just as for 30.
    for (const Case& c : {Case{30.0, 30}, Case{30.7, 30}}) {
        OMesh mesh;
        ASSERT_TRUE(TextMeshBuilder::buildTextMesh(QStringLiteral("I"), plainFont(), c.x, mesh));
        const auto box = boxOf(mesh);
        EXPECT_NEAR(box.extent().y(), c.x / 0.6, 1e-6) << c.x;
        EXPECT_NEAR(box.extent().z(), c.depth, 1e-9) << c.x;
        EXPECT_NEAR(box.centre().x(), 0.0, 1e-6);
        EXPECT_NEAR(box.centre().y(), 0.0, 1e-6);
        EXPECT_EQ(LetteringTest::boundaryEdges(mesh), 0);
    }
}

TEST(TextMeshBuilder, LetterOIsAClosedSlabWithOneHole)
{
    OMesh mesh;
    ASSERT_TRUE(TextMeshBuilder::buildTextMesh(QStringLiteral("O"), plainFont(), 20.0, mesh));
    EXPECT_EQ(LetteringTest::boundaryEdges(mesh), 0);
    // Isolated vertices left by the triangulation do not count.
    long used = 0;
    for (auto v : mesh.vertices())
        used += !mesh.is_isolated(v);
    // A closed surface with one hole through it has V - E + F = 0, against 2 for a slab without a
    // hole.
    const long euler = used - static_cast<long>(mesh.n_edges()) + static_cast<long>(mesh.n_faces());
    EXPECT_EQ(euler, 0);
}

TEST(TextMeshBuilder, NothingToMakeGivesNoFacesAndNoNaN)
{
    OMesh mesh;
    // Empty and blank text give false and no faces; the same mesh is reused across the calls.
    EXPECT_FALSE(TextMeshBuilder::buildTextMesh(QString(), plainFont(), 30.0, mesh));
    EXPECT_EQ(mesh.n_faces(), 0u);
    EXPECT_FALSE(TextMeshBuilder::buildTextMesh(QStringLiteral("   "), plainFont(), 30.0, mesh));
    EXPECT_EQ(mesh.n_faces(), 0u);

    // Ink one pixel row high, and a single dot.
    QImage row(40, 10, QImage::Format_RGB888);
    row.fill(Qt::white);
    // A 30 x 1 black bar puts ink only one pixel row high, and that yields no slab.
    QPainter(&row).fillRect(5, 5, 30, 1, Qt::black);
    EXPECT_FALSE(TextMeshBuilder::buildFromImage(row, 30.0, mesh));
    EXPECT_EQ(mesh.n_faces(), 0u);
    EXPECT_TRUE(LetteringTest::allFinite(mesh));
    // A lone inked pixel likewise yields nothing.
    EXPECT_FALSE(TextMeshBuilder::buildFromImage(inkImage(8, 8, {{4, 4}}), 30.0, mesh));
    EXPECT_EQ(mesh.n_faces(), 0u);
}

TEST(TextMeshBuilder, SpikesAreTrimmedAndVerticesKept)
{
    // A square of two triangles with a third hanging off corner (1, 1)
    // by two boundary edges: that triangle goes, the square stays.
    OMesh mesh;
    addUnitSquare(mesh);
    const auto e = mesh.add_vertex(Vec3(2, 2, 0));
    const auto f = mesh.add_vertex(Vec3(1, 2, 0));
    // The hanging triangle shares only vertex 2, the (1, 1) corner.
    mesh.add_face(OMesh::VertexHandle(2), e, f);
    TextMeshBuilder::removeSpikes(mesh);
    // removeSpikes deletes that face, but all six vertices stay in the mesh and the square's first
    // face keeps its order.
    EXPECT_EQ(mesh.n_vertices(), 6u);
    ASSERT_EQ(mesh.n_faces(), 2u);
    EXPECT_EQ(mesh.faceVertexIndices(0), ZEL::Vec3i(0, 1, 2));
}

TEST(TextMeshBuilder, AnOutlineWalkThatLeavesTheBoundarySaysErrorAndKeepsItsLoop)
{
    // A square of two triangles whose corner a claims an inner half-edge as
    // its outgoing one: every walk that reaches a ends there, with what it
    // found so far; a itself starts none.
    OMesh mesh;
    addUnitSquare(mesh);
    const OMesh::VertexHandle a(0);
    const auto inner = mesh.find_halfedge(a, OMesh::VertexHandle(2));
    ASSERT_FALSE(mesh.is_boundary(inner));
    mesh.set_halfedge_handle(a, inner);

    ZEL::OutlineList loops;
    ZEL::PointList holes;
    // outlineLoops reports each broken walk by printing "Error" to standard output, which is
    // captured here.
    testing::internal::CaptureStdout();
    TextMeshBuilder::outlineLoops(mesh, loops, holes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error\nError\nError\n");
    ASSERT_EQ(loops.size(), 3);
    EXPECT_EQ(loops.at(0).size(), 1);  // b
    EXPECT_EQ(loops.at(1).size(), 2);  // c, b
    EXPECT_EQ(loops.at(2).size(), 3);  // d, c, b
    EXPECT_TRUE(holes.isEmpty());
}
