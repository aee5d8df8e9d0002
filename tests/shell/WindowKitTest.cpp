/*
 * Tests the shell's window kit. This covers QMessageDialog's fixed size, its standard and caller
 * buttons, its key handling, plain-text labels, icon and rounded mask. It also covers the
 * QSettingDialog frame, ButtonHoverHandler's hover signal, and the themed message sink that routes
 * MessageSink::show and ask into a QMessageDialog. With the application style sheet loaded, it
 * checks sizes, focus marking, warning-free opening and how well the close cross stands out. Modal
 * boxes are driven through whenShown, which queues a zero-delay timer that fires inside exec's
 * event loop, finds the visible box among the top-level widgets and acts on it. Boxes that free
 * themselves on close are gone only after runDeferredDeletes, which is why QPointer checks follow
 * that call.
 */
#include "NoPasswordStore.h"
#include "ShellTestSupport.h"

#include "app/online/LoginDlg.h"
#include "app/online/PasswordStore.h"
#include "app/print/QSettingDialog.h"
#include "app/shell/ButtonHoverHandler.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/OptionsDialog.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/ShellResources.h"
#include "app/shell/ThemedMessageSink.h"
#include "common/messages/MessageSink.h"
#include "support/QtWarningRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Returns the first visible QMessageDialog among the top-level widgets, or null if none is shown
// yet.
QMessageDialog* openMessageDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageDialog*>(w);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs action on the message box once its modal loop is running.
void whenShown(std::function<void(QMessageDialog*)> action)
{
    // A zero-delay timer runs only once an event loop spins, which for a modal box is inside exec
    // after the box is shown. A failed ASSERT here leaves only the lambda, not the test.
    QTimer::singleShot(0, [action] {
        QMessageDialog* box = openMessageDialog();
        ASSERT_NE(box, nullptr);
        action(box);
    });
}

// Finds a descendant button by object name; returns null if there is none.
QPushButton* child(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

QStringList namesOf(const QList<QPushButton*>& buttons)
{
    QStringList names;
    for (QPushButton* b : buttons)
        names << b->objectName();
    return names;
}

// Counts the items in the button bar's layout, or returns -1 if no bar is found. This relies on no
// other child having both minimum and maximum height 50 plus a layout.
int rowCount(QMessageDialog* box)
{
    // The button bar is the widget of fixed height 50.
    for (QWidget* w : box->findChildren<QWidget*>()) {
        if (w->maximumHeight() == 50 && w->minimumHeight() == 50 && w->layout())
            return w->layout()->count();
    }
    return -1;
}

TEST(QMessageDialogTest, AlwaysThreeHundredByTwoHundredFramelessAndModal)
{
    // Sizes both smaller and larger than the box; every one must still give 300 by 200.
    const QSize asked[] = {{200, 150}, {220, 160}, {300, 150}, {300, 200}, {1000, 20}};
    for (const QSize& size : asked) {
        QPointer<QMessageDialog> box = new QMessageDialog(1, 0, "Hint", "Text", size.width(),
                                                          size.height(), ":/toolbar/fix");
        EXPECT_EQ(box->minimumSize(), QSize(300, 200));
        EXPECT_EQ(box->maximumSize(), QSize(300, 200));
        EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parent(), nullptr);
        box->close();  // frees it
        runDeferredDeletes();
        EXPECT_TRUE(box.isNull());
    }
}

TEST(QMessageDialogTest, StandardButtonsArePlacedOnlyByLayoutButtons)
{
    const struct {
        int buttons;
        QStringList names;
    } cases[] = {{0, {}}, {1, {"OK"}}, {2, {"OK", "CANCEL"}}, {5, {"OK", "CANCEL"}}};
    for (const auto& c : cases) {
        auto* box = new QMessageDialog(c.buttons, 1, "t", "m");
        EXPECT_EQ(namesOf(box->buttons), c.names);
        // The buttons exist before layoutButtons, but the bar holds none of them until it is
        // called.
        EXPECT_EQ(rowCount(box), 0);
        box->layoutButtons();
        EXPECT_EQ(rowCount(box), c.names.size());
        if (c.buttons >= 1) {
            EXPECT_EQ(box->buttons.first()->text(), QStringLiteral("ok"));
        }
        delete box;
    }
}

