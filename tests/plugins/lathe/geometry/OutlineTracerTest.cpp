/*
 * Tests the tracer that turns dark regions of a picture into closed outlines. A raster scan finds
 * start pixels, a boundary walk steps through the eight neighbour directions using the rotation
 * helpers, and traced loops can be smoothed. Points come back shifted two columns right.
 * traceOutlines also returns a black-and-white RGB888 copy of the input and emits signalAddMaximun
 * once per outline with its point count. The last test feeds the tracer's output to
 * FilledShapeMesh to check that outlines and pixels together make a closed slab.
 */
#include "plugins/lathe/geometry/OutlineTracer.h"
#include "plugins/triwrap/FilledShapeMesh.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <cmath>

using ZEL::OutlineList;
using ZEL::OutlineTracer;
using ZEL::Vec2;
using ZEL::Vec3;

namespace {

QImage blank(int w, int h)
{
    // White background, so any pixel left unpainted counts as outside every region.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Paints a black disc of radius outer, then a white one of radius inner on top, giving a ring
// whenever inner is above zero.
QImage disc(int w, int h, QPointF centre, double outer, double inner = 0)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, outer, outer);
    if (inner > 0) {
        p.setBrush(Qt::white);
        p.drawEllipse(centre, inner, inner);
    }
    return image;
}

// Mean distance of the points from centre, with the stored +2 column shift
// taken off.
double meanRadius(const ZEL::Outline& c, QPointF centre)
{
    double sum = 0;
    for (const Vec3& p : c)
        sum += std::hypot(p.x() - 2 - centre.x(), p.y() - centre.y());
    return sum / c.size();
}

// Checks every point lies within the picture once the shift is undone: x from 2 to w + 1, y from 0
// to h - 1, and x finite.
bool allInside(const OutlineList& contours, int w, int h)
{
    for (const auto& c : contours)
        for (const Vec3& p : c)
            if (p.x() < 2 || p.x() > w + 1 || p.y() < 0 || p.y() > h - 1 || !std::isfinite(p.x()))
                return false;
    return true;
}

}  // namespace

TEST(OutlineTracer, TurningTables)
{
    // The eight neighbour directions in anticlockwise order starting east; rotateAC steps one
    // place forward round this ring and rotateCW one place back, wrapping at the ends.
    const Vec2 ring[8] = {Vec2(1, 0),  Vec2(1, 1),   Vec2(0, 1),  Vec2(-1, 1),
                          Vec2(-1, 0), Vec2(-1, -1), Vec2(0, -1), Vec2(1, -1)};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(OutlineTracer::rotateAC(ring[k]), ring[(k + 1) % 8]);
        EXPECT_EQ(OutlineTracer::rotateCW(ring[(k + 1) % 8]), ring[k]);
    }
    // The zero vector has no direction and comes back unchanged.
    EXPECT_EQ(OutlineTracer::rotateAC(Vec2(0, 0)), Vec2(0, 0));
}

