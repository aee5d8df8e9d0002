/*
 * Tests the colour dialog. It ties the palette, user row, hue bar, saturation/value field, preview
 * and six spin boxes together, so that each pick emits signalCurrentColor once and updates every
 * other part. execAt shows the dialog modally beside a reference rectangle. It returns 0 on OK and
 * 1 on cancel, the close button or Escape. The fixture finds parts by accessor or object name, and
 * runWith queues the test steps on a zero-delay timer so that they run inside execAt's loop.
 */
#include "ShellTestSupport.h"

#include "app/shell/BasicColorArea.h"
#include "app/shell/BasicColorItem.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/CustomColorArea.h"
#include "app/shell/HColorArea.h"
#include "app/shell/PreviewColorArea.h"
#include "app/shell/SVColorArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The colour the dialog sends for an RGB colour it was given: hue,
// saturation and value whole numbers, as the picker keeps them.
QColor asPicked(const QColor& c)
{
    // The round trip through whole-number HSV can move a channel slightly, as the check of up to 2
    // per channel below allows.
    return QColor::fromHsv(c.hsvHue(), c.hsvSaturation(), c.value());
}

QColor lastColor(const QSignalSpy& spy)
{
    // With no emission this returns an invalid colour, so the comparison fails instead of indexing
    // an empty spy.
    return spy.isEmpty() ? QColor() : spy.last().at(0).value<QColor>();
}

struct ColorDialogTest : ::testing::Test {
    QWidget owner;
    // The owner deletes the dialog when the fixture ends.
    ColorDialog* dialog = new ColorDialog(&owner);

    QPushButton* button(const char* name) const
    {
        // The buttons have no accessors and are found by object name.
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // All six spin boxes as (H, S, V, R, G, B).
    QList<int> spins() const
    {
        return {dialog->hSpinBox()->value(), dialog->sSpinBox()->value(),
                dialog->vSpinBox()->value(), dialog->rSpinBox()->value(),
                dialog->gSpinBox()->value(), dialog->bSpinBox()->value()};
    }

    // The hue comes separately because the hue the dialog keeps can differ from the one recomputed
    // from the sent RGB colour.
    QList<int> spinsOf(const QColor& c, int shownHue) const
    {
        return {shownHue, c.hsvSaturation(), c.value(), c.red(), c.green(), c.blue()};
    }

    // Runs the dialog with execAt and does the steps once it is open.
    int runWith(std::function<void()> steps, int x = 1000, int y = 50, int width = 900)
    {
        // The timer fires only once execAt's event loop runs, so the dialog is already visible. An
        // ASSERT here leaves only the lambda.
        QTimer::singleShot(0, [this, steps] {
            ASSERT_TRUE(dialog->isVisible());
            steps();
        });
        // The last three arguments are the reference position and width that execAt places the
        // dialog by.
        return dialog->execAt(x, y, width);
    }
};

TEST_F(ColorDialogTest, BuildsFramelessModalPickerStartingOnBlue)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("ColorDialog"));
    EXPECT_EQ(dialog->size(), QSize(276, 325));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("color"));
    EXPECT_FALSE(dialog->isVisible());

    for (const char* name : {"ICON", "CLOSE", "ADD_COLOR", "OK", "CANCEL"})
        EXPECT_NE(button(name), nullptr) << name;
    EXPECT_EQ(button("ADD_COLOR")->text(), QStringLiteral("add"));
    EXPECT_EQ(button("OK")->text(), QStringLiteral("ok"));
    EXPECT_EQ(button("CANCEL")->text(), QStringLiteral("cancel"));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("TitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("color"));
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("TITLE"))->size(), QSize(276, 40));
    EXPECT_FALSE(button("ICON")->icon().pixmap(20, 20).isNull());
    EXPECT_EQ(iconImage(dialog->moreButton()->icon(), QSize(16, 16)),
              resourceImage(":/toolbox/up_arrow"));

    ASSERT_EQ(dialog->tabWidget()->count(), 2);
    EXPECT_EQ(dialog->tabWidget()->tabText(0), QStringLiteral("Basic"));
    EXPECT_EQ(dialog->tabWidget()->tabText(1), QStringLiteral("Design"));
    EXPECT_FALSE(dialog->editPanel()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->svArea()->areaWidth(), 180);
    EXPECT_EQ(dialog->hSpinBox()->maximum(), 359);
    for (QSpinBox* box : {dialog->sSpinBox(), dialog->vSpinBox(), dialog->rSpinBox(),
                          dialog->gSpinBox(), dialog->bSpinBox()})
        EXPECT_EQ(box->maximum(), 255);

    // The whole chain follows the start colour.
    const QColor blue(85, 160, 250);
    const QColor picked = asPicked(blue);
    EXPECT_EQ(dialog->currentColor(), picked);
    EXPECT_EQ(dialog->hueArea()->hue(), blue.hsvHue());
    EXPECT_EQ(dialog->svArea()->hue(), blue.hsvHue());
    EXPECT_EQ(dialog->previewArea()->newColor(), picked);
    EXPECT_EQ(spins(), spinsOf(picked, blue.hsvHue()));
}

