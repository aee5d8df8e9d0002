/*
 * Exercises the curve editor's figure manager through the same calls the canvas makes. Mouse
 * press, move and release build figures of the chosen kind, and drawAll lays the figures out for
 * hit tests, so it must run before any press that needs one. In edit mode, presses pick figures,
 * drag single control points or move whole figures. The tests check that each finished figure
 * keeps the closed flag, pen widths and colour in force when it was completed. They also check
 * that the parallel flag and width lists stay aligned with the figure list through removal, and
 * that highlighting follows the editor's rules.
 */
#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/FigureFactory.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"

#include <gtest/gtest.h>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

namespace {

// Draws every figure once so their drag boxes exist, as the canvas does.
void drawAll(FiguresManager& manager)
{
    // A throwaway 800 by 600 image gives the painter a target; only the side effect of drawAll on
    // the figures matters here.
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    manager.drawAll(&painter, true);
}

// Creates a finished rectangle by a left-button drag.
void dragRectangle(FiguresManager& manager, QPoint from, QPoint to)
{
    // Kind 1 is the rectangle used throughout; the press and release points become its two
    // opposite corners, which later tests read back as controlPoints()[0] and [1].
    manager.setFigureType(1);
    manager.mousePress(from.x(), from.y(), Qt::LeftButton, 0);
    manager.mouseMove(to.x(), to.y());
    manager.mouseRelease(to.x(), to.y(), Qt::LeftButton, 0);
}

}  // namespace

TEST(FiguresManager, StartsCreatingCurvesWithTheEditorsWidths)
{
    FiguresManager manager;
    // A fresh manager starts on kind 3, which menuName(3) shows is the curve entry, in mode 0 with
    // nothing highlighted; the current figure already exists with open width 6 and closed width 2.
    EXPECT_EQ(manager.figureType(), 3);
    EXPECT_EQ(manager.mode(), 0);
    EXPECT_EQ(manager.highlighted(), -1);
    ASSERT_TRUE(manager.currentFigure());
    EXPECT_EQ(manager.currentFigure()->typeId(), 3);
    EXPECT_EQ(manager.currentFigure()->openWidth(), 6);
    EXPECT_EQ(manager.currentFigure()->closedWidth(), 2);
    EXPECT_FALSE(manager.currentFigure()->isClosed());
    // Eighteen menu entries, and at the last one the entry index and the type id coincide.
    ASSERT_EQ(manager.menuCount(), 18);
    EXPECT_EQ(manager.menuName(2), QStringLiteral("Polylines"));
    EXPECT_EQ(manager.menuName(3), QStringLiteral("Curve"));
    EXPECT_EQ(manager.menuTypeId(17), 17);
    // An unknown kind keeps the current figure.
    manager.setFigureType(99);
    EXPECT_EQ(manager.currentFigure()->typeId(), 3);
}

TEST(FiguresManager, CompletedFigureKeepsItsSettings)
{
    FiguresManager manager;
    // Closed mode and pen widths are read when a figure is completed, so changing them afterwards
    // leaves it alone: flags read {1, 0} and the width list holds one open, closed pair per
    // figure, {9, 4} then {12, 7}.
    manager.setClosedMode(1);
    manager.setPenWidths(9, 4);
    dragRectangle(manager, {10, 10}, {100, 80});
    manager.setPenWidths(12, 7);
    manager.setClosedMode(0);
    dragRectangle(manager, {200, 10}, {300, 80});
    ASSERT_EQ(manager.figures().size(), 2);
    EXPECT_EQ(manager.closedFlags(), (QList<int>{1, 0}));
    EXPECT_EQ(manager.penWidthList(), (QList<int>{9, 4, 12, 7}));
    EXPECT_TRUE(manager.figures()[0]->isClosed());
    EXPECT_EQ(manager.figures()[0]->openWidth(), 9);
    // A completed figure hides its control points, and the manager moves on to a new current
    // figure of the same kind rather than keeping the one just stored.
    EXPECT_FALSE(manager.figures()[0]->controlPointsShown());
    EXPECT_NE(manager.currentFigure(), manager.figures()[1]);
    EXPECT_EQ(manager.currentFigure()->typeId(), 1);

    // Changing the kind mid-gesture drops the unfinished points.
    manager.setFigureType(2);
    // For kind 2 a single click already yields two control points; calling setFigureType again,
    // even with the same kind, empties the current figure.
    manager.mousePress(10, 10, Qt::LeftButton, 0);
    manager.mouseRelease(10, 10, Qt::LeftButton, 0);
    EXPECT_EQ(manager.currentFigure()->controlPoints().size(), 2);
    manager.setFigureType(2);
    EXPECT_TRUE(manager.currentFigure()->controlPoints().isEmpty());
}

