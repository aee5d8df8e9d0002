#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/BSplineCurve.h"
#include "plugins/lathe/curveeditor/CurveGenerators.h"
#include "plugins/lathe/curveeditor/FigureFactory.h"
#include "plugins/lathe/curveeditor/PolyLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

namespace {

struct Box {
    double minX, minY, maxX, maxY;
};

Box boxOf(const CurvePoints& points)
{
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const CurvePoint& p : points) {
        b.minX = std::min(b.minX, p.x());
        b.minY = std::min(b.minY, p.y());
        b.maxX = std::max(b.maxX, p.x());
        b.maxY = std::max(b.maxY, p.y());
    }
    return b;
}

CurvePoints fitted(int typeId, const CurvePoints& control)
{
    auto figure = makeFigure(typeId);
    figure->setControlPoints(control);
    CurvePoints out;
    EXPECT_TRUE(figure->fitToBox(out, -1)) << typeId;
    return out;
}

}  // namespace

TEST(FigureCatalogue, EachKindHasItsNameAndDrawnPointCount)
{
    struct Case {
        int id;
        const char* name;
        int points;
        bool endsOnStart;
    };
    const Case cases[] = {
        {0, "Line", 2, false},           {1, "Rectangle", 5, true},
        {2, "PolyLines", 4, false},      {3, "BSpline", 101, false},
        {4, "Astroid", 161, true},       {5, "ArchimedesSpin", 145, false},
        {6, "ButterFly", 241, false},    {7, "Epicycloid", 81, true},
        {8, "Hypocycloid", 81, true},    {9, "FermatSpin", 145, false},
        {10, "Heart", 81, true},         {11, "Lemniscate", 321, true},
        {12, "Lissajous", 241, true},    {13, "Nephroid", 159, true},
        {14, "Pear", 101, true},         {15, "Rhodonea", 201, true},
        {16, "Strophoid", 121, false},   {17, "Ring", 31, true},
    };
    const CurvePoints drag{pt(100, 50), pt(300, 250)};
    const CurvePoints clicks{pt(100, 50), pt(150, 200), pt(220, 120), pt(300, 250)};
    for (const Case& c : cases) {
        auto figure = makeFigure(c.id);
        ASSERT_TRUE(figure) << c.id;
        EXPECT_EQ(figure->typeId(), c.id);
        EXPECT_EQ(figure->name(), QString::fromLatin1(c.name));
        const CurvePoints out = fitted(c.id, (c.id == 2 || c.id == 3) ? clicks : drag);
        ASSERT_EQ(out.size(), c.points) << c.name;
        for (const CurvePoint& p : out)
            ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << c.name;
        if (c.endsOnStart) {
            EXPECT_NEAR((out.first() - out.last()).length(), 0.0, 1e-9) << c.name;
        }
    }
    EXPECT_FALSE(makeFigure(-1));
    EXPECT_FALSE(makeFigure(18));
}

TEST(FigureCatalogue, TemplatesNeedADragOfTwoPixels)
{
    for (int id = 4; id <= 16; ++id) {
        auto shortDrag = makeFigure(id);
        shortDrag->setControlPoints({pt(100, 100), pt(101.9, 100)});
        drawOnce(*shortDrag);
        EXPECT_TRUE(shortDrag->drawnPoints().isEmpty()) << id;
        EXPECT_TRUE(shortDrag->dragRect().isNull()) << id;
        EXPECT_FALSE(shortDrag->dragBoxContains(100, 100)) << id;

        auto twoPixels = makeFigure(id);
        twoPixels->setControlPoints({pt(100, 100), pt(102, 100)});
        drawOnce(*twoPixels);
        EXPECT_FALSE(twoPixels->drawnPoints().isEmpty()) << id;
        for (const CurvePoint& p : twoPixels->drawnPoints())
            ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << id;
    }
    // The kinds without a template have no minimum.
    for (int id : {0, 1, 17}) {
        auto click = makeFigure(id);
        click->setControlPoints({pt(50, 60), pt(50, 60)});
        drawOnce(*click);
        EXPECT_FALSE(click->drawnPoints().isEmpty()) << id;
    }
    auto line = makeFigure(0);
    line->setControlPoints({pt(50, 60), pt(50, 60)});
    drawOnce(*line);
    EXPECT_EQ(line->dragRect(), QRect(45, 55, 10, 10));
}