TEST(QMessageDialogTest, EveryStandardCloseRejectsAndFreesTheBox)
{
    // CLOSE is the title bar's cross, not one of buttons; all three must end exec with Rejected.
    for (const char* name : {"OK", "CANCEL", "CLOSE"}) {
        QPointer<QMessageDialog> box = new QMessageDialog(2, 0, "Hint", "Sure?", 200, 150, "");
        box->layoutButtons();
        whenShown([name](QMessageDialog* shown) { child(shown, name)->click(); });
        EXPECT_EQ(box->exec(), int(QDialog::Rejected)) << name;
        runDeferredDeletes();
        EXPECT_TRUE(box.isNull()) << name;
    }
}

TEST(QMessageDialogTest, CallerButtonsRunTheirActionsInOrder)
{
    QStringList ran;
    auto* box = new QMessageDialog(0, 0, "Hint", "Save models?", 300, 150, ":/toolbar/fix");
    const QList<QPair<QString, QString>> wanted = {
        {"Cancel", "DEFAULT"}, {"Yes", "OK"}, {"No", "CANCEL"}};
    for (const auto& s : wanted) {
        auto* b = new QPushButton(s.first, box);
        b->setObjectName(s.second);
        const QString text = s.first;
        // With box as the context object, the connection ends when the box is destroyed; ran is
        // captured by reference and outlives exec.
        QObject::connect(b, &QPushButton::clicked, box, [&ran, box, text] {
            ran << text;
            box->close();
        });
        box->buttons.append(b);
    }
    box->layoutButtons();
    EXPECT_EQ(rowCount(box), 3);
    whenShown([](QMessageDialog* shown) {
        for (QPushButton* b : shown->buttons) {
            if (b->text() == QLatin1String("Yes"))
                b->click();
        }
    });
    box->exec();
    // Only the clicked button's action ran, and exactly once.
    EXPECT_EQ(ran, QStringList{"Yes"});
}

// No button is the box's default: Enter and the keypad's Enter answer
// nothing, in a box of standard buttons and in one of the caller's (where
// "OK" is not the first), and the box stays up for a click; Esc closes it
// without pressing anything.
TEST(QMessageDialogTest, EnterPressesNoButtonAndEscClosesTheBox)
{
    const struct {
        int key;
        bool callerButtons;
        bool staysOpen;
    } cases[] = {{Qt::Key_Return, false, true}, {Qt::Key_Enter, false, true},
                 {Qt::Key_Return, true, true},  {Qt::Key_Enter, true, true},
                 {Qt::Key_Escape, false, false}, {Qt::Key_Escape, true, false}};
    for (const auto& c : cases) {
        // Names the case in failure messages by key code and button kind.
        const std::string name = std::to_string(c.key) + (c.callerButtons ? " caller" : " std");
        QPointer<QMessageDialog> box =
            new QMessageDialog(c.callerButtons ? 0 : 2, 0, "Hint", "Save models?");
        if (c.callerButtons) {
            for (const char* objectName : {"DEFAULT", "OK", "CANCEL"}) {
                auto* b = new QPushButton(QString::fromLatin1(objectName), box);
                b->setObjectName(QString::fromLatin1(objectName));
                QObject::connect(b, &QPushButton::clicked, box, &QDialog::close);
                box->buttons.append(b);
            }
        }
        QStringList pressed;
        // The title bar's CLOSE is watched as well, so an Esc that counted as clicking it would
        // fail the test.
        for (QPushButton* b : box->buttons + QList<QPushButton*>{child(box, "CLOSE")}) {
            QObject::connect(b, &QPushButton::clicked,
                             [&pressed, b] { pressed << b->objectName(); });
        }
        box->layoutButtons();
        for (QPushButton* b : box->buttons)
            EXPECT_FALSE(b->isDefault()) << name;
        bool openAfterKey = false;
        whenShown([&c, &openAfterKey](QMessageDialog* shown) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            // The key goes to the focus widget, as a real keystroke would, or to the box when
            // nothing has focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
            QTest::keyClick(target, Qt::Key(c.key));
            // Visibility is read straight after the key and before the lambda closes the box
            // itself.
            openAfterKey = shown->isVisible();
            // A key that answers nothing leaves the box to the test.
            if (shown->isVisible())
                shown->close();
        });
        box->exec();
        EXPECT_EQ(pressed, QStringList{}) << name;
        EXPECT_EQ(openAfterKey, c.staysOpen) << name;
        runDeferredDeletes();
    }
}

