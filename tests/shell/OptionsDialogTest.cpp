/*
 * Tests the options dialog by routing its four signals into a text log and driving its combo
 * boxes, snapping check box, buttons and mouse events. SetUp connects each signal to a lambda that
 * appends one line such as "step 5" or "ortho 1", so a whole interaction can be compared as one
 * ordered list. take() drains that log, so each assertion sees only the signals sent since the
 * previous drain. changeAll moves every option off its built state; the Default and Cancel tests
 * then check which values are sent again and in what order.
 */
#include "ShellTestSupport.h"

#include "app/shell/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// Records what reaches the view and the operation manager, in order.
struct OptionsDialogTest : ::testing::Test {
    // Declared before dialog so it exists when the member initializer below runs; the dialog is
    // its child and is deleted with it.
    QWidget owner;
    OptionsDialog* dialog = new OptionsDialog(&owner);
    QStringList log;

    void SetUp() override
    {
        // A bool passed to arg() goes in as an integer, so the log reads "ortho 1" or "ortho 0".
        QObject::connect(dialog, &OptionsDialog::signalProjectView, [this](bool ortho) {
            log << QStringLiteral("ortho %1").arg(ortho);
        });
        QObject::connect(dialog, &OptionsDialog::signalRenderView, [this](int mode) {
            log << QStringLiteral("render %1").arg(mode);
        });
        QObject::connect(dialog, &OptionsDialog::signalAdsorbEnabled, [this](bool on) {
            log << QStringLiteral("adsorb %1").arg(on);
        });
        // arg(double) uses the shortest general format: 5.0 logs as "step 5" and 0.1 as "step
        // 0.1".
        QObject::connect(dialog, &OptionsDialog::signalAdsorbStep, [this](double step) {
            log << QStringLiteral("step %1").arg(step);
        });
    }

    QPushButton* button(const char* name) const
    {
        // Looks the button up by object name, so a renamed button makes this return null and the
        // test that uses it crash rather than fail.
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Returns everything logged so far and empties the log, so later checks start from nothing.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }

    // Changes every option away from its default.
    void changeAll()
    {
        // Index 3 is the "5mm" entry, away from the built index 2; projection goes to ortho,
        // snapping is toggled on and render goes to point.
        dialog->stepCombo()->setCurrentIndex(3);
        dialog->projectionCombo()->setCurrentIndex(1);
        QTest::mouseClick(dialog->adsorbCheck(), Qt::LeftButton);
        dialog->renderCombo()->setCurrentIndex(0);
    }
};

QStringList itemTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TEST_F(OptionsDialogTest, BuildsWithTheDefaults)
{
    // The minimum size equal to the maximum size means the dialog cannot be resized.
    EXPECT_EQ(dialog->size(), QSize(288, 198));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text(),
              QStringLiteral("tools"));
    EXPECT_FALSE(button("ICON")->icon().pixmap(20, 20).isNull());
    EXPECT_NE(button("CLOSE"), nullptr);
    EXPECT_EQ(button("DEFAULT")->text(), QStringLiteral("default"));
    EXPECT_EQ(button("DEFAULT")->toolTip(), QStringLiteral("back to default value"));
    EXPECT_EQ(button("OK")->text(), QStringLiteral("ok"));
    EXPECT_EQ(button("CANCEL")->text(), QStringLiteral("Cancel"));

    EXPECT_EQ(itemTexts(dialog->projectionCombo()),
              (QStringList{"perspective project", "ortho project"}));
    EXPECT_EQ(itemTexts(dialog->renderCombo()), (QStringList{"point render", "face render"}));
    EXPECT_EQ(itemTexts(dialog->stepCombo()), (QStringList{"0.1mm", "0.5mm", "1mm", "5mm"}));
    EXPECT_EQ(dialog->steps(), (QList<double>{0.1, 0.5, 1.0, 5.0}));
    EXPECT_EQ(dialog->projectionCombo()->currentIndex(), 0);
    // Built state: perspective projection, face render, "1mm" step and snapping off, with no
    // signal sent during construction.
    EXPECT_EQ(dialog->renderCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog->stepCombo()->currentIndex(), 2);
    EXPECT_EQ(dialog->adsorbCheck()->text(), QStringLiteral("adsorb"));
    EXPECT_FALSE(dialog->adsorbCheck()->isChecked());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(OptionsDialogTest, EachChangeTakesEffectAtOnce)
{
    struct Case {
        std::function<void(OptionsDialog*)> change;
        QString expected;
    };
    // Each case depends on the one before it: "ortho 0" is only sent because the previous case
    // left index 1 current.
    const Case cases[] = {
        {[](OptionsDialog* d) { d->projectionCombo()->setCurrentIndex(1); }, "ortho 1"},
        {[](OptionsDialog* d) { d->projectionCombo()->setCurrentIndex(0); }, "ortho 0"},
        {[](OptionsDialog* d) { d->renderCombo()->setCurrentIndex(0); }, "render 0"},
        {[](OptionsDialog* d) { d->renderCombo()->setCurrentIndex(1); }, "render 1"},
        {[](OptionsDialog* d) { d->stepCombo()->setCurrentIndex(3); }, "step 5"},
        {[](OptionsDialog* d) { d->stepCombo()->setCurrentIndex(0); }, "step 0.1"},
        {[](OptionsDialog* d) { d->stepCombo()->setCurrentIndex(1); }, "step 0.5"},
        {[](OptionsDialog* d) { QTest::mouseClick(d->adsorbCheck(), Qt::LeftButton); },
         "adsorb 1"},
        {[](OptionsDialog* d) { QTest::mouseClick(d->adsorbCheck(), Qt::LeftButton); },
         "adsorb 0"},
    };
    for (const Case& c : cases) {
        c.change(dialog);
        // Exactly one signal per change; a second signal or a missing one both fail the
        // comparison.
        EXPECT_EQ(take(), QStringList{c.expected});
    }

    // Choosing the entry that is already current sends nothing.
    dialog->projectionCombo()->setCurrentIndex(0);
    // After the cases, projection is at 0, render at 1 and step at 1, so these calls change
    // nothing and send nothing.
    dialog->renderCombo()->setCurrentIndex(1);
    dialog->stepCombo()->setCurrentIndex(1);
    EXPECT_TRUE(log.isEmpty());

    // The slots send their values when called directly.
    dialog->slotChangeRener(0);
    // Called directly, the slots send their values in call order: render first, then ortho.
    dialog->slotChangeProject(1);
    EXPECT_EQ(take(), (QStringList{"render 0", "ortho 1"}));
}