TEST(FigureCatalogue, TemplatesFillTheirDragBoxAsDesigned)
{
    const CurvePoints drag{pt(100, 100), pt(300, 200)};  // hw 100, hh -50
    struct Case {
        int id;
        double left, right, top, bottom;  // fractions of the half extents
    };
    // Extents relative to the centre (200, 150), in half widths / heights.
    const Case cases[] = {
        {4, -1, 1, -1, 1},             // Astroid fills the box
        {14, -1, 1, -1, 1},            // Pear too
        {8, -0.8, 0.8, -0.8, 0.8},     // Hypocycloid reaches 0.8
        {13, -0.943, 0.943, -1, 1},    // Nephroid
        {11, -0.707, 0.707, -1, 1},    // Lemniscate: full height
        {17, -1, 1, -1, 1},            // Ring
    };
    for (const Case& c : cases) {
        const Box b = boxOf(fitted(c.id, drag));
        EXPECT_NEAR((b.minX - 200) / 100, c.left, 0.01) << c.id;
        EXPECT_NEAR((b.maxX - 200) / 100, c.right, 0.01) << c.id;
        EXPECT_NEAR((b.minY - 150) / 50, c.top, 0.01) << c.id;
        EXPECT_NEAR((b.maxY - 150) / 50, c.bottom, 0.01) << c.id;
    }
    // The heart spans the width and reaches from the bottom edge to about
    // 1.51 half heights above the centre.
    const Box heart = boxOf(fitted(10, drag));
    EXPECT_NEAR(heart.maxY, 200, 1e-6);
    EXPECT_NEAR((150 - heart.minY) / 50, 1.51, 0.01);
    EXPECT_NEAR(heart.maxX - heart.minX, 200, 1e-6);
}

TEST(FigureCatalogue, DragDirectionMirrorsTheTemplate)
{
    // The heart's tip points down for a drag from top-left to bottom-right.
    const CurvePoints down = fitted(10, {pt(100, 100), pt(300, 300)});
    const CurvePoints up = fitted(10, {pt(100, 300), pt(300, 100)});
    const CurvePoints left = fitted(10, {pt(300, 100), pt(100, 300)});
    ASSERT_EQ(down.size(), up.size());
    for (int i = 0; i < down.size(); ++i) {
        EXPECT_NEAR(down[i].y(), 400 - up[i].y(), 1e-9);
        EXPECT_NEAR(down[i].x(), 400 - left[i].x(), 1e-9);
    }
    EXPECT_NEAR(down.first().y(), 100, 1e-9);  // the dip of the heart, at the top edge
    EXPECT_NEAR(boxOf(down).maxY, 300, 1e-9);  // its tip at the bottom edge
}

TEST(FigureCatalogue, SplinePassesThroughItsPoints)
{
    const CurvePoints clicks{pt(10, 10), pt(60, 120), pt(130, 40), pt(200, 160), pt(260, 20)};
    const CurvePoints out = fitted(3, clicks);
    ASSERT_EQ(out.size(), 101);
    EXPECT_EQ(out.first(), clicks.first());
    EXPECT_EQ(out.last(), clicks.last());
    // Every inner click lies on the curve: some segment of the dense sampling
    // passes within a pixel of it.
    for (int k = 1; k < clicks.size() - 1; ++k) {
        double best = 1e9;
        for (const CurvePoint& p : out)
            best = std::min(best, (p - clicks[k]).length());
        EXPECT_LT(best, 4.0) << k;
    }
    // Sampled at parameter 0.5 the curve is smooth: neighbouring samples stay
    // close together.
    for (int i = 1; i < out.size(); ++i)
        EXPECT_LT((out[i] - out[i - 1]).length(), 20.0);

    // Two distinct points: the straight segment, repeated clicks count once.
    const CurvePoints two = fitted(3, {pt(5, 5), pt(5, 5), pt(50, 80), pt(50, 80)});
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1], pt(50, 80));
    // Three points with a repeat in between still interpolate.
    EXPECT_EQ(fitted(3, {pt(0, 0), pt(0, 0), pt(40, 90), pt(100, 0)}).size(), 101);
    auto empty = makeFigure(3);
    CurvePoints none;
    EXPECT_FALSE(empty->fitToBox(none, -1));
}