TEST(QMessageDialogTest, EmptyButtonBarStillClosesByCloseButton)
{
    // Zero standard buttons and no caller buttons, so only the title bar's cross can end exec.
    QPointer<QMessageDialog> box = new QMessageDialog(0, 0, "Hint", "Text");
    box->layoutButtons();
    EXPECT_EQ(rowCount(box), 0);
    whenShown([](QMessageDialog* shown) { child(shown, "CLOSE")->click(); });
    box->exec();
    EXPECT_TRUE(box.isNull());
}

TEST(QMessageDialogTest, TitleAndMessageArePlainText)
{
    // Markup and an ampersand that rich text would interpret; plain text must show them unchanged.
    const QString outside = QStringLiteral("<b>D:/models/<img src=x>.stl</b> & co");
    QMessageDialog* box = new QMessageDialog(1, 0, outside, outside);
    auto* title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), outside);
    EXPECT_EQ(box->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->messageLabel()->text(), outside);
    EXPECT_TRUE(box->messageLabel()->wordWrap());
    // The program's own formatted texts may opt in.
    box->setMessageFormat(Qt::RichText);
    EXPECT_EQ(box->messageLabel()->textFormat(), Qt::RichText);
    delete box;
}

TEST(QMessageDialogTest, IconFollowsLogoFlagAndMaskRoundsCorners)
{
    const struct {
        int logo;
        const char* picture;
    } cases[] = {{1, ":/tarvo"}, {7, ":/tarvo"}, {0, ":/toolbar/Resources/toolbar/alert"}};
    for (const auto& c : cases) {
        auto* box = new QMessageDialog(1, c.logo, "t", "m", 300, 200, ":/toolbar/fix");
        QPushButton* icon = child(box, "ICON");
        ASSERT_NE(icon, nullptr);
        ASSERT_FALSE(icon->icon().isNull()) << c.logo;
        EXPECT_EQ(iconImage(icon->icon(), QSize(20, 20)),
                  iconImage(QIcon(QString::fromLatin1(c.picture)), QSize(20, 20)))
            << c.logo;
        delete box;
    }

    auto* box = new QMessageDialog(1, 1, "t", "m");
    box->show();
    // The mask leaves out the corners (0, 0) and (299, 199) but keeps the centre and (3, 100) at
    // mid-height on the left edge, so only the corners are cut.
    const QRegion mask = box->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(299, 199)));
    EXPECT_TRUE(mask.contains(QPoint(150, 100)));
    EXPECT_TRUE(mask.contains(QPoint(3, 100)));
    box->close();
    runDeferredDeletes();
}