TEST_F(ColorDialogTest, PaletteClickSendsOneColourAndFillsEverySpinBox)
{
    dialog->slotScaleWidget(false);  // spin boxes on show
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
    const QList<BasicColorItem*> items = dialog->basicArea()->items();

    for (int index : {8, 30, 55}) {
        current.clear();
        const QColor swatch = items[index]->color();
        QTest::mouseClick(items[index], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_EQ(current.count(), 1) << "swatch " << index;
        const QColor sent = lastColor(current);
        EXPECT_EQ(sent, asPicked(swatch));
        // The sent colour may differ from the swatch by up to 2 per channel because of the HSV
        // round trip.
        EXPECT_LE(std::abs(sent.red() - swatch.red()), 2);
        EXPECT_LE(std::abs(sent.blue() - swatch.blue()), 2);
        EXPECT_EQ(dialog->currentColor(), sent);
        EXPECT_EQ(dialog->hueArea()->hue(), swatch.hsvHue());
        EXPECT_EQ(dialog->previewArea()->newColor(), sent);
        EXPECT_EQ(spins(), spinsOf(sent, swatch.hsvHue()));
    }
}

TEST_F(ColorDialogTest, HueBarAndFieldPickLive)
{
    dialog->tabWidget()->setCurrentIndex(1);
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);

    // Top right of the field: full saturation and value of the blue's hue.
    QTest::mouseClick(dialog->svArea(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 0));
    ASSERT_EQ(current.count(), 1);
    const int hue = QColor(85, 160, 250).hsvHue();
    EXPECT_EQ(lastColor(current), QColor::fromHsv(hue, 255, 255));
    EXPECT_EQ(spins().mid(0, 3), (QList<int>{hue, 255, 255}));

    // Top of the hue bar: hue 359 at the field's saturation and value.
    QTest::mouseClick(dialog->hueArea(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(lastColor(current), QColor::fromHsv(359, 255, 255));
    EXPECT_EQ(dialog->svArea()->hue(), 359);
    EXPECT_EQ(dialog->currentColor(), QColor::fromHsv(359, 255, 255));
    const QColor red = QColor::fromHsv(359, 255, 255);
    EXPECT_EQ(spins(), spinsOf(red, 359));
}

TEST_F(ColorDialogTest, SpinBoxEditsSendOneColourAndUpdateTheOtherSpins)
{
    dialog->slotScaleWidget(false);
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
    const QColor start = dialog->currentColor();

    // Changing one spin box emits once. H keeps S and V, and the hue bar, field, preview and RGB
    // spins follow.
    dialog->hSpinBox()->setValue(200);
    ASSERT_EQ(current.count(), 1);
    QColor expected = QColor::fromHsv(200, start.hsvSaturation(), start.value());
    EXPECT_EQ(lastColor(current), expected);
    EXPECT_EQ(dialog->hueArea()->hue(), 200);
    EXPECT_EQ(dialog->svArea()->hue(), 200);
    EXPECT_EQ(dialog->previewArea()->newColor(), expected);
    EXPECT_EQ(spins(), spinsOf(expected, 200));

    dialog->vSpinBox()->setValue(100);
    ASSERT_EQ(current.count(), 2);
    expected = QColor::fromHsv(200, start.hsvSaturation(), 100);
    EXPECT_EQ(lastColor(current), expected);
    EXPECT_EQ(dialog->svArea()->value(), 100);
    EXPECT_EQ(spins(), spinsOf(expected, 200));

    // An RGB edit recomputes hue and saturation from the new RGB colour.
    dialog->rSpinBox()->setValue(250);
    ASSERT_EQ(current.count(), 3);
    const QColor rgb(250, expected.green(), expected.blue());
    EXPECT_EQ(lastColor(current), rgb);
    EXPECT_EQ(dialog->hueArea()->hue(), rgb.hsvHue());
    EXPECT_EQ(dialog->svArea()->saturation(), rgb.hsvSaturation());
    EXPECT_EQ(spins(), spinsOf(rgb, rgb.hsvHue()));
}

TEST_F(ColorDialogTest, GreyFromRgbSpinsGivesHueMinusOneShownAsZero)
{
    dialog->slotScaleWidget(false);
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
    // With red already 85 from the start colour, setting green and blue to 85 gives grey. Qt's hue
    // -1 is kept by the dialog and the bar, while the H spin box shows 0.
    dialog->gSpinBox()->setValue(85);
    dialog->bSpinBox()->setValue(85);
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(lastColor(current), QColor(85, 85, 85));
    EXPECT_EQ(dialog->currentHue(), -1);
    EXPECT_EQ(dialog->hueArea()->hue(), -1);
    EXPECT_EQ(dialog->hSpinBox()->value(), 0);
    EXPECT_EQ(dialog->sSpinBox()->value(), 0);
    EXPECT_EQ(dialog->vSpinBox()->value(), 85);
    EXPECT_EQ(dialog->currentColor().rgb(), QColor(85, 85, 85).rgb());
}

TEST_F(ColorDialogTest, OkReturnsZeroKeepsTheColourAndPlacesByTheReference)
{
    dialog->setInitColor(Qt::white);
    EXPECT_EQ(dialog->previewArea()->initColor(), QColor(Qt::white));
    // Although the field's tab is chosen here, execAt opens on the first tab, as shownTab checks.
    dialog->tabWidget()->setCurrentIndex(1);
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
    QSignalSpy cancelled(dialog, &ColorDialog::signalCancelChange);

    QPoint shownAt;
    int shownTab = -1;
    const QColor swatch = dialog->basicArea()->items()[13]->color();
    const int result = runWith([&] {
        shownAt = dialog->pos();
        shownTab = dialog->tabWidget()->currentIndex();
        QTest::mouseClick(dialog->basicArea()->items()[13], Qt::LeftButton);
        QTest::mouseClick(button("OK"), Qt::LeftButton);
    }, 1000, 50, 900);

    EXPECT_EQ(result, 0);
    // Placement from the reference: x = 1000 + 900 - 582 = 1318 and y = 50 + 122 = 172.
    EXPECT_EQ(shownAt, QPoint(1000 + 900 - 582, 50 + 122));
    EXPECT_EQ(shownTab, 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(cancelled.count(), 0);
    // OK re-sends the picked colour and makes it the preview's initial colour.
    ASSERT_EQ(current.count(), 2);  // the pick, then the confirmation
    EXPECT_EQ(lastColor(current), asPicked(swatch));
    EXPECT_EQ(dialog->previewArea()->initColor(), asPicked(swatch));

    // The picked colour stays for the next opening.
    EXPECT_EQ(runWith([&] { QTest::mouseClick(button("OK"), Qt::LeftButton); }), 0);
    EXPECT_EQ(lastColor(current), asPicked(swatch));
}

TEST_F(ColorDialogTest, EveryWayOfCancellingSendsOneCancelAndReturnsOne)
{
    const std::function<void()> ways[] = {
        [this] { QTest::mouseClick(button("CANCEL"), Qt::LeftButton); },
        [this] { QTest::mouseClick(button("CLOSE"), Qt::LeftButton); },
        [this] { QTest::keyClick(dialog, Qt::Key_Escape); },
    };
    for (const auto& cancel : ways) {
        QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
        QSignalSpy cancelled(dialog, &ColorDialog::signalCancelChange);
        const int result = runWith([&] {
            for (int index : {3, 9, 20})
                QTest::mouseClick(dialog->basicArea()->items()[index], Qt::LeftButton);
            cancel();
        });
        // Each of the three picks still emits, and each way of cancelling emits one cancel and
        // makes execAt return 1.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(current.count(), 3);
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(ColorDialogTest, ClosingOutsideExecAtIsHarmless)
{
    QSignalSpy cancelled(dialog, &ColorDialog::signalCancelChange);
    dialog->show();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(cancelled.count(), 1);
    // Without a running execAt, OK does nothing visible, while cancel still emits its signal.
    dialog->slotOkBtnClicked();  // no loop to end
    dialog->slotCancelBtnClicked();
    EXPECT_EQ(cancelled.count(), 2);
}

TEST_F(ColorDialogTest, AddKeepsTheCurrentColourInTheUserRow)
{
    CustomColorArea* user = dialog->customArea();
    QList<QColor> added;
    for (int index : {8, 9, 10, 11, 12, 13, 14}) {
        QTest::mouseClick(dialog->basicArea()->items()[index], Qt::LeftButton);
        QTest::mouseClick(button("ADD_COLOR"), Qt::LeftButton);
        // Add stores the current colour in the user row, so the seventh add wraps to slot 0.
        added << dialog->currentColor();
        if (added.size() == 1) {
            EXPECT_EQ(user->item(0)->color(), added[0]);
            EXPECT_EQ(user->item(1)->color(), QColor("#cccccc"));
        }
    }
    EXPECT_EQ(user->item(0)->color(), added[6]);
    for (int slot = 1; slot < 6; ++slot)
        EXPECT_EQ(user->item(slot)->color(), added[slot]);

    // A user colour is picked like a palette colour.
    QTest::mouseClick(dialog->basicArea()->items()[0], Qt::LeftButton);
    QSignalSpy current(dialog, &ColorDialog::signalCurrentColor);
    QTest::mouseClick(user->item(2), Qt::LeftButton);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(lastColor(current), asPicked(added[2]));
    EXPECT_EQ(dialog->currentColor(), asPicked(added[2]));
}

TEST_F(ColorDialogTest, MoreButtonTogglesTheEditPanelAndFieldWidth)
{
    dialog->tabWidget()->setCurrentIndex(1);  // the button is on the "Design" page
    QPushButton* more = dialog->moreButton();
    // Opening the panel narrows the field from 180 to 100 and swaps the tooltip and icon. The
    // dialog's size stays fixed.
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_TRUE(dialog->editPanel()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->svArea()->areaWidth(), 100);
    EXPECT_EQ(dialog->svArea()->maximumSize(), QSize(100, 130));
    EXPECT_EQ(more->toolTip(), QStringLiteral("scale back"));
    EXPECT_EQ(iconImage(more->icon(), QSize(16, 16)), resourceImage(":/toolbox/right_arrow"));

    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_FALSE(dialog->editPanel()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->svArea()->areaWidth(), 180);
    EXPECT_EQ(dialog->svArea()->maximumSize(), QSize(180, 130));
    EXPECT_EQ(more->toolTip(), QStringLiteral("more color set"));
    EXPECT_EQ(iconImage(more->icon(), QSize(16, 16)), resourceImage(":/toolbox/up_arrow"));
    EXPECT_EQ(dialog->size(), QSize(276, 325));
}

TEST_F(ColorDialogTest, DraggingByTheTopStripOnly)
{
    dialog->show();
    dialog->move(100, 100);
    const QPoint start = dialog->pos();

    // Events go straight to the dialog, so the drag needs neither a window system nor real pointer
    // motion.
    auto send = [this](QEvent::Type type, const QPoint& local, const QPoint& global,
                       Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(dialog, &event);
    };
    auto drag = [&](int y) {
        const QPoint local(60, y);
        const QPoint global = dialog->mapToGlobal(local);
        send(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, local + QPoint(30, 40), global + QPoint(30, 40), Qt::NoButton,
             Qt::LeftButton);
        send(QEvent::MouseButtonRelease, local + QPoint(30, 40), global + QPoint(30, 40),
             Qt::LeftButton, Qt::NoButton);
    };

    // Only presses with y below 30 start a drag: y = 30 leaves the dialog in place, and y = 29
    // moves it by the drag's offset (30, 40).
    drag(30);
    EXPECT_EQ(dialog->pos(), start);
    drag(29);
    EXPECT_EQ(dialog->pos(), start + QPoint(30, 40));

    // After the release a move no longer drags.
    send(QEvent::MouseMove, QPoint(5, 5), dialog->mapToGlobal(QPoint(50, 50)), Qt::NoButton,
         Qt::NoButton);
    EXPECT_EQ(dialog->pos(), start + QPoint(30, 40));
    dialog->hide();
}

}  // namespace