TEST(OutlineTracer, StartPixels)
{
    QImage image = blank(8, 8);
    // Per the cases below, a start pixel is a dark pixel off the picture border with at least one
    // white edge neighbour.
    QPainter(&image).fillRect(0, 2, 5, 4, Qt::black);  // columns 0-4, rows 2-5
    struct Case {
        int x, y;
        bool start;
    };
    const Case cases[] = {
        {0, 3, false},  // on the border
        {1, 2, true},   // white above
        {4, 3, true},   // white to the right
        {2, 3, false},  // all four edge neighbours dark
        {6, 3, false},  // white
        {7, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutlineTracer::getStartPoint(image, c.x, c.y), c.start) << c.x << "," << c.y;
}

TEST(OutlineTracer, NextPixelFollowsTheBoundary)
{
    QImage image = blank(8, 8);
    // getNextPoint takes the previous pixel first and the current one second; the square spans
    // columns and rows 2 to 4, so (4, 2) is its top right corner.
    QPainter(&image).fillRect(2, 2, 3, 3, Qt::black);  // columns and rows 2-4
    // Along the top edge from (2, 2) to (3, 2): the next is (4, 2).
    EXPECT_EQ(OutlineTracer::getNextPoint(image, 2, 2, 3, 2), Vec2(4, 2));
    // Round the corner.
    EXPECT_EQ(OutlineTracer::getNextPoint(image, 3, 2, 4, 2), Vec2(4, 3));
    // A previous pixel that is not a neighbour leaves the walk where it is.
    EXPECT_EQ(OutlineTracer::getNextPoint(image, 0, 0, 3, 2), Vec2(3, 2));
}

TEST(OutlineTracer, WhitePictureGivesNothing)
{
    OutlineTracer tracer;
    QSignalSpy spy(&tracer, &OutlineTracer::signalAddMaximun);
    OutlineList contours;
    // A picture with no dark pixel yields no outline and no signal, yet the copy keeps the input
    // size and comes back as RGB888.
    const QImage bw = tracer.traceOutlines(contours, blank(40, 30));
    EXPECT_TRUE(contours.isEmpty());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(bw.size(), QSize(40, 30));
    EXPECT_EQ(bw.format(), QImage::Format_RGB888);
    EXPECT_EQ(bw.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(OutlineTracer, RingGivesOuterThenHoleContour)
{
    const QPointF centre(50.5, 40.5);
    OutlineTracer tracer;
    QSignalSpy spy(&tracer, &OutlineTracer::signalAddMaximun);
    OutlineList contours;
    // Boundary pixels sit just inside the outer edge of radius 30 and just outside the hole of
    // radius 15, hence expected mean radii near 29.5 and 15.5.
    const QImage bw = tracer.traceOutlines(contours, disc(100, 80, centre, 30, 15));
    ASSERT_GE(contours.size(), 2);
    EXPECT_NEAR(meanRadius(contours[0], centre), 29.5, 1.5);
    EXPECT_NEAR(meanRadius(contours[1], centre), 15.5, 1.5);
    // The scan meets the outer boundary first: its first point is the top.
    EXPECT_LT(contours[0].first().y(), centre.y() - 25);
    // One signal per outline, in order, carrying that outline's point count as its first argument.
    ASSERT_EQ(spy.count(), contours.size());
    for (int i = 0; i < contours.size(); ++i)
        EXPECT_EQ(spy.at(i).at(0).toInt(), contours[i].size());
    // (50, 12) lies in the ring's top band and (50, 40) in the hole.
    EXPECT_EQ(bw.pixel(50, 12), qRgb(0, 0, 0));
    EXPECT_EQ(bw.pixel(50, 40), qRgb(255, 255, 255));
}

TEST(OutlineTracer, PointsAreShiftedTwoColumns)
{
    // Two dark pixels: a loop of four points, too short to smooth.
    QImage image = blank(20, 10);
    // Pixels (10, 5) and (11, 5) give an outline from (12, 5) to (13, 5): each x is the pixel
    // column plus 2.
    image.setPixel(10, 5, qRgb(0, 0, 0));
    image.setPixel(11, 5, qRgb(0, 0, 0));
    OutlineTracer tracer;
    OutlineList contours;
    tracer.traceOutlines(contours, image);
    ASSERT_EQ(contours.size(), 1);
    ASSERT_LT(contours[0].size(), 5);
    EXPECT_EQ(contours[0].first(), Vec3(12, 5, 0));
    EXPECT_EQ(contours[0].last(), Vec3(13, 5, 0));
}

TEST(OutlineTracer, HardPicturesFinish)
{
    // An isolated dark pixel, a region running off the border, and noise.
    QImage image = blank(60, 40);
    // A lone dark pixel produces no outline at all, unlike the two-pixel pair above.
    image.setPixel(30, 20, qRgb(0, 0, 0));
    OutlineTracer tracer;
    OutlineList contours;
    tracer.traceOutlines(contours, image);
    EXPECT_TRUE(contours.isEmpty());

    QImage border = blank(60, 40);
    // A band touching the left, top and bottom borders still gives exactly one outline, and every
    // point stays inside the picture.
    QPainter(&border).fillRect(0, 0, 20, 40, Qt::black);
    contours.clear();
    tracer.traceOutlines(contours, border);
    ASSERT_EQ(contours.size(), 1);
    EXPECT_TRUE(allInside(contours, 60, 40));

    QImage noise = blank(60, 40);
    // A fixed seed makes the noise the same on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (random.bounded(2))
                noise.setPixel(x, y, qRgb(0, 0, 0));
    contours.clear();
    tracer.traceOutlines(contours, noise);
    EXPECT_FALSE(contours.isEmpty());
    EXPECT_TRUE(allInside(contours, 60, 40));
}

TEST(OutlineTracer, SmoothingKeepsRunsAndFlattensSpikes)
{
    ZEL::Outline run;
    // Points 0 to 11 along the x axis, closed by a far point at (6, 50).
    for (int k = 0; k < 12; ++k)
        run.append(Vec3(k, 0, 0));
    // Close the loop far away so that the middle of the run is a straight
    // stretch.
    run.append(Vec3(6, 50, 0));
    ZEL::Outline smoothed = run;
    OutlineTracer::smoothContour(smoothed);
    // Smoothing leaves points well inside a straight run unchanged, here indices 3 to 8.
    for (int k = 3; k <= 8; ++k)
        EXPECT_NEAR((smoothed[k] - run[k]).length(), 0.0, 1e-12) << k;

    ZEL::Outline spike = run;
    // A spike of height 3 at index 5 comes out at 0, with both neighbours raised to 1.
    spike[5] = Vec3(5, 3, 0);
    OutlineTracer::smoothContour(spike);
    EXPECT_NEAR(spike[5].y(), 0.0, 1e-12);
    EXPECT_NEAR(spike[4].y(), 1.0, 1e-12);
    EXPECT_NEAR(spike[6].y(), 1.0, 1e-12);

    // A four-point loop is too short to smooth and stays exactly as it was.
    ZEL::Outline shortLoop = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
    const ZEL::Outline before = shortLoop;
    OutlineTracer::smoothContour(shortLoop);
    EXPECT_EQ(shortLoop, before);
}

TEST(OutlineTracer, TracedRingBecomesAClosedSlabWithOneHole)
{
    const QImage ring = disc(100, 80, QPointF(50.5, 40.5), 30, 15);
    OutlineTracer tracer;
    OutlineList contours;
    const QImage bw = tracer.traceOutlines(contours, ring);
    ZEL::OMesh mesh;
    // The black-and-white copy gives the filled pixel mesh, and remeshFromOutlines then rebuilds
    // it along the traced outlines.
    ASSERT_TRUE(ZEL::FilledShapeMesh::meshFromPixels(bw, mesh));
    ZEL::FilledShapeMesh::remeshFromOutlines(mesh, contours);
    ASSERT_GT(mesh.n_faces(), 0u);
    // Nothing inside the hole.
    for (auto f : mesh.faces()) {
        const auto idx = mesh.faceVertexIndices(f.idx());
        const Vec3 c = (mesh.vertexPoint(idx.raw(0)) + mesh.vertexPoint(idx.raw(1))
                        + mesh.vertexPoint(idx.raw(2)))
                       / 3.0;
        // Every face centre, shifted back two columns, lies more than 12 from the centre, so no
        // face covers the hole of radius 15.
        EXPECT_GT(std::hypot(c.x() - 2 - 50.5, c.y() - 40.5), 12.0);
    }
    ASSERT_TRUE(ZEL::FilledShapeMesh::extrudeShape(bw, 50.0, mesh));
    // A closed surface with one hole through it has V - E + F = 0, and no boundary edge confirms
    // it is closed.
    const long euler = static_cast<long>(mesh.n_vertices()) - static_cast<long>(mesh.n_edges())
                       + static_cast<long>(mesh.n_faces());
    EXPECT_EQ(euler, 0);
    for (auto e : mesh.edges())
        ASSERT_FALSE(mesh.is_boundary(e));
}
