/*
 * Tests PopupToolButton, which combines a main tool button, a menu of entries with no parent, and
 * a small corner widget. The fixture builds each button inside a shown 200 by 200 parent from
 * three parallel text and icon lists, a follow flag, a 58 by 74 size and a corner size of 12. The
 * tests check the layout the constructor produces and that pressing the main part emits triggered
 * with the current entry's text. They also check that a menu choice replaces the main part's text
 * and check state only when follow is set. The remaining tests cover the corner (opening the menu,
 * hover colour, disabled painting) and the enabled, checked and shortcut settings passed to the
 * inner parts.
 */
#include "ShellTestSupport.h"

#include "app/shell/CornerPopupWidget.h"
#include "app/shell/PopupToolButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ZEL;

namespace {

// The fixture's parent owns every button that make creates, so buttons a test does not delete are
// destroyed with the fixture.
struct PopupToolButtonTest : ::testing::Test {
    QWidget parent;
    // Entry i of texts goes with entry i of icons, so "Move" gets the first icon.
    QStringList texts{"Move", "Rotate", "Scale"};
    QStringList icons{":/toolbox/maximize", ":/toolbox/minimize", ":/toolbox/close0"};

    PopupToolButton* make(bool follow)
    {
        // The arguments are parent, entry texts, icons, the follow flag, the whole button's size
        // and the corner's side length.
        auto* b = new PopupToolButton(&parent, texts, icons, follow, QSize(58, 74), 12);
        // The parent is resized and shown after the child is created, so the button lives inside a
        // visible window when the test presses it or grabs its corner.
        parent.resize(200, 200);
        parent.show();
        return b;
    }
};

TEST_F(PopupToolButtonTest, BuildsButtonMenuAndCorner)
{
    PopupToolButton* b = make(true);
    EXPECT_EQ(b->objectName(), QStringLiteral("Popup"));
    EXPECT_EQ(b->size(), QSize(58, 74));
    EXPECT_EQ(b->mainButton()->text(), QStringLiteral("Move"));
    EXPECT_EQ(b->mainButton()->size(), QSize(58, 74));
    // The icon size stays at 32 by 32 even though the button is 58 by 74.
    EXPECT_EQ(b->mainButton()->iconSize(), QSize(32, 32));
    EXPECT_EQ(b->currentText(), QStringLiteral("Move"));
    EXPECT_EQ(b->menu()->objectName(), QStringLiteral("State"));
    // The menu has no QObject parent, so it is not part of the parent widget's tree.
    EXPECT_EQ(b->menu()->parent(), nullptr);
    QStringList entries;
    for (QAction* a : b->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, texts);
    // A 12 by 12 corner at (44, 32) covers x 44 to 55 and y 32 to 43 of the 58 by 74 button.
    EXPECT_EQ(b->corner()->pos(), QPoint(44, 32));
    EXPECT_EQ(b->corner()->size(), QSize(12, 12));
    // Only the lower right half of the corner takes part.
    EXPECT_TRUE(b->corner()->mask().contains(QPoint(11, 11)));
    // Point (11, 11) lies in the corner's lower right and is inside the mask; point (1, 1) lies in
    // the upper left and is outside, so the mask is a triangle.
    EXPECT_FALSE(b->corner()->mask().contains(QPoint(1, 1)));
}

TEST_F(PopupToolButtonTest, PressingTheMainPartTriggersBeforeRelease)
{
    PopupToolButton* b = make(true);
    QSignalSpy spy(b, &PopupToolButton::triggered);
    // triggered fires on the press itself; the release that follows must not emit a second signal,
    // which is why the count stays at 1.
    QTest::mousePress(b->mainButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Move"));
    QTest::mouseRelease(b->mainButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PopupToolButtonTest, MenuEntryFollowsSelectionOnlyWhenAsked)
{
    // The loop runs both follow settings on one fixture; each pass deletes its button at the end,
    // so the next pass starts from a fresh "Move" button.
    for (bool follow : {false, true}) {
        PopupToolButton* b = make(follow);
        b->setCheckable(true);
        QSignalSpy spy(b, &PopupToolButton::triggered);
        // Action 2 is "Scale", the third entry of texts; triggering it emits its own text whatever
        // the follow flag is.
        b->menu()->actions().at(2)->trigger();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Scale"));
        const QString expected = follow ? QStringLiteral("Scale") : QStringLiteral("Move");
        EXPECT_EQ(b->currentText(), expected);
        EXPECT_EQ(b->mainButton()->text(), expected);
        // The main button becomes checked only when it follows the selection; without follow it
        // keeps "Move" and stays unchecked.
        EXPECT_EQ(b->mainButton()->isChecked(), follow);

        // The main part now stands for the current entry.
        QTest::mousePress(b->mainButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // spy.last() is the emission from this press, so it shows which entry the main part now
        // stands for.
        EXPECT_EQ(spy.last().at(0).toString(), expected);
        QTest::mouseRelease(b->mainButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        delete b;
    }
}

TEST_F(PopupToolButtonTest, CornerOpensTheMenuOnce)
{
    PopupToolButton* b = make(true);
    CornerPopupWidget* corner = b->corner();
    QTest::mousePress(corner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(b->menu()->isVisible());

    // While open, another press does not open it again at the corner.
    b->menu()->move(5, 5);
    // The menu is first moved by hand to (5, 5). If the second corner press opened it again at the
    // corner, its position would change.
    const QPoint moved = b->menu()->pos();
    QTest::mousePress(corner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(b->menu()->isVisible());
    EXPECT_EQ(b->menu()->pos(), moved);
    // The menu is hidden so that the popup does not stay open after the test.
    b->menu()->hide();
}

TEST_F(PopupToolButtonTest, CornerHighlightsUnderTheMouse)
{
    PopupToolButton* b = make(true);
    CornerPopupWidget* corner = b->corner();
    // Enter and Leave are sent straight to the corner, so hover is tested without moving a real
    // cursor.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(corner, &enter);
    EXPECT_EQ(corner->currentColor(), QColor(87, 200, 174, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(corner, &leave);
    EXPECT_EQ(corner->currentColor(), QColor(Qt::gray));
}

TEST_F(PopupToolButtonTest, DisabledButtonIgnoresPressesAndPaintsGrey)
{
    PopupToolButton* b = make(true);
    CornerPopupWidget* corner = b->corner();
    // The corner is put into its hover state before disabling, so the grey pixel below shows that
    // the disabled state wins over the hover colour.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(corner, &enter);
    b->setEnabled(false);
    EXPECT_FALSE(b->mainButton()->isEnabled());
    EXPECT_FALSE(corner->isEnabled());

    // The corner is grabbed into an image; pixel (10, 10) lies in the lower right half, which the
    // mask keeps.
    const QImage painted = corner->grab().toImage();
    EXPECT_EQ(QColor(painted.pixel(10, 10)), QColor(Qt::gray));

    QSignalSpy spy(b, &PopupToolButton::triggered);
    QTest::mousePress(b->mainButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Neither part reacts to a press while disabled: there is no triggered signal and no menu.
    QTest::mousePress(corner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(b->menu()->isVisible());

    // Re-enabling the composite enables both inner parts again, so the state passes through in
    // both directions.
    b->setEnabled(true);
    EXPECT_TRUE(b->mainButton()->isEnabled());
    EXPECT_TRUE(corner->isEnabled());
}

TEST_F(PopupToolButtonTest, ForwardsCheckAndShortcut)
{
    PopupToolButton* b = make(true);
    b->setCheckable(true);
    // Checkable, checked and the shortcut set on the composite all reach the main button.
    b->setChecked(true);
    EXPECT_TRUE(b->mainButton()->isChecked());
    b->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(b->mainButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
}

TEST(PopupToolButtonEdgeTest, FewerIconsOrNoEntries)
{
    // The parent is declared before the two buttons, so the buttons are destroyed first and leave
    // the parent's child list. If the order were reversed, the parent would delete stack objects.
    QWidget parent;
    PopupToolButton fewer(&parent, {"A", "B"}, {":/toolbox/maximize"}, true, QSize(58, 74), 12);
    // There are two texts but only one icon; the second action gets a null icon.
    EXPECT_TRUE(fewer.menu()->actions().at(1)->icon().isNull());
    PopupToolButton none(&parent, {}, {}, true, QSize(58, 74), 12);
    // With no entries, currentText is an empty string and the menu has no actions.
    EXPECT_EQ(none.currentText(), QString());
    EXPECT_TRUE(none.menu()->actions().isEmpty());
}

}  // namespace