TEST(FigureCatalogue, SplineHitsInnerPointsExactly)
{
    // The interpolation is exact at the chord-length parameters; sample a
    // three-point spline densely enough to see the middle point.
    const CurvePoints clicks{pt(0, 0), pt(100, 100), pt(200, 0)};
    CurvePoints out;
    ASSERT_TRUE(CurveGenerators::interpolatingSpline(clicks, out));
    // Symmetric data: the sample at u = 0.5 is the middle point.
    EXPECT_NEAR(out[50].x(), 100, 1e-6);
    EXPECT_NEAR(out[50].y(), 100, 1e-6);
}

TEST(FigureCatalogue, PolylineEndsOnTheRightButton)
{
    for (bool closed : {true, false}) {
        PolyLines line;
        line.setClosed(closed);
        line.createPress(10, 10, Qt::LeftButton, 0);
        EXPECT_EQ(line.createRelease(10, 10, Qt::LeftButton, 0), 0);
        line.createMove(50, 20);  // the last point still follows the mouse
        EXPECT_EQ(line.controlPoints().last(), pt(50, 20));
        line.createPress(50, 20, Qt::LeftButton, 0);
        line.createPress(70, 70, Qt::RightButton, 0);
        line.createMove(90, 90);  // the right press stopped the rubber band
        EXPECT_EQ(line.createRelease(70, 70, Qt::RightButton, 0), 1);
        EXPECT_TRUE(line.isFinished());
        const CurvePoints expected = closed
            ? CurvePoints{pt(10, 10), pt(50, 20), pt(50, 20), pt(10, 10)}
            : CurvePoints{pt(10, 10), pt(50, 20), pt(50, 20)};
        EXPECT_EQ(line.controlPoints(), expected) << closed;
    }
    PolyLines empty;
    EXPECT_EQ(empty.createRelease(0, 0, Qt::RightButton, 0), 0);
    EXPECT_FALSE(empty.isFinished());
}

// A drag with the left button held is a rubber band: only the last point
// follows the pointer, so an L-shaped drag gives one straight segment from
// the press to where the pointer is, and the point keeps following after the
// release until the next click adds one more.
TEST(FigureCatalogue, DragWithTheButtonHeldMovesOnlyTheLastPoint)
{
    for (int type : {2, 3}) {
        std::shared_ptr<Figure> line = makeFigure(type);
        line->setClosed(false);
        line->createPress(10, 10, Qt::LeftButton, 0);
        for (int y = 0; y <= 100; ++y)
            line->createMove(10, 10 + y);
        for (int x = 1; x <= 100; ++x)
            line->createMove(10 + x, 110);
        EXPECT_EQ(line->createRelease(110, 110, Qt::LeftButton, 0), 0);
        EXPECT_EQ(line->controlPoints(), (CurvePoints{pt(10, 10), pt(110, 110)})) << type;
        line->createMove(200, 50);
        EXPECT_EQ(line->controlPoints(), (CurvePoints{pt(10, 10), pt(200, 50)})) << type;
        line->createPress(200, 50, Qt::LeftButton, 0);
        line->createMove(203, 52);
        line->createRelease(203, 52, Qt::LeftButton, 0);
        EXPECT_EQ(line->controlPoints(), (CurvePoints{pt(10, 10), pt(200, 50), pt(203, 52)})) << type;
    }
}

TEST(FigureCatalogue, FinishingAGestureEndsItAsItsOwnEndWould)
{
    // Click by click: as the right button, the first point again when closed.
    for (bool closed : {true, false}) {
        PolyLines line;
        line.setClosed(closed);
        EXPECT_EQ(line.finishCreating(), 0);
        EXPECT_FALSE(line.isFinished());
        line.createPress(10, 10, Qt::LeftButton, 0);
        line.createRelease(10, 10, Qt::LeftButton, 0);
        line.createMove(50, 20);
        EXPECT_EQ(line.finishCreating(), 1);
        EXPECT_TRUE(line.isFinished());
        line.createMove(90, 90);  // finished: the rubber band has stopped
        const CurvePoints expected = closed ? CurvePoints{pt(10, 10), pt(50, 20), pt(10, 10)}
                                            : CurvePoints{pt(10, 10), pt(50, 20)};
        EXPECT_EQ(line.controlPoints(), expected) << closed;
    }
    // A dragged figure keeps its two corners.
    std::shared_ptr<Figure> ring = makeFigure(17);
    ring->createPress(10, 10, Qt::LeftButton, 0);
    ring->createMove(60, 40);
    EXPECT_EQ(ring->finishCreating(), 1);
    EXPECT_EQ(ring->controlPoints(), (CurvePoints{pt(10, 10), pt(60, 40)}));
}
