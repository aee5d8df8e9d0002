/*
 * Tests the colour picker widgets one by one: hue bar, saturation/value field, swatch, swatch
 * grid, user colour row and preview. Input comes from QTest clicks or from events sent straight to
 * the widget. Looks are checked by grabbing the widget into an image and reading single pixels.
 * isWhite and isBlack use thresholds, so antialiasing and style shading do not break exact
 * comparisons.
 */
#include "ShellTestSupport.h"

#include "app/shell/BasicColorArea.h"
#include "app/shell/BasicColorItem.h"
#include "app/shell/CustomColorArea.h"
#include "app/shell/HColorArea.h"
#include "app/shell/PreviewColorArea.h"
#include "app/shell/SVColorArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// Builds a move event carrying the held buttons, which the widgets' drag handling reads, and
// delivers it synchronously.
void sendMove(QWidget* w, const QPoint& local, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

QColor pixel(QWidget* w, int x, int y)
{
    // grab renders the widget off screen, so none of these tests has to show it.
    return w->grab().toImage().pixelColor(x, y);
}

bool isWhite(const QColor& c)
{
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}

bool isBlack(const QColor& c)
{
    return c.red() < 35 && c.green() < 35 && c.blue() < 35;
}

TEST(HColorAreaTest, PressPicksHueFromBottomToTopAndClampsOutsideTheBar)
{
    HColorArea bar;
    bar.setFixedSize(23, 130);
    QSignalSpy spy(&bar, &HColorArea::hueChangedSignal);

    struct Case {
        int y;
        int hue;
        double position;
    };
    // The position is 1 - y / 130, clamped to [0, 1], and the hue is trunc(position * 359). For y
    // = 13: 1 - 0.1 = 0.9, and 0.9 * 359 = 323.1 gives 323.
    const Case cases[] = {
        {0, 359, 1.0},       // top
        {130, 0, 0.0},       // bottom edge
        {-40, 359, 1.0},     // above the bar
        {500, 0, 0.0},       // below the bar
        {65, 179, 0.5},      // middle: trunc(0.5 * 359)
        {13, 323, 0.9},      // trunc(0.9 * 359)
    };
    for (const Case& c : cases) {
        spy.clear();
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, c.y));
        ASSERT_EQ(spy.count(), 1) << "y " << c.y;
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.hue) << "y " << c.y;
        EXPECT_EQ(bar.hue(), c.hue);
        EXPECT_NEAR(bar.position(), c.position, 1e-9);
    }

    // Any button picks, and dragging keeps picking.
    spy.clear();
    // Pressing at the bottom emits hue 0, and the move to the top emits 359. The release adds
    // nothing, hence two signals.
    QTest::mousePress(&bar, Qt::RightButton, Qt::NoModifier, QPoint(5, 130));
    sendMove(&bar, QPoint(5, 0), Qt::RightButton);
    QTest::mouseRelease(&bar, Qt::RightButton, Qt::NoModifier, QPoint(5, 0));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 359);
}

TEST(HColorAreaTest, SetHueMovesTheMarkerSilently)
{
    HColorArea bar;
    bar.setFixedSize(23, 130);
    QSignalSpy spy(&bar, &HColorArea::hueChangedSignal);
    // setHue emits no signal, so a caller can sync the bar without feeding the value back.
    bar.setHue(180);
    EXPECT_EQ(bar.hue(), 180);
    EXPECT_DOUBLE_EQ(bar.position(), 0.5);
    EXPECT_EQ(spy.count(), 0);

    // The marker triangle sits right of the bar at the hue's height:
    // position 0.5 puts its tip row at y = 65.
    EXPECT_TRUE(isBlack(pixel(&bar, 20, 66)));
    EXPECT_FALSE(isBlack(pixel(&bar, 20, 20)));
    // The bar is red at the bottom.
    const QColor bottom = pixel(&bar, 5, 128);
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.blue(), 60);

    // Position 0 keeps the marker inside the widget.
    bar.setHue(0);
    // Hue 0 puts the marker at the bottom, yet its row 127 is still inside the 130-pixel-high
    // widget.
    EXPECT_TRUE(isBlack(pixel(&bar, 20, 127)));
}

struct SVColorAreaTest : ::testing::Test {
    SVColorArea field;

    void SetUp() override
    {
        // The area width equals the widget width, so saturation spans the whole field.
        field.setFixedSize(180, 130);
        field.setAreaWidth(180);
    }
};