TEST_F(OptionsDialogTest, OkKeepsTheChangesAndOnlyCloses)
{
    dialog->show();
    dialog->projectionCombo()->setCurrentIndex(1);
    // Drops the "ortho 1" from the change so that only what OK sends is checked.
    take();
    QTest::mouseClick(button("OK"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(dialog->projectionCombo()->currentIndex(), 1);
}

TEST_F(OptionsDialogTest, DefaultRestoresEveryOptionAndStaysOpen)
{
    dialog->show();
    changeAll();
    EXPECT_TRUE(dialog->adsorbCheck()->isChecked());
    take();
    QTest::mouseClick(button("DEFAULT"), Qt::LeftButton);
    // Default sends all four values in this order: step, projection, snapping, render.
    EXPECT_EQ(take(), (QStringList{"step 1", "ortho 0", "adsorb 0", "render 1"}));
    EXPECT_FALSE(dialog->adsorbCheck()->isChecked());
    EXPECT_TRUE(dialog->isVisible());

    // With everything at its default, only snapping is sent (off) again.
    QTest::mouseClick(button("DEFAULT"), Qt::LeftButton);
    // The combos already sit at their defaults and send nothing; the check box's value is sent
    // even though it is already off.
    EXPECT_EQ(take(), QStringList{"adsorb 0"});
    dialog->hide();
}

TEST_F(OptionsDialogTest, CancelReturnsToTheBuiltStatesInOrderAndCloses)
{
    // Even after an OK, Cancel goes back to the states the dialog was built
    // with, not to those of the last opening.
    dialog->show();
    // OK keeps these changed states; the Cancel below must still go back past them to the built
    // ones.
    changeAll();
    QTest::mouseClick(button("OK"), Qt::LeftButton);
    dialog->show();
    take();
    QTest::mouseClick(button("CANCEL"), Qt::LeftButton);
    // Same four values and the same order as Default, then the dialog hides.
    EXPECT_EQ(take(), (QStringList{"step 1", "ortho 0", "adsorb 0", "render 1"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->projectionCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog->renderCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog->stepCombo()->currentIndex(), 2);
    EXPECT_FALSE(dialog->adsorbCheck()->isChecked());
}

TEST_F(OptionsDialogTest, DragMovesTheDialogButKeepsItsTopOnTheScreen)
{
    dialog->show();
    dialog->move(100, 100);
    auto send = [this](QEvent::Type type, const QPoint& local, const QPoint& global,
                       Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(dialog, &event);
    };
    const QPoint local(10, 12);
    // Pressing at local (10, 12) fixes the grab offset that every later move keeps.
    send(QEvent::MouseButtonPress, local, dialog->mapToGlobal(local), Qt::LeftButton,
         Qt::LeftButton);
    send(QEvent::MouseMove, local, QPoint(200, 150), Qt::NoButton, Qt::LeftButton);
    // New position = global point minus grab offset: (200 - 10, 150 - 12) = (190, 138).
    EXPECT_EQ(dialog->pos(), QPoint(190, 138));

    const int limit = QGuiApplication::primaryScreen()->availableGeometry().height();
    send(QEvent::MouseMove, local, QPoint(300, limit + 50), Qt::NoButton, Qt::LeftButton);
    // Unclamped, y would be limit + 50 - 12; it is held at limit - 12, so the grabbed row (local y
    // 12) sits on the available screen height, while x still follows the mouse: 300 - 10 = 290.
    EXPECT_EQ(dialog->pos(), QPoint(290, limit - 12));

    // Without the left button held nothing moves.
    send(QEvent::MouseMove, local, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog->pos(), QPoint(290, limit - 12));
    dialog->hide();
}

}  // namespace