TEST(FiguresManager, PressNearAControlPointDragsItElseMovesTheFigure)
{
    struct Case {
        double offset;
        int mode;
    };
    // The control point sits 4.9 or 5.0 px right of the press at (200, 180): 4.9 gives mode 3 and
    // grabs point 1, while 5.0 falls back to mode 1, moving the whole figure, so the grab radius
    // is strictly under 5 px.
    for (const Case c : {Case{4.9, 3}, Case{5.0, 1}}) {
        FiguresManager manager;
        auto figure = makeFigure(1);
        figure->setControlPoints({pt(100, 100), pt(200 + c.offset, 180)});
        figure->setFinished(true);
        // setDesign loads figures with their parallel lists, one closed flag and two widths per
        // figure.
        manager.setDesign({figure}, {1}, {6, 2});
        drawAll(manager);
        manager.mousePress(200, 180, Qt::LeftButton, 0);
        EXPECT_EQ(manager.highlighted(), 0);
        EXPECT_EQ(manager.mode(), c.mode) << c.offset;
        // Either way the pressed figure is highlighted and marked as moving; only grabbedIndex
        // tells a point drag from a figure move.
        EXPECT_EQ(figure->isMoving(), true) << c.offset;
        EXPECT_EQ(figure->grabbedIndex(), c.mode == 3 ? 1 : -1) << c.offset;
    }
    FiguresManager manager;
    dragRectangle(manager, {100, 100}, {200, 180});
    drawAll(manager);
    // Edit mode 1 makes presses act on existing figures instead of starting a new rectangle.
    manager.setEditMode(1);
    manager.mousePress(196, 180, Qt::LeftButton, 0);  // 4 px from the corner
    EXPECT_EQ(manager.mode(), 3);
    manager.mouseMove(210, 190);
    manager.mouseRelease(210, 190, Qt::LeftButton, 0);
    EXPECT_EQ(manager.figures()[0]->controlPoints()[1], pt(210, 190));
    manager.mousePress(150, 140, Qt::LeftButton, 0);  // far from both corners
    EXPECT_EQ(manager.mode(), 1);
    manager.mouseMove(160, 150);
    manager.mouseRelease(160, 150, Qt::LeftButton, 0);
    // The press in the middle moves the whole rectangle by the mouse delta (10, 10), so its first
    // corner goes from (100, 100) to (110, 110).
    EXPECT_EQ(manager.figures()[0]->controlPoints()[0], pt(110, 110));
}

TEST(FiguresManager, HighlightFollowsTheMouseUntilTheFirstSelection)
{
    FiguresManager manager;
    dragRectangle(manager, {100, 100}, {200, 200});
    dragRectangle(manager, {400, 100}, {500, 200});
    drawAll(manager);
    manager.setEditMode(1);
    // Before any selection, hovering over a figure highlights it, and moving off every figure
    // resets the highlight to -1.
    manager.mouseMove(150, 150);
    EXPECT_EQ(manager.highlighted(), 0);
    manager.mouseMove(450, 150);
    EXPECT_EQ(manager.highlighted(), 1);
    manager.mouseMove(300, 300);
    EXPECT_EQ(manager.highlighted(), -1);
    manager.mousePress(150, 150, Qt::LeftButton, 0);
    manager.mouseRelease(150, 150, Qt::LeftButton, 0);
    EXPECT_EQ(manager.highlighted(), 0);
    // After a selection: moves no longer highlight, a press on empty canvas
    // keeps it.
    manager.mouseMove(450, 150);
    EXPECT_EQ(manager.highlighted(), 0);
    manager.mousePress(700, 500, Qt::LeftButton, 0);
    EXPECT_EQ(manager.highlighted(), 0);
    // Leaving edit mode drops the highlight.
    manager.setEditMode(0);
    EXPECT_EQ(manager.highlighted(), -1);
}

TEST(FiguresManager, PickPrefersTheNearerControlPointThenTheEarlierFigure)
{
    FiguresManager manager;
    dragRectangle(manager, {100, 100}, {300, 300});
    dragRectangle(manager, {150, 150}, {250, 250});
    dragRectangle(manager, {150, 150}, {250, 250});
    drawAll(manager);
    // All three rectangles contain (160, 160): the outer one's nearest corner is 60 px off on each
    // axis and each inner one's 10 px, so an inner one wins, and of the two identical inner ones
    // the earlier, index 1, is returned.
    EXPECT_EQ(manager.pick(160, 160), 1);  // the inner ones have a nearer corner; tie: earlier
    // At (110, 110) only the outer rectangle's corner (100, 100) is near, giving 0; far from every
    // figure pick returns -1.
    EXPECT_EQ(manager.pick(110, 110), 0);
    EXPECT_EQ(manager.pick(600, 600), -1);
}