TEST_F(SVColorAreaTest, PressPicksSaturationAcrossAndValueUp)
{
    field.setHsv(200, 0, 0);
    QSignalSpy spy(&field, &SVColorArea::svChangedSignal);
    struct Case {
        QPoint at;
        int saturation;
        int value;
    };
    // Saturation is trunc(x / areaWidth * 255) and value is trunc(255 - y / 130 * 255), both
    // clamped. For (45, 26): 45 / 180 * 255 = 63.75 gives 63, and 255 - 0.2 * 255 = 204.
    const Case cases[] = {
        {{180, 0}, 255, 255},    // right edge, top edge
        {{0, 130}, 0, 0},        // left edge, bottom edge
        {{90, 65}, 127, 127},    // middle: trunc(127.5)
        {{400, -50}, 255, 255},  // outside: clamped
        {{-10, 900}, 0, 0},
        {{45, 26}, 63, 204},     // trunc(0.25 * 255), trunc(255 - 0.2 * 255)
    };
    for (const Case& c : cases) {
        spy.clear();
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, c.at);
        ASSERT_EQ(spy.count(), 1);
        // A press never changes the hue, which stays 200 from setHsv.
        EXPECT_EQ(spy.at(0).at(0).toInt(), 200);
        EXPECT_EQ(spy.at(0).at(1).toInt(), c.saturation) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(spy.at(0).at(2).toInt(), c.value) << c.at.x() << "," << c.at.y();
    }

    // The narrow field maps its own width to full saturation.
    field.setFixedSize(100, 130);
    field.setAreaWidth(100);
    spy.clear();
    // At width 100, x = 50 gives trunc(0.5 * 255) = 127. The move to (100, 130) gives full
    // saturation and value 0.
    QTest::mousePress(&field, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 0));
    sendMove(&field, QPoint(100, 130), Qt::MiddleButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 127);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 255);
    EXPECT_EQ(spy.at(1).at(2).toInt(), 0);
}

TEST_F(SVColorAreaTest, OnlyHueSlotAndSetColorReport)
{
    QSignalSpy spy(&field, &SVColorArea::svChangedSignal);
    // The plain setters change the field's state without signalling. Only hueChangedSlot and
    // setColor emit.
    field.setHsv(10, 20, 30);
    field.setHue(40);
    field.setSaturation(50);
    field.setValue(60);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(field.hue(), 40);
    EXPECT_EQ(field.saturation(), 50);
    EXPECT_EQ(field.value(), 60);

    field.hueChangedSlot(300);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{300, 50, 60}));

    field.setColor(QColor(255, 0, 0));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1), (QList<QVariant>{0, 255, 255}));

    // Qt reports grey as hue -1; the field takes it as it is.
    field.setColor(QColor(90, 90, 90));
    EXPECT_EQ(spy.at(2), (QList<QVariant>{-1, 0, 90}));
}

TEST_F(SVColorAreaTest, MarkerTurnsWhiteAtValue128)
{
    // Ring centre at (128 / 255 * 180, 130 - v / 255 * 130); its top passes
    // through pixel (90, 58) for both values.
    field.setHsv(0, 128, 129);
    // The marker is black at value 129 and white at 128.
    EXPECT_EQ(field.markerColor(), QColor(Qt::black));
    EXPECT_TRUE(isBlack(pixel(&field, 90, 58)));

    field.setValue(128);
    EXPECT_EQ(field.markerColor(), QColor(Qt::white));
    EXPECT_TRUE(isWhite(pixel(&field, 90, 58)));

    // The field itself: white at the top left, the hue at the top right,
    // black along the bottom.
    field.setHsv(120, 0, 0);
    EXPECT_TRUE(isWhite(pixel(&field, 20, 0)));
    const QColor topRight = pixel(&field, 179, 0);
    EXPECT_GT(topRight.green(), 230);
    EXPECT_LT(topRight.red(), 30);
    EXPECT_TRUE(isBlack(pixel(&field, 100, 129)));
}

TEST(BasicColorItemTest, HoverOutlineAndClickWithAnyButton)
{
    const QColor dark(12, 52, 61);
    BasicColorItem item(dark);
    // The swatch has a fixed 20 by 20 size, so pixel (10, 10) is its centre and column 0 its edge.
    EXPECT_EQ(item.size(), QSize(20, 20));
    EXPECT_EQ(pixel(&item, 10, 10), dark);
    EXPECT_EQ(pixel(&item, 0, 10), dark);
    // The corners are rounded by roundness 3 (a share of the side, not
    // pixels): the corner pixels are the swatch's colour, not the white
    // behind it.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)}) {
        const QColor c = pixel(&item, corner.x(), corner.y());
        EXPECT_LT(std::abs(c.red() - dark.red()) + std::abs(c.green() - dark.green())
                      + std::abs(c.blue() - dark.blue()),
                  30)
            << corner.x() << "," << corner.y();
    }

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&item, &enter);
    EXPECT_TRUE(item.isHovered());
    // Hovering draws a white outline on the edge pixels only, and the centre keeps the colour.
    EXPECT_TRUE(isWhite(pixel(&item, 0, 10)));
    EXPECT_EQ(pixel(&item, 10, 10), dark);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&item, &leave);
    EXPECT_FALSE(item.isHovered());
    EXPECT_EQ(pixel(&item, 0, 10), dark);

    QSignalSpy spy(&item, &BasicColorItem::itemClickedSignal);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(&item, button, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(spy.count(), 3);
    for (const QList<QVariant>& args : spy)
        EXPECT_EQ(args.at(0).value<QColor>(), dark);

    item.setColor(Qt::red);
    EXPECT_EQ(pixel(&item, 10, 10), QColor(Qt::red));
}

