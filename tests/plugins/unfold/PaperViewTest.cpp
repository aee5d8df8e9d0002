/*
 * Drives PaperViewWidget and TrianglePart. It covers the timed signal naming the selected part,
 * key turns of the selected part, wheel zoom by steps, and bestRotation's choice of the smallest
 * box. It also covers the layout loadParts gives each part, and the scene index following a part
 * after its points or item are turned or scaled. Sheet sets up a 420 by 594 scene in a view of the
 * same size, and rectangleNet builds the simplest net to load.
 */
#include "plugins/unfold/sheet/PaperViewWidget.h"
#include "plugins/unfold/sheet/TrianglePart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

using namespace ZEL;

namespace {

// A rectangle w x h as two triangles.
NetRecord rectangleNet(double w, double h)
{
    NetRecord r;
    r.points = {Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0)};
    r.triangles = {0, 1, 2, 0, 2, 3};
    r.faces = {0, 1};
    // Lists five edges as index pairs: the four sides plus the diagonal (2, 0) between the two
    // triangles, which is the only one classed FoldFlat below.
    r.edges = {0, 1, 1, 2, 2, 0, 2, 3, 3, 0};
    r.edgeSources = {0, 1, 2, 3, 4};
    r.classes = {FoldCut, FoldCut, FoldFlat, FoldCut, FoldCut};
    return r;
}

struct Sheet {
    // The scene is declared before the view, so it is built first and destroyed last, outliving
    // the view that shows it.
    Sheet() : scene(0, 0, 420, 594)
    {
        view.setScene(&scene);
        view.setFixedSize(420, 594);
    }
    QGraphicsScene scene;
    PaperViewWidget view;
};

}  // namespace

TEST(PaperView, ReportsTheSelectedPartOnItsTimer)
{
    Sheet sheet;
    NetRecord a = rectangleNet(10, 20), b = rectangleNet(5, 5);
    sheet.view.loadParts({&a, &b});
    QSignalSpy spy(&sheet.view, &PaperViewWidget::ithPartSelected);
    // The signal comes from a timer, so the test waits up to 2 seconds. With nothing selected, the
    // first report is -1.
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), -1);
    sheet.view.parts()[1]->setSelected(true);
    ASSERT_TRUE(spy.wait(2000));
    // Several timer reports may be queued, so the latest one is taken.
    EXPECT_EQ(spy.takeLast().at(0).toInt(), 1);
}

TEST(PaperView, KeysTurnOnlyTheSelectedPart)
{
    Sheet sheet;
    NetRecord a = rectangleNet(10, 20);
    sheet.view.loadParts({&a});
    TrianglePart* part = sheet.view.parts()[0];
    const double start = part->rotation();
    auto press = [&](Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&sheet.view, &event);
    };
    press(Qt::Key_Comma, ",");
    // Keys change nothing while no part is selected.
    EXPECT_EQ(part->rotation(), start);  // nothing selected
    part->setSelected(true);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Comma, ",");
    // Three commas turn the part by 30 in all, 10 each.
    EXPECT_EQ(part->rotation(), start + 30);
    press(Qt::Key_Period, ".");
    press(Qt::Key_A, "a");
    // The period and the a together take it back by 10, to start + 20.
    EXPECT_EQ(part->rotation(), start + 20);
}

TEST(PaperView, WheelZoomsBySteps)
{
    Sheet sheet;
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(sheet.view.viewport(), &event);
    };
    wheel(120);
    // One notch up scales both axes by 1.1.
    EXPECT_FLOAT_EQ(static_cast<float>(sheet.view.transform().m11()), 1.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(sheet.view.transform().m22()), 1.1f);
    wheel(-120);
    wheel(-120);
    // Two notches down from 1.1 give 1.1 / 1.1 / 1.1 = 1 / 1.1, so each step multiplies or divides
    // by the same factor.
    EXPECT_NEAR(sheet.view.transform().m11(), 1 / 1.1, 1e-6);
}