TEST(FiguresManager, RemovalKeepsFlagsAndWidthsAligned)
{
    FiguresManager manager;
    manager.setPenWidths(3, 1);
    manager.setClosedMode(1);
    // Widths (3, 1), (4, 2), (5, 3) and flags 1, 0, 1 differ per figure, so it shows which entries
    // go with which figure after removal.
    dragRectangle(manager, {10, 10}, {60, 60});
    manager.setPenWidths(4, 2);
    manager.setClosedMode(0);
    dragRectangle(manager, {110, 10}, {160, 60});
    manager.setPenWidths(5, 3);
    manager.setClosedMode(1);
    dragRectangle(manager, {210, 10}, {260, 60});
    drawAll(manager);

    manager.setEditMode(1);
    manager.removeSelected();  // nothing highlighted: no change
    EXPECT_EQ(manager.figures().size(), 3);
    // A press inside the middle rectangle at (135, 35) selects index 1.
    manager.mousePress(135, 35, Qt::LeftButton, 0);
    ASSERT_EQ(manager.highlighted(), 1);
    manager.removeSelected();
    EXPECT_EQ(manager.highlighted(), -1);
    EXPECT_EQ(manager.figures().size(), 2);
    EXPECT_EQ(manager.closedFlags(), (QList<int>{1, 1}));
    // Removing figure 1 drops its flag and both its widths, leaving the first and third figures'
    // entries in order.
    EXPECT_EQ(manager.penWidthList(), (QList<int>{3, 1, 5, 3}));
    // removeLast trims the last figure together with its flag and width pair.
    manager.removeLast();
    EXPECT_EQ(manager.closedFlags(), (QList<int>{1}));
    EXPECT_EQ(manager.penWidthList(), (QList<int>{3, 1}));
    manager.removeLast();
    manager.removeLast();  // empty: nothing happens
    EXPECT_TRUE(manager.figures().isEmpty());
    EXPECT_TRUE(manager.penWidthList().isEmpty());
}

TEST(FiguresManager, PlainDrawingIsBlackAndColouredUsesEachFiguresColours)
{
    FiguresManager manager;
    manager.setClosedMode(1);
    // The line colour is captured when the figure is completed, so the later blue setting does not
    // reach the green rectangle.
    manager.setLineColor(QColor(0, 200, 0));
    dragRectangle(manager, {20, 20}, {120, 120});
    manager.setLineColor(QColor(0, 0, 200));
    QImage coloured(200, 200, QImage::Format_RGB32);
    coloured.fill(Qt::white);
    // plain starts as the same white picture; painting one image leaves the other untouched
    // because QImage detaches on write.
    QImage plain = coloured;
    {
        // The painters are scoped so both end before the pixels are read.
        QPainter p(&coloured);
        manager.drawAll(&p, true);
        QPainter q(&plain);
        manager.drawAll(&q, false);
    }
    // (20, 70) lies on the rectangle's left edge at mid-height; the coloured drawing shows it
    // green, while the plain drawing paints the edge and, as the figure is closed, the inside at
    // (70, 70) dark.
    const QColor edge = coloured.pixelColor(20, 70);
    EXPECT_GT(edge.green(), 150);
    EXPECT_LT(edge.blue(), 100);
    EXPECT_LT(plain.pixelColor(20, 70).red(), 100);
    EXPECT_LT(plain.pixelColor(70, 70).red(), 100);  // filled in black
}

TEST(FiguresManager, FinishingKeepsTheCurveBeingDrawn)
{
    FiguresManager manager;
    // With nothing drawn in the current figure, finishCurrent stores nothing.
    manager.finishCurrent();  // nothing drawn yet: nothing kept
    EXPECT_TRUE(manager.figures().isEmpty());

    // Clicked points of a curve, never ended with the right button.
    manager.setPenWidths(7, 3);
    // Each click is preceded by a move to the same spot, then a left-button press and release.
    for (const QPoint p : {QPoint(100, 50), QPoint(60, 200), QPoint(90, 400)}) {
        manager.mouseMove(p.x(), p.y());
        manager.mousePress(p.x(), p.y(), Qt::LeftButton, 0);
        manager.mouseRelease(p.x(), p.y(), Qt::LeftButton, 0);
    }
    const auto drawing = manager.currentFigure();
    manager.finishCurrent();
    ASSERT_EQ(manager.figures().size(), 1);
    EXPECT_EQ(manager.figures()[0], drawing);
    EXPECT_TRUE(drawing->isFinished());
    EXPECT_FALSE(drawing->controlPointsShown());
    // Three clicks give four control points with the last one repeated, and finishing keeps them
    // as they are.
    EXPECT_EQ(drawing->controlPoints(),
              (CurvePoints{pt(100, 50), pt(60, 200), pt(90, 400), pt(90, 400)}));
    // The kept curve takes closed mode 0 and the widths set before drawing, (7, 3).
    EXPECT_EQ(manager.closedFlags(), (QList<int>{0}));
    EXPECT_EQ(manager.penWidthList(), (QList<int>{7, 3}));
    // A fresh curve of the same kind is ready; finishing again keeps nothing.
    EXPECT_NE(manager.currentFigure(), drawing);
    EXPECT_EQ(manager.currentFigure()->typeId(), 3);
    manager.finishCurrent();
    EXPECT_EQ(manager.figures().size(), 1);
}
