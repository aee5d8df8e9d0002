/*
 * Tests the plane and cylinder relief models by building them from small pictures and checking
 * vertex positions, face winding, closedness and face counts. It then tests the picture handling
 * on its own: shrinking large pictures, grey levels and smoothing. builtModel applies every
 * setting through the setters, then calls build() followed by computeHeights(), and returns the
 * model through its MeshModel base. Smoothing is checked against smoothOracle, which redoes it
 * with QImage's per-pixel accessors.
 */
#include "ReliefFixtures.h"

#include "plugins/emboss/relief/BiPlaneModel.h"
#include "plugins/emboss/relief/CylinderModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <memory>

using namespace ZEL;
using ReliefFixtures::picture;

namespace {

// The constructor's argument is the scale that LargePicturesShrinkToTheLimit varies. The defaults
// give 300 x 300 tenths with base 20 and depth 4, and the expected numbers in the tests below rely
// on them.
template <typename Model>
std::unique_ptr<MeshModel> builtModel(const QImage& image, bool outside, bool darkerIsHigher,
                                      int width = 300, int height = 300, int base = 20,
                                      int depth = 4)
{
    auto model = std::make_unique<Model>(1.0);
    model->setImage(std::make_shared<QImage>(image));
    model->setWidth(width);
    model->setHeight(height);
    model->setBase(base);
    model->setDepth(depth);
    model->setImageOutside(outside);
    model->setDarkerIsHigher(darkerIsHigher);
    model->build();
    model->computeHeights();
    return model;
}

double zOf(const MeshModel& model, int index)
{
    // Handles are made straight from indices, so every check built on this relies on the models'
    // vertex numbering.
    return model.mesh()->point(OMesh::VertexHandle(index)).raw(2);
}

QImage blackWhiteClear()
{
    // Black, white, and a transparent red pixel.
    return picture(3, 3, [](int x, int) {
        // Every row is the same, so each column has one grey level: vertices 0, 1 and 2 of row 0
        // are black, white and clear.
        return x == 0 ? QColor(Qt::black) : x == 1 ? QColor(Qt::white) : QColor(255, 0, 0, 0);
    });
}

}  // namespace

TEST(ReliefModel, VertexCountsOfPlaneAndCylinder)
{
    const QImage image = picture(4, 3, [](int, int) { return QColor(Qt::gray); });
    // A 4 x 3 plane has 12 picture vertices plus 8 more, 20 in all; the cylinder adds 362 to the
    // same 12.
    EXPECT_EQ(builtModel<BiPlaneModel>(image, true, false)->mesh()->n_vertices(), 20u);
    EXPECT_EQ(builtModel<CylinderModel>(image, true, false)->mesh()->n_vertices(), 374u);
}

TEST(ReliefModel, PlaneHeightsFollowTheGreyLevel)
{
    // base 20, depth 4; columns: black, white, transparent (counts as white).
    struct Case {
        bool outside;
        bool darkerIsHigher;
        double black, white;
    } cases[] = {
        {true, false, 20, 24},  // relief on top, darker lower
        {true, true, 20, 16},   // relief on top, darker higher
        {false, false, 0, -4},  // relief below a flat face at z = 20
        {false, true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outside << c.darkerIsHigher);
        const auto model = builtModel<BiPlaneModel>(blackWhiteClear(), c.outside, c.darkerIsHigher);
        EXPECT_DOUBLE_EQ(zOf(*model, 0), c.black);
        EXPECT_DOUBLE_EQ(zOf(*model, 1), c.white);
        EXPECT_DOUBLE_EQ(zOf(*model, 2), c.white);
        // Vertices 9 to 12 copy the picture corners, and 13 to 16 are the flat face's corners, at
        // z = 0 under a top relief or z = 20 over a bottom one.
        const double flat = c.outside ? 0.0 : 20.0;
        for (int i = 9 + 4; i < 9 + 8; ++i)
            EXPECT_DOUBLE_EQ(zOf(*model, i), flat);
    }
}

TEST(ReliefModel, PlaneLaysThePictureUprightOnItsSizes)
{
    const auto model = builtModel<BiPlaneModel>(blackWhiteClear(), true, false, 300, 150);
    const OMesh& mesh = *model->mesh();
    // Row 0 lies at the largest y; columns step by width / W.
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(0)), Vec3(0, 100, 20));
    // Columns step 300 / 3 = 100 and rows 150 / 3 = 50, so vertex 8 (row 2, column 2, white) sits
    // at x = 200, y = 0, z = 20 + 4, while row 0 sits at y = 100.
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(8)), Vec3(200, 0, 24));
    // The four copies of the picture corners.
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(9)), mesh.point(OMesh::VertexHandle(0)));
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(10)), mesh.point(OMesh::VertexHandle(2)));
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(11)), mesh.point(OMesh::VertexHandle(8)));
    // The copies run 0, 2, 8, 6, which goes once round the corners.
    EXPECT_EQ(mesh.point(OMesh::VertexHandle(12)), mesh.point(OMesh::VertexHandle(6)));
}