// Unlike the message box, this dialog is not deleted on close, so it can live on the stack.
TEST(QSettingDialogTest, FrameWithUnconnectedBarButtons)
{
    QSettingDialog dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));

    const struct {
        QPushButton* button;
        const char* name;
        const char* text;
    } buttons[] = {{dialog.defaultButton, "DEFAULT", "Default"},
                   {dialog.okButton, "OK", "Ok"},
                   {dialog.cancelButton, "CANCEL", "Cancel"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->objectName(), QString(b.name));
        EXPECT_EQ(b.button->text(), QString(b.text));
    }
    EXPECT_EQ(dialog.closeButton->objectName(), QStringLiteral("CLOSE"));
    EXPECT_EQ(dialog.titleLabel->objectName(), QStringLiteral("TitleLabel"));

    dialog.setTitle(QStringLiteral("<i>Printer</i>"));
    EXPECT_EQ(dialog.titleLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.titleLabel->text(), QStringLiteral("<i>Printer</i>"));

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("side")));
    dialog.addSideLayout(side);
    auto* content = new QHBoxLayout;
    auto* field = new QLabel(QStringLiteral("content"));
    content->addWidget(field);
    dialog.addContentLayout(content);
    // Adding the content layout reparents its widgets to the dialog.
    EXPECT_EQ(field->parentWidget(), &dialog);

    dialog.resize(500, 300);
    dialog.show();
    // The bar buttons do nothing until the derived dialog connects them.
    for (const auto& b : buttons) {
        b.button->click();
        EXPECT_TRUE(dialog.isVisible()) << b.name;
    }
    // The cross is 20 by 20 at the top, 10 pixels in from the right edge: for width 500 it starts
    // at x = 470.
    EXPECT_EQ(dialog.closeButton->geometry(), QRect(dialog.width() - 30, 0, 20, 20));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(250, 150)));

    dialog.closeButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

// A button that counts the hover-enter events that reach it.
class CountingButton : public QPushButton {
public:
    int hoverEnters = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter)
            ++hoverEnters;
        return QPushButton::event(e);
    }
};

TEST(ButtonHoverHandlerTest, ReportsHoverEnterAndPassesTheEventOn)
{
    // Registering the type lets QSignalSpy store the signal's QPushButton* argument.
    qRegisterMetaType<QPushButton*>();
    ButtonHoverHandler handler(nullptr);
    QSignalSpy spy(&handler, &ButtonHoverHandler::signalMouseHoverIn);
    CountingButton button;
    QLabel label;
    handler.watch(&button);
    handler.watch(&label);
    // Watching a non-button and null must be accepted without failing.
    handler.watch(nullptr);
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));

    QHoverEvent enter(QEvent::HoverEnter, QPointF(1, 1), QPointF(-1, -1));
    QApplication::sendEvent(&button, &enter);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QPushButton*>(), &button);
    // The counter shows the handler passed the event on to the button after reporting it.
    EXPECT_EQ(button.hoverEnters, 1);

    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(1, 1));
    QApplication::sendEvent(&button, &leave);
    // Leaving emits nothing; only hover-enter is reported.
    EXPECT_EQ(spy.count(), 1);

    QApplication::sendEvent(&label, &enter);
    ASSERT_EQ(spy.count(), 2);
    // For a watched widget that is not a QPushButton, the signal carries null.
    EXPECT_EQ(spy.at(1).at(0).value<QPushButton*>(), nullptr);
}

