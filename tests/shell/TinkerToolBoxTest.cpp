/*
 * Tests TinkerToolBox, a vertical stack of sections in which each item is a checkable 280 x 40
 * header button above its content widget. At most one section is open at a time, and the box's
 * height is the sum of its items' heights, following every open, close or resize of nested boxes.
 * Headers show resource pictures named after the title plus 1, 2 or 3, checked by comparing
 * rendered pixels through the same pixmap path. The fixture box is 300 wide and shown.
 */
#include "ShellTestSupport.h"

#include "app/shell/TinkerToolBox.h"
#include "app/shell/TinkerToolBoxItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The item's open height is derived from this content height.
QWidget* content(int height)
{
    auto* w = new QWidget;
    w->resize(200, height);
    return w;
}

// Which of the title's pictures the header shows: 1, 2, 3, or 0 for none.
int pictureOf(TinkerToolBoxItem* item)
{
    // The header icon is rendered at the button's size and compared pixel by pixel with each
    // picture of its title; a title without pictures gives 0.
    const QImage shown = iconImage(item->getbutton()->icon(), QSize(280, 40));
    for (int state = 1; state <= 3; ++state) {
        const QString path = QStringLiteral(":/toolbox/") + item->title() + QString::number(state);
        if (shown == resourceImage(path))
            return state;
    }
    return 0;
}

struct TinkerToolBoxTest : ::testing::Test {
    TinkerToolBox box;

    TinkerToolBoxTest()
    {
        // Items take the box's width of 300.
        box.resize(300, 10);
        box.show();
    }

    TinkerToolBoxItem* item(int i) { return box.items().at(i); }
};

TEST_F(TinkerToolBoxTest, EmptyBoxIsTenHigh)
{
    TinkerToolBox empty;
    // An empty box stays 10 high, even after a click with no items.
    EXPECT_EQ(empty.height(), 10);
    empty.slotItemClicked();
    EXPECT_EQ(empty.height(), 10);
}