TEST(ReliefModel, BottomReliefReversesEveryFace)
{
    const QImage image = ReliefFixtures::speckled(5, 4);
    const auto top = builtModel<BiPlaneModel>(image, true, false);
    const auto bottom = builtModel<BiPlaneModel>(image, false, false);
    ASSERT_EQ(top->mesh()->n_faces(), bottom->mesh()->n_faces());
    for (int f = 0; f < static_cast<int>(top->mesh()->n_faces()); ++f) {
        const Vec3i a = top->mesh()->faceVertexIndices(f);
        const Vec3i b = bottom->mesh()->faceVertexIndices(f);
        // (a, b, c) became (a, c, b), up to where the cycle starts.
        const std::set<std::array<int, 3>> reversed = {
            {a[0], a[2], a[1]}, {a[2], a[1], a[0]}, {a[1], a[0], a[2]}};
        // A reversed face may start at any of its three vertices, so b is looked up among the
        // three rotations of the reversed order.
        EXPECT_TRUE(reversed.count({b[0], b[1], b[2]})) << "face " << f;
    }
}

TEST(ReliefModel, CylinderWallAndRings)
{
    // width 300 tenths is the circumference at radius R0.
    const double r0 = 300 * 0.5 / 3.14159265359;
    for (bool outside : {true, false}) {
        SCOPED_TRACE(outside);
        const auto model = builtModel<CylinderModel>(blackWhiteClear(), outside, false);
        const OMesh& mesh = *model->mesh();
        auto radius = [&](int i) {
            const Vec3 p = mesh.point(OMesh::VertexHandle(i));
            return std::hypot(p.raw(0), p.raw(1));
        };
        // Column 0 black, column 1 white; row 0 at the top rim.
        EXPECT_NEAR(radius(0), outside ? r0 + 20 : r0, 1e-9);
        EXPECT_NEAR(radius(1), outside ? r0 + 24 : r0 - 4, 1e-9);
        // Rows step 300 / 3 = 100 down from 305, so row 2 (vertex 6) lies at 105.
        EXPECT_DOUBLE_EQ(zOf(*model, 0), 305);
        EXPECT_DOUBLE_EQ(zOf(*model, 6), 105);
        const int n = 9;
        EXPECT_NEAR(radius(n), outside ? r0 + 20 : r0, 1e-9);          // ring A
        EXPECT_DOUBLE_EQ(zOf(*model, n), outside ? 0 : 4.9);
        // Rings B and C start 121 and 241 vertices after ring A and sit at r0 + 20 on the side
        // away from the relief.
        EXPECT_NEAR(radius(n + 121), outside ? r0 : r0 + 20, 1e-9);    // ring B
        EXPECT_DOUBLE_EQ(zOf(*model, n + 121), 305);
        EXPECT_NEAR(radius(n + 241), outside ? r0 : r0 + 20, 1e-9);    // ring C
        EXPECT_DOUBLE_EQ(zOf(*model, n + 361), outside ? 5 : 0);
    }
}

TEST(ReliefModel, EveryShapeIsClosedAndFacesOutward)
{
    // Each width runs through both shapes and both sides, and the trace names the failing
    // combination.
    for (int w : {3, 7, 119, 120, 239, 600}) {
        const QImage image = ReliefFixtures::speckled(w, 4);
        for (bool cylinder : {false, true}) {
            for (bool outside : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "width " << w << (cylinder ? " cup" : " plane")
                             << (outside ? " top" : " bottom"));
                const auto model = cylinder ? builtModel<CylinderModel>(image, outside, false)
                                            : builtModel<BiPlaneModel>(image, outside, false);
                const OMesh& mesh = *model->mesh();
                // A face the kernel refused, or a band that skips a ring
                // point, leaves a hole: its edges have one face only.
                EXPECT_EQ(ReliefFixtures::boundaryHalfedges(mesh), 0);
                // ASSERT stops the case at the first open edge or non-manifold vertex instead of
                // reporting every one.
                for (const auto e : mesh.edges())
                    ASSERT_FALSE(mesh.is_boundary(e));
                for (const auto v : mesh.vertices())
                    ASSERT_TRUE(mesh.is_manifold(v)) << v.idx();
                // Three columns make a triangular wall that the round floor
                // pokes through: closed, but no volume to speak of.
                if (!cylinder || w > 3) {
                    EXPECT_GT(ReliefFixtures::signedVolume(mesh), 0.0);
                }
            }
        }
    }
}

TEST(ReliefModel, WideCylinderKeepsTheBandsAsTheyAre)
{
    // From 240 columns on the ring advances by at most one point per column
    // and reaches point 119 before the seam: the bands add no fill.
    for (int w : {240, 600}) {
        const int h = 3;
        const auto model = builtModel<CylinderModel>(ReliefFixtures::speckled(w, h), true, false);
        // For w = 240 and h = 3, the grid has 956 faces, the seam 4 and the bands 716; adding 4 +
        // 240 + 240 gives 2160 faces in all.
        const int grid = 2 * (w - 1) * (h - 1);
        const int seam = 2 * (h - 1);
        const int bands = 2 * (w - 1) + 2 * 119;
        EXPECT_EQ(static_cast<int>(model->mesh()->n_faces()), grid + seam + bands + 4 + 240 + 240)
            << w;
    }
}