TEST(ThemedMessageSinkTest, OnlineMessagesUseTheThemedBox)
{
    // The themed handler is installed here and cleared at the end, so other tests keep the default
    // handler.
    ZEL::installThemedMessageSink();
    QString title;
    QString text;
    QPointer<QMessageDialog> shown;
    whenShown([&](QMessageDialog* box) {
        shown = box;
        title = box->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
        text = box->messageLabel()->text();
        EXPECT_EQ(box->messageLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(namesOf(box->buttons), QStringList{"OK"});
        box->buttons.first()->click();
    });
    // The text's markup must appear literally, and the box must be gone once the OK click has
    // freed it.
    ZEL::MessageSink::show(QStringLiteral("Warning"), QStringLiteral("name <b>x</b>"), 220, 160,
                           QStringLiteral(":/toolbar/fix"));
    ZEL::MessageSink::setHandler(nullptr);
    runDeferredDeletes();

    EXPECT_EQ(title, QStringLiteral("Warning"));
    EXPECT_EQ(text, QStringLiteral("name <b>x</b>"));
    EXPECT_TRUE(shown.isNull());
}

TEST(ThemedMessageSinkTest, QuestionsAreAnsweredByTheThemedBox)
{
    ZEL::installThemedMessageSink();
    const struct {
        const char* button;
        bool yes;
    } cases[] = {{"OK", true}, {"CANCEL", false}, {"CLOSE", false}};
    for (const auto& c : cases) {
        QStringList buttons;
        whenShown([&](QMessageDialog* box) {
            buttons = namesOf(box->buttons);
            box->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(ZEL::MessageSink::ask(QStringLiteral("TARVO"), QStringLiteral("Delete?")), c.yes)
            << c.button;
        EXPECT_EQ(buttons, (QStringList{"OK", "CANCEL"})) << c.button;
        runDeferredDeletes();
    }
    ZEL::MessageSink::setHandler(nullptr);
    // Clears both the handler and the asker that installThemedMessageSink left in place.
    ZEL::MessageSink::setAsker(nullptr);
}

}  // namespace

namespace {

// The application style sheet gives the kit its sizes by object name.
struct StyledTest : ::testing::Test {
    void SetUp() override
    {
        // Shell resources are set up before the style sheet is read from the resource file.
        ZEL::initShellResources();
        QFile file(QStringLiteral(":/qss/style.css"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    // Clears the sheet so tests that follow run unstyled.
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_F(StyledTest, KitSizesComeFromTheStyleSheet)
{
    auto* box = new QMessageDialog(2, 1, "Hint", "Text");
    box->layoutButtons();
    box->show();
    for (const char* name : {"OK", "CANCEL"})
        EXPECT_EQ(child(box, name)->size(), QSize(80, 28)) << name;
    EXPECT_EQ(child(box, "CLOSE")->size(), QSize(40, 40));
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("TITLE"))->height(), 40);
    box->close();
    runDeferredDeletes();

    QSettingDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    EXPECT_EQ(dialog.okButton->size(), QSize(80, 28));
    // For width 400 the cross sits at x = 400 - 30 = 370, the same placement as the unstyled
    // dialog.
    EXPECT_EQ(dialog.closeButton->geometry(), QRect(370, 0, 20, 20));
}

// The save question's middle button, short or long, shows its whole text; a
// short text keeps the styled 80 x 28 button and the 300-wide box.
TEST_F(StyledTest, ButtonsHoldTheirTextsAndTheBoxHoldsTheButtons)
{
    const struct {
        const char* name;
        QString text;
        bool shortText;
    } cases[] = {
        {"short", QStringLiteral("Yes"), true},
        {"chinese", QStringLiteral("否，仅保存选中的模型"), false},
        {"english", QStringLiteral("Cancel,Only save selected"), false},
    };
    for (const auto& c : cases) {
        auto* box = new QMessageDialog(0, 0, "Hint", "Do you want to save all?");
        const QStringList texts = {QStringLiteral("OK"), c.text, QStringLiteral("Cancel")};
        const char* names[] = {"DEFAULT", "OK", "CANCEL"};
        for (int i = 0; i < texts.size(); ++i) {
            auto* button = new QPushButton(texts[i], box);
            button->setObjectName(QString::fromLatin1(names[i]));
            box->buttons.append(button);
        }
        box->layoutButtons();
        box->show();
        QApplication::processEvents();
        for (QPushButton* button : qAsConst(box->buttons)) {
            // The width a button needs is its text's advance plus the dialog's padding constant.
            const int needed = button->fontMetrics().horizontalAdvance(button->text())
                               + QMessageDialog::buttonTextPadding;
            EXPECT_LE(needed, button->width()) << c.name << " " << button->text().toStdString();
            // The size hint, raised to the minimum size, must also cover that width, so a layout
            // cannot squeeze the text.
            EXPECT_LE(needed, button->sizeHint().expandedTo(button->minimumSize()).width())
                << c.name << " " << button->text().toStdString();
            EXPECT_EQ(button->height(), 28) << c.name;
            const QRect inBox(button->mapTo(box, QPoint(0, 0)), button->size());
            EXPECT_TRUE(box->rect().contains(inBox))
                << c.name << " " << button->text().toStdString();
        }
        EXPECT_EQ(box->buttons[0]->width(), 80) << c.name;
        EXPECT_EQ(box->buttons[2]->width(), 80) << c.name;
        // Only the short middle text keeps the styled width of 80; longer texts widen the button
        // and then the box, while the height stays 200.
        EXPECT_EQ(box->buttons[1]->width() == 80, c.shortText) << c.name;
        EXPECT_EQ(box->width() == 300, c.shortText) << c.name;
        EXPECT_EQ(box->height(), 200) << c.name;
        // Saves a picture of each case next to the test executable.
        box->grab().save(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/message-box-%1.png").arg(QLatin1String(c.name)));
        box->close();
        runDeferredDeletes();
    }
}

// The message box with the caller's three answers, as the save question has.
QMessageDialog* threeAnswerBox()
{
    // The buttons are given no actions; tests here only look at them or focus them.
    auto* box = new QMessageDialog(0, 0, "Hint", "Do you want to save all?");
    for (const char* name : {"DEFAULT", "OK", "CANCEL"}) {
        auto* button = new QPushButton(QString::fromLatin1(name), box);
        button->setObjectName(QString::fromLatin1(name));
        box->buttons.append(button);
    }
    box->layoutButtons();
    return box;
}

// The spread of brightness (0 to 255) over a picture.
int brightnessSpread(const QImage& picture)
{
    // Starts from the opposite extremes, so a single-colour picture gives 0 and black next to
    // white gives 255.
    int least = 255;
    int most = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            least = qMin(least, grey);
            most = qMax(most, grey);
        }
    }
    return most - least;
}

// The windows of the main program, styled by the application style sheet,
// open without a word on the terminal.
TEST_F(StyledTest, WindowsOpenWithoutQtWarnings)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } windows[] = {
        {"message box", [] { return threeAnswerBox(); }},
        {"options", [] { return new OptionsDialog; }},
        {"colour", [] { return new ColorDialog; }},
        {"settings", [] { return new QSettingDialog; }},
        {"sign-in",
         [] { return new ZEL::LoginDlg(nullptr, std::make_shared<NoPasswordStore>()); }},
    };
    for (const auto& w : windows) {
        // Recording is scoped to one window, so each window's warnings are reported on their own.
        QtWarningRecorder recorder;
        QWidget* window = w.make();
        // Closing must not free the window, because it is deleted explicitly below.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // Lets pending polish and layout events run, where style warnings would be raised.
        QApplication::processEvents();
        delete window;
        EXPECT_TRUE(recorder.warnings().isEmpty()) << w.name << ": " << recorder.text();
    }
}

// The answer that has the keyboard focus, and so is given by Space, is
// marked; the mark keeps the button's size.
TEST_F(StyledTest, TheFocusedAnswerIsMarked)
{
    QMessageDialog* box = threeAnswerBox();
    box->show();
    QApplication::setActiveWindow(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    for (QPushButton* button : qAsConst(box->buttons)) {
        const std::string name = button->objectName().toStdString();
        // Focus is moved to the icon first, so each unfocused picture is taken while another
        // widget has focus.
        child(box, "ICON")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = button->grab().toImage();
        const QSize size = button->size();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus()) << name;
        QApplication::processEvents();
        const QImage focused = button->grab().toImage();
        EXPECT_TRUE(focused != unfocused) << name;
        // The focus mark must not change the button's size.
        EXPECT_EQ(button->size(), size) << name;
        EXPECT_EQ(button->height(), 28) << name;
    }
    box->close();
    runDeferredDeletes();
}

// Every window's close cross stands out from what lies behind it: on the
// title strips, and on the sign-in window, which has none.
TEST_F(StyledTest, CloseCrossStandsOutOnEveryWindow)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } windows[] = {
        {"message box", [] { return threeAnswerBox(); }},
        {"sign-in",
         [] { return new ZEL::LoginDlg(nullptr, std::make_shared<NoPasswordStore>()); }},
    };
    for (const auto& w : windows) {
        QWidget* window = w.make();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::processEvents();
        QPushButton* close = child(window, "CLOSE");
        ASSERT_NE(close, nullptr) << w.name;
        // Grabs only the close button's rectangle from the shown window.
        const QImage picture = window->grab(close->geometry()).toImage();
        // White on the strip's blue spreads over about 140 levels; white on
        // a near-white background over about 10.
        EXPECT_GE(brightnessSpread(picture), 100) << w.name;
        delete window;
    }
}

}  // namespace