TEST_F(TinkerToolBoxTest, SectionsStartClosedAndStack)
{
    QSignalSpy sized(&box, &TinkerToolBox::signalSizeChanged);
    box.addItem(content(100), QStringLiteral("Models"));
    box.addItem(content(60), QStringLiteral("Plugins"));
    // One size signal is emitted per added item.
    EXPECT_EQ(sized.count(), 2);

    for (int i = 0; i < 2; ++i) {
        TinkerToolBoxItem* it = item(i);
        EXPECT_EQ(it->getID(), i);
        EXPECT_EQ(it->parentWidget(), &box);
        EXPECT_EQ(it->getbutton()->objectName(), QStringLiteral("TINKER_ITEM"));
        EXPECT_TRUE(it->getbutton()->isCheckable());
        EXPECT_FALSE(it->getbutton()->isChecked());
        EXPECT_TRUE(it->getWidget()->isHidden());
        EXPECT_EQ(it->getWidget()->parentWidget(), it);
        EXPECT_EQ(pictureOf(it), 1);
        EXPECT_EQ(it->getbutton()->iconSize(), QSize(280, 40));
        EXPECT_EQ(it->getbutton()->size(), QSize(280, 40));
        EXPECT_EQ(it->width(), 300);
        // Content sits 30 in and just below the 40-high header.
        EXPECT_EQ(it->getWidget()->pos(), QPoint(30, 40));
    }
    EXPECT_EQ(item(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(item(1)->pos(), QPoint(0, 40));
    EXPECT_EQ(box.height(), 80);
    EXPECT_EQ(box.width(), 300);
}

TEST_F(TinkerToolBoxTest, AtMostOneSectionOpen)
{
    box.addItem(content(100), QStringLiteral("Models"));
    box.addItem(content(60), QStringLiteral("Plugins"));
    box.addItem(content(30), QStringLiteral("Geometric"));

    item(0)->getbutton()->click();
    EXPECT_TRUE(item(0)->isOpen());
    EXPECT_TRUE(item(0)->getbutton()->isChecked());
    EXPECT_EQ(pictureOf(item(0)), 2);
    // Open Models is 40 + 100 = 140 high, pushing Plugins down to y = 140; the two closed headers
    // add 40 each.
    EXPECT_EQ(box.height(), 140 + 40 + 40);
    EXPECT_EQ(item(1)->pos(), QPoint(0, 140));
    EXPECT_EQ(item(0)->height(), 140);

    item(1)->getbutton()->click();
    EXPECT_FALSE(item(0)->isOpen());
    EXPECT_FALSE(item(0)->getbutton()->isChecked());
    EXPECT_EQ(pictureOf(item(0)), 1);
    EXPECT_TRUE(item(1)->isOpen());
    // Only Plugins is open now: 40 + 60 = 100 between two closed headers.
    EXPECT_EQ(box.height(), 40 + 100 + 40);

    // Clicking the open header closes it: no section open.
    item(1)->getbutton()->click();
    EXPECT_FALSE(item(1)->isOpen());
    EXPECT_EQ(pictureOf(item(1)), 3);
    // All three closed: 3 x 40 = 120.
    EXPECT_EQ(box.height(), 120);

    // slotClicked opens like a click.
    item(2)->slotClicked();
    EXPECT_TRUE(item(2)->isOpen());
}

TEST_F(TinkerToolBoxTest, ExpandedHeightIsTheLeastOpenHeight)
{
    // The third argument sets a least open height: the content of 50 gives 200, while content of
    // 500 still opens taller.
    box.addItem(content(50), QStringLiteral("Models"), 200);
    box.addItem(content(500), QStringLiteral("Plugins"), 200);
    // Without a height: the header's first height (30) + content + 2.
    box.addItem(content(50), QStringLiteral("Geometric"));
    EXPECT_EQ(item(0)->expandedHeight(), 200);
    EXPECT_EQ(item(2)->expandedHeight(), 30 + 50 + 2);

    item(0)->getbutton()->click();
    EXPECT_EQ(item(0)->itemHeight(), 200);
    EXPECT_EQ(box.height(), 200 + 40 + 40);
    item(1)->getbutton()->click();
    // 40 + 500 = 540 is larger than the least height of 200.
    EXPECT_EQ(item(1)->itemHeight(), 540);
    item(2)->getbutton()->click();
    // 40 + 50 = 90 is larger than the least height of 30 + 50 + 2 = 82.
    EXPECT_EQ(item(2)->itemHeight(), 90);
}

TEST_F(TinkerToolBoxTest, NestedBoxResizesTheOuterBox)
{
    auto* inner = new TinkerToolBox;
    inner->resize(280, 10);
    inner->addItem(content(120), QStringLiteral("Geometric"));
    inner->addItem(content(80), QStringLiteral("Letters"));
    // Two closed headers of 40 each.
    EXPECT_EQ(inner->height(), 80);

    // A least height of 10 lets the open height follow the inner box: 40 + 80.
    box.addItem(inner, QStringLiteral("Models"), 10);
    box.addItem(content(60), QStringLiteral("Plugins"));
    item(0)->getbutton()->click();
    EXPECT_EQ(inner->pos(), QPoint(0, 40));
    EXPECT_EQ(box.height(), 40 + 80 + 40);

    inner->items().at(0)->getbutton()->click();
    // Opening Geometric makes the inner box 40 + 120 + 40 = 200; the outer box grows to match and
    // Plugins moves down to 240.
    EXPECT_EQ(inner->height(), 160 + 40);
    EXPECT_EQ(box.height(), 40 + 200 + 40);
    EXPECT_EQ(item(1)->pos(), QPoint(0, 240));

    inner->items().at(0)->getbutton()->click();
    EXPECT_EQ(box.height(), 40 + 80 + 40);
}

TEST_F(TinkerToolBoxTest, HoverPictures)
{
    box.addItem(content(100), QStringLiteral("Models"));
    box.addItem(content(60), QStringLiteral("Local Saves"));
    // Hover events are sent straight to the header button.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    TinkerToolBoxItem* closed = item(1);
    QApplication::sendEvent(closed->getbutton(), &enter);
    EXPECT_EQ(pictureOf(closed), 3);
    QApplication::sendEvent(closed->getbutton(), &leave);
    EXPECT_EQ(pictureOf(closed), 1);

    TinkerToolBoxItem* open = item(0);
    open->getbutton()->click();
    QApplication::sendEvent(open->getbutton(), &enter);
    EXPECT_EQ(pictureOf(open), 2);
    QApplication::sendEvent(open->getbutton(), &leave);
    // The open header keeps its open picture through hover and leave.
    EXPECT_EQ(pictureOf(open), 2);
}

TEST_F(TinkerToolBoxTest, TitleWithoutPicturesHasNoIcon)
{
    // No pictures exist for this title, so the header has no icon, yet it still opens.
    box.addItem(content(10), QStringLiteral("Unknown"));
    EXPECT_TRUE(item(0)->getbutton()->icon().isNull());
    item(0)->getbutton()->click();
    EXPECT_TRUE(item(0)->isOpen());
}

}  // namespace
