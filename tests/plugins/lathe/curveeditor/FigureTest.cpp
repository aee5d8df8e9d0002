/*
 * Tests the behaviour shared by all figures, using the Line and Rectangle kinds. It covers the
 * default state, the search for the nearest control point, and the three mouse gesture families.
 * The create calls add points, the drag calls move the whole figure when the press lands inside
 * its drag box, and the point calls move the one handle that was grabbed. Drawing once through
 * drawOnce computes the drag box and the drawn pixels that the later checks read.
 */
#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/Line.h"
#include "plugins/lathe/curveeditor/Rectangle.h"
#include "plugins/lathe/curveeditor/Astroid.h"

#include <gtest/gtest.h>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

TEST(Figure, StartsClosedUnfinishedWithHandles)
{
    Line line;
    EXPECT_TRUE(line.isClosed());
    EXPECT_FALSE(line.isFinished());
    EXPECT_FALSE(line.isFilled());
    EXPECT_TRUE(line.controlPointsShown());
    EXPECT_EQ(line.fillColor(), QColor(255, 236, 126, 200));
    EXPECT_EQ(line.lineColor(), QColor(Qt::blue));
    EXPECT_TRUE(line.dragRect().isNull());
    EXPECT_EQ(line.grabbedIndex(), -1);
    EXPECT_EQ(line.openWidth(), 6);
    EXPECT_EQ(line.closedWidth(), 2);
}

TEST(Figure, NearestControlPointIsStrictAndPrefersTheFirst)
{
    Line line;
    line.setControlPoints({pt(0, 0), pt(40, 0)});
    struct Case {
        CurvePoint p;
        double limit;
        int expected;
    };
    // The search counts only points strictly closer than the limit. At x = 20 both points lie
    // exactly 20 away, so a limit of 20 finds none. A limit of 20.5 finds both, and the tie goes
    // to index 0.
    const Case cases[] = {
        {pt(19.9, 0), 20, 0}, {pt(20, 0), 20, -1},  // equal distance, not strictly closer
        {pt(20, 0), 20.5, 0},                        // tie: the first wins
        {pt(25, 0), 20, 1},   {pt(100, 0), 20, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line.nearestControlPoint(c.p, c.limit), c.expected) << c.p.x() << " " << c.limit;
    EXPECT_DOUBLE_EQ(line.distanceToControlPoints(pt(40, 30)), 30.0);
    // A figure without points reports a distance of 99999.
    EXPECT_DOUBLE_EQ(Line().distanceToControlPoints(pt(0, 0)), 99999.0);
    // 99999 stands for "no points" only: a point further away is measured.
    EXPECT_DOUBLE_EQ(line.distanceToControlPoints(pt(0, 200000)), 200000.0);
}

TEST(Figure, CreatingDraggingAndPointDragging)
{
    Rectangle rect;
    // A click without movement completes with two equal points.
    rect.createPress(10, 20, Qt::LeftButton, 0);
    EXPECT_EQ(rect.controlPoints().size(), 2);
    rect.createMove(110, 70);
    EXPECT_EQ(rect.createRelease(110, 70, Qt::LeftButton, 0), 1);
    EXPECT_TRUE(rect.isFinished());
    EXPECT_EQ(rect.controlPoints(), (CurvePoints{pt(10, 20), pt(110, 70)}));
    // A modified press adds nothing; its release does not complete.
    Rectangle other;
    other.createPress(5, 5, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(other.controlPoints().isEmpty());
    EXPECT_EQ(other.createRelease(5, 5, Qt::LeftButton, Qt::ShiftModifier), 0);

    drawOnce(rect);
    // The drag box is the box of the control points grown by 5 on each side. The corners (10, 20)
    // and (110, 70) give the box x 5, y 15, width 110, height 60.
    EXPECT_EQ(rect.dragRect(), QRect(5, 15, 110, 60));
    // Move: a press outside the drag box does nothing.
    rect.dragPress(300, 300, Qt::LeftButton, 0);
    rect.dragMove(310, 310);
    EXPECT_EQ(rect.controlPoints().first(), pt(10, 20));
    // The press lands inside the box, so the move of (+10, -5) shifts both corners. After the
    // release, a further move changes nothing.
    rect.dragPress(50, 40, Qt::LeftButton, 0);
    rect.dragMove(60, 35);
    rect.dragRelease(60, 35, Qt::LeftButton, 0);
    rect.dragMove(90, 90);
    EXPECT_EQ(rect.controlPoints(), (CurvePoints{pt(20, 15), pt(120, 65)}));

    // Point drag within 20 px grabs the nearest control point.
    rect.pointPress(135, 65, Qt::LeftButton, 0);
    EXPECT_EQ(rect.grabbedIndex(), 1);
    rect.pointMove(150, 100);
    rect.pointRelease(150, 100, Qt::LeftButton, 0);
    EXPECT_EQ(rect.grabbedIndex(), -1);
    rect.pointMove(0, 0);
    EXPECT_EQ(rect.controlPoints(), (CurvePoints{pt(20, 15), pt(150, 100)}));
    rect.setControlPoint(7, pt(1, 1));  // out of range: ignored
    EXPECT_EQ(rect.controlPoints().size(), 2);
}

TEST(Figure, ClosedFigureFillsOnlyOnceFinished)
{
    auto fillAt = [](bool closed, bool finished, bool filled) {
        Rectangle rect;
        rect.setClosed(closed);
        rect.setFinished(finished);
        rect.setFilled(filled);
        rect.setShowControlPoints(false);
        rect.setControlPoints({pt(50, 50), pt(150, 150)});
        return drawOnce(rect).pixelColor(100, 100);
    };
    EXPECT_NE(fillAt(true, true, true), QColor(Qt::white));
    EXPECT_EQ(fillAt(true, false, true), QColor(Qt::white));
    EXPECT_EQ(fillAt(false, true, true), QColor(Qt::white));
    EXPECT_EQ(fillAt(true, true, false), QColor(Qt::white));
}

TEST(Figure, DottedBoxOnlyInsideTheDrawingRange)
{
    // The dotted box's top edge lies 3 px inside the drag box (grey).
    auto boxDrawn = [](double left) {
        Line line;
        line.setControlPoints({pt(left, 100), pt(left + 100, 100)});
        const QImage image = drawOnce(line, false, QSize(400, 300));
        for (int x = int(left) + 15; x < int(left) + 85; ++x)
            if (image.pixelColor(x, 97) != QColor(Qt::white))
                return true;
        return false;
    };
    EXPECT_TRUE(boxDrawn(50));
    EXPECT_FALSE(boxDrawn(5));  // drag box left edge at 0
}