TEST(BasicColorAreaTest, SevenRowsOfEightReportTheirColours)
{
    BasicColorArea area;
    area.adjustSize();
    area.show();  // lays the swatches out at the area's natural size
    const QList<BasicColorItem*> items = area.items();
    ASSERT_EQ(items.size(), 56);

    struct Case {
        int index;
        QColor color;
    };
    // Index is row * 8 + column: 0 and 7 are the ends of the first row, and 8 starts the second.
    const Case cases[] = {
        {0, QColor(0, 0, 0)},        {7, QColor(255, 255, 255)}, {8, QColor(207, 42, 39)},
        {13, QColor(43, 120, 228)},  {19, QColor(182, 215, 168)}, {34, QColor(241, 194, 50)},
        {47, QColor(116, 27, 71)},   {55, QColor(71, 17, 48)},
    };
    QSignalSpy spy(&area, &BasicColorArea::colorItemSelcSignal);
    for (const Case& c : cases) {
        spy.clear();
        QTest::mouseClick(items[c.index], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<QColor>(), c.color) << "swatch " << c.index;
    }

    // Laid out row by row, two pixels apart.
    EXPECT_EQ(items[1]->x() - items[0]->x(), 22);
    EXPECT_EQ(items[8]->x(), items[0]->x());
    EXPECT_EQ(items[8]->y() - items[0]->y(), 22);
    EXPECT_EQ(items[55]->y() - items[0]->y(), 6 * 22);
}

TEST(CustomColorAreaTest, SeventhColourReplacesTheFirst)
{
    CustomColorArea area;
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(area.item(slot)->color(), QColor("#cccccc"));
    EXPECT_EQ(area.item(6), nullptr);

    const QColor colors[] = {Qt::red,    Qt::green,   Qt::blue,    Qt::cyan,
                             Qt::yellow, Qt::magenta, Qt::darkRed};
    area.addColor(colors[0]);
    EXPECT_EQ(area.item(0)->color(), colors[0]);
    EXPECT_EQ(area.item(1)->color(), QColor("#cccccc"));
    // New colours fill the slots in turn and wrap after six: the seventh overwrites slot 0 and the
    // eighth slot 1.
    for (int i = 1; i < 7; ++i)
        area.addColor(colors[i]);
    EXPECT_EQ(area.item(0)->color(), colors[6]);
    for (int slot = 1; slot < 6; ++slot)
        EXPECT_EQ(area.item(slot)->color(), colors[slot]);
    area.addColor(Qt::black);  // the eighth goes to slot 1
    EXPECT_EQ(area.item(1)->color(), QColor(Qt::black));

    QSignalSpy spy(&area, &CustomColorArea::colorItemSelcSignal);
    // A right click selects a user colour too.
    QTest::mouseClick(area.item(3), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), colors[3]);
}

TEST(PreviewColorAreaTest, ShowsInitialLeftAndNewRight)
{
    PreviewColorArea preview;
    preview.setFixedSize(80, 20);
    EXPECT_EQ(preview.initColor(), QColor(Qt::black));
    EXPECT_EQ(preview.newColor(), QColor(Qt::black));

    QSignalSpy spy(&preview, &PreviewColorArea::svChangedSignal);
    preview.setInitColor(QColor(255, 0, 0));
    preview.svChangedSlot(120, 255, 255);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0), (QList<QVariant>{120, 255, 255}));
    EXPECT_EQ(preview.newColor(), QColor::fromHsv(120, 255, 255, 255));

    // In the 80-pixel-wide preview the left half, x below 40, shows the initial colour and the
    // right half the new one. Column 0 is the outline.
    EXPECT_EQ(pixel(&preview, 20, 10), QColor(255, 0, 0));
    EXPECT_EQ(pixel(&preview, 39, 10), QColor(255, 0, 0));
    EXPECT_EQ(pixel(&preview, 40, 10), QColor(0, 255, 0));
    EXPECT_EQ(pixel(&preview, 0, 10), QColor(Qt::black));  // outline

    preview.setNewColor(Qt::blue);
    // setNewColor repaints but emits nothing, unlike svChangedSlot.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pixel(&preview, 60, 10), QColor(Qt::blue));
}

}  // namespace