TEST(PaperView, BestRotationTakesTheEarliestSmallestBox)
{
    struct Case {
        double w, h;
        int step;
    } cases[] = {
        {1, 1, 9},   // a square is smallest at 90, 180, 270 and 360: 90 wins
        {4, 1, 9},
        {1, 4, 9},
    };
    for (const Case& c : cases) {
        NetRecord r = rectangleNet(c.w, c.h);
        TrianglePart part(r, 0);
        // Step 9 is expected for all three shapes. The quarter turn is applied to the points
        // themselves, so point 2 at (w, h) moves to (-h, w) while the item's rotation stays 0.
        EXPECT_EQ(bestRotation(&part), c.step);
        // Turned by 90 degrees: (x, y) -> (-y, x).
        EXPECT_NEAR(part.points[2].x(), -c.h, 1e-9);
        EXPECT_NEAR(part.points[2].y(), c.w, 1e-9);
        EXPECT_EQ(part.rotation(), 0.0);
    }
    TrianglePart empty(NetRecord(), 0);
    EXPECT_EQ(bestRotation(&empty), 1);  // no points: every area is 0, the first wins
    EXPECT_EQ(empty.boundingRect(), QRectF(0, 0, 0, 0));
}

TEST(PaperView, LoadingStandsPartsUprightEnlargedAndCentred)
{
    Sheet sheet;
    NetRecord tall = rectangleNet(4, 40);   // best box 40 wide: stood up
    NetRecord wide = rectangleNet(40, 4);   // best box 4 wide: as computed
    sheet.view.loadParts({&tall, &wide});
    ASSERT_EQ(sheet.view.parts().size(), 2);
    // tall's points end up 40 wide after bestRotation, so the item is turned by -90 to stand
    // upright; wide needs no turn.
    EXPECT_EQ(sheet.view.parts()[0]->rotation(), -90.0);
    EXPECT_EQ(sheet.view.parts()[1]->rotation(), 0.0);
    for (TrianglePart* part : sheet.view.parts()) {
        EXPECT_EQ(part->scene(), &sheet.scene);
        // The longer side of 40 is enlarged by 1.2 to 48.
        const QRectF box = part->boundingRect();
        // Enlarged by 1.2 in single precision.
        EXPECT_NEAR(std::max(box.width(), box.height()), 48, 1e-5);
        const QPointF centre = part->mapToScene(box.center());
        // Both parts' box centres land on the same scene point, (209, 296).
        EXPECT_NEAR(centre.x(), 209, 1e-6);
        EXPECT_NEAR(centre.y(), 296, 1e-6);
    }
    // Loading an empty list removes the old parts from both the widget and the scene.
    sheet.view.loadParts({});
    EXPECT_TRUE(sheet.view.parts().isEmpty());
    EXPECT_TRUE(sheet.scene.items().isEmpty());
}

// After a part's points are turned or scaled, or the item turned, the sheet
// finds it where it now lies, and no longer where it was: its bounds in the
// scene's index follow.
TEST(PaperView, PartBoundsFollowThePartWhenItIsTurned)
{
    // In the two turning cases, the points or the item go from 0..40 by 0..4 to -4..0 by 0..40. So
    // (-2, 30) becomes covered and (30, 2) no longer is.
    struct Case {
        const char* name;
        void (*change)(TrianglePart&);
        QPointF nowInside;   // covered after the change, not before
        QPointF nowOutside;  // not covered after the change
    } cases[] = {
        {"points turned to the smallest box", [](TrianglePart& p) { bestRotation(&p); },
         QPointF(-2, 30), QPointF(30, 2)},
        {"points scaled", [](TrianglePart& p) { scalePart(&p, 3); }, QPointF(20, 7),
         QPointF(90, 2)},
        {"item turned", [](TrianglePart& p) { p.setRotation(90); }, QPointF(-2, 30),
         QPointF(30, 2)},
    };
    for (const Case& c : cases) {
        QGraphicsScene scene(-100, -100, 300, 300);
        NetRecord r = rectangleNet(40, 4);  // wide: 0..40 x 0..4
        // The scene takes ownership once the item is added, so destroying the scene at the end of
        // each pass deletes the part.
        auto* part = new TrianglePart(r, 0);
        scene.addItem(part);
        // This is checked before the change, so the checks after it show the index has moved.
        EXPECT_TRUE(scene.items(QPointF(30, 2)).contains(part)) << c.name;  // indexed
        c.change(*part);
        EXPECT_TRUE(part->sceneBoundingRect().contains(c.nowInside)) << c.name;
        EXPECT_TRUE(scene.items(c.nowInside).contains(part)) << c.name;
        EXPECT_FALSE(part->sceneBoundingRect().contains(c.nowOutside)) << c.name;
        EXPECT_FALSE(scene.items(c.nowOutside).contains(part)) << c.name;
    }
}