TEST(ReliefModel, LargePicturesShrinkToTheLimit)
{
    struct Case {
        QSize in;
        double scale;
        QSize out;
    } cases[] = {
        {{1000, 500}, 1.0, {600, 300}},
        {{600, 600}, 1.0, {600, 600}},
        {{500, 1200}, 1.0, {250, 600}},
        {{1000, 500}, 0.5, {300, 150}},
    };
    // The larger side is cut to 600 times the scale and the other side keeps the ratio: 1000 x 500
    // becomes 600 x 300 at scale 1 and 300 x 150 at scale 0.5, while 600 x 600 is left alone.
    for (const Case& c : cases) {
        BiPlaneModel model(c.scale);
        auto image = std::make_shared<QImage>(c.in, QImage::Format_ARGB32);
        image->fill(Qt::gray);
        model.setImage(image);
        EXPECT_EQ(image->size(), c.out);  // replaced inside the shared picture
        EXPECT_EQ(model.columnCount(), c.out.width());
        EXPECT_EQ(model.rowCount(), c.out.height());
    }
    BiPlaneModel model(1.0);
    // Without a picture, the column count reads 1920.
    model.setImage(nullptr);
    EXPECT_EQ(model.columnCount(), 1920);
}

TEST(ReliefModel, GreyValue)
{
    BiPlaneModel model;
    EXPECT_EQ(model.greyValue(qRgba(0, 0, 0, 255)), 0);
    EXPECT_EQ(model.greyValue(qRgba(255, 255, 255, 255)), 255);
    EXPECT_EQ(model.greyValue(qRgba(10, 20, 30, 0)), 255);
    // Red, green and blue weigh 11, 16 and 5 out of 32, truncated: 2900 / 32 = 90. An alpha of 7
    // is weighed as if opaque; only alpha 0 counts as white.
    EXPECT_EQ(model.greyValue(qRgba(100, 50, 200, 7)), (1100 + 800 + 1000) / 32);
    model.setDarkerIsHigher(true);
    // Darker-is-higher negates the value, and a clear pixel, which counts as white, gives -255
    // whatever its colour.
    EXPECT_EQ(model.greyValue(qRgba(255, 255, 255, 255)), -255);
    EXPECT_EQ(model.greyValue(qRgba(0, 0, 0, 0)), -255);
}

namespace {

// Smoothing pixel by pixel with QImage's own accessors.
void smoothOracle(QImage& image, int passes)
{
    // Each pass rewrites every pixel in place, columns outermost, as the truncated mean of its
    // eight neighbours, leaving the pixel itself out. Pixels already rewritten in the pass feed
    // the later ones, so the loop order is part of the result.
    const int w = image.width(), h = image.height();
    for (int pass = 0; pass < passes; ++pass)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                int r = 0, g = 0, b = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!dx && !dy)
                            continue;
                        // A neighbour off the edge falls back to the pixel's own row or column on
                        // that axis: at x = 0, dx = -1 reads column 0 again.
                        const int nx = x + dx < 0 || x + dx >= w ? x : x + dx;
                        const int ny = y + dy < 0 || y + dy >= h ? y : y + dy;
                        const QRgb p = image.pixel(nx, ny);
                        r += qRed(p);
                        g += qGreen(p);
                        b += qBlue(p);
                    }
                // Alpha is always written as 255, so smoothing leaves the picture opaque.
                image.setPixel(x, y, qRgba(int(r * 0.125), int(g * 0.125), int(b * 0.125), 255));
            }
}

}  // namespace

TEST(ReliefModel, SmoothingMatchesThePixelByPixelForm)
{
    for (int degree : {0, 1, 2}) {
        SCOPED_TRACE(degree);
        BiPlaneModel model;
        QImage input = ReliefFixtures::speckled(9, 6);
        // This clear pixel in the middle still adds its colour to its neighbours' means in the
        // oracle.
        input.setPixelColor(4, 2, QColor(200, 10, 10, 0));
        model.setImage(std::make_shared<QImage>(input));
        model.smoothImage(degree);
        QImage expected = input;
        // Degrees 0, 1 and 2 stand for 0, 1 and 3 passes.
        smoothOracle(expected, degree == 0 ? 0 : degree == 1 ? 1 : 3);
        // The model's picture is converted first, since it may come back in another format.
        EXPECT_EQ(model.image()->convertToFormat(QImage::Format_ARGB32), expected);
    }
}

TEST(ReliefModel, SmoothingAFlatPictureOnlyMakesItOpaque)
{
    BiPlaneModel model;
    model.setImage(std::make_shared<QImage>(
        picture(4, 4, [](int, int) { return QColor(40, 80, 120, 100); })));
    // Eight equal neighbours average to the same colour, so only alpha changes.
    model.smoothImage(2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(model.image()->pixel(x, y), qRgba(40, 80, 120, 255));
    BiPlaneModel empty;
    empty.smoothImage(1);  // no picture: nothing to do
    EXPECT_FALSE(empty.image());
}
