/*
 * Tests the main window's title bar: its fixed height and named children, the user button's label
 * and account callback, maximise toggling, dragging, double click, the minimise and close buttons,
 * and its painted colour. The fixture builds a frameless 800 by 500 window with an 800 by 40 bar.
 * It wires the bar's account access to lambdas that return the user name and count account opens.
 * The helpers sendMouse and sendMoveTo deliver synthetic mouse events straight to the bar with
 * sendEvent, so each effect can be checked as soon as the call returns. One test uses SlotWindow
 * to check that the maximise button calls the parent's slot and leaves the geometry unchanged.
 */
#include "ShellTestSupport.h"

#include "app/shell/MainwindowTitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

using namespace ZEL;

// A window with the main window's maximise slot.
class SlotWindow : public QWidget {
    Q_OBJECT

public:
    // Number of times the maximise slot ran; the slot test expects one per click.
    int toggles = 0;

public slots:
    // Only counts calls and never touches the geometry, so an unchanged geometry after two clicks
    // shows the bar did not resize the window itself.
    void slotShowMaximizeOrNormalize() { ++toggles; }
};

namespace {

// For a move the event's own button is NoButton, as Qt reports for moves, and otherwise it is
// LeftButton; buttons is the set held down. The global position comes from target's mapping, so
// the bar sees a local and a global point that agree.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, target->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Takes a global point because the window moves during a drag: the local position is mapped from
// the global one after each move, and LeftButton is reported as held.
void sendMoveTo(QWidget* target, const QPoint& global)
{
    QMouseEvent event(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The window is a member and is the bar's parent, so each test's bar is destroyed with the
// fixture; accountOpened counts calls to showAccount.
struct TitleBarTest : ::testing::Test {
    QWidget window;
    int accountOpened = 0;

    MainwindowTitleBar* makeBar(const QString& user = QStringLiteral("mira"))
    {
        MainwindowTitleBar::AccountAccess access;
        // user is captured by value so the lambda does not depend on the argument's lifetime; this
        // is captured for the counter, and the fixture outlives the bar.
        access.userName = [user] { return user; };
        access.showAccount = [this] { ++accountOpened; };
        // Frameless like the main window: its position is its client area's.
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Height 40 is checked in BuildsTheBar and the colour in PaintsItsColour.
        auto* bar = new MainwindowTitleBar(&window, 40, QColor("#1885f1"), access);
        window.setGeometry(100, 100, 800, 500);
        // The bar is sized to the window's width, so the points used later, (300, 10) and (400,
        // 2), fall inside it.
        bar->resize(800, 40);
        return bar;
    }
};

TEST_F(TitleBarTest, BuildsTheBar)
{
    MainwindowTitleBar* bar = makeBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("mainTitleBar"));
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_EQ(bar->minimumHeight(), 40);
    EXPECT_EQ(bar->maximumHeight(), 40);
    for (const char* name : {"ICON", "MINIMIZE", "MAXIMIZE", "CLOSE"})
        EXPECT_NE(bar->findChild<QPushButton*>(QString(name)), nullptr) << name;
    auto* label = bar->findChild<QLabel*>(QStringLiteral("TitleLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("KORVIEDU Version"));

    QToolButton* user = bar->userButton();
    EXPECT_EQ(user->objectName(), QStringLiteral("USER_TOOLBUTTON"));
    // The label and the user name are joined with no separator: "current login user" followed by
    // "mira".
    EXPECT_EQ(user->text(), QStringLiteral("current login usermira"));
    EXPECT_EQ(user->minimumSize(), QSize(160, 40));
    EXPECT_EQ(user->maximumSize(), QSize(160, 40));
    EXPECT_EQ(user->iconSize(), QSize(20, 20));
    user->click();
    EXPECT_EQ(accountOpened, 1);
}

TEST_F(TitleBarTest, UserNameIsShownAsGiven)
{
    // '&' would otherwise vanish and become a keyboard shortcut.
    MainwindowTitleBar* bar = makeBar(QStringLiteral("a&b"));
    // The expected text doubles the ampersand, so the button shows one literal '&' and defines no
    // shortcut.
    EXPECT_EQ(bar->userButton()->text(), QStringLiteral("current login usera&&b"));
    EXPECT_TRUE(bar->userButton()->shortcut().isEmpty());
}

TEST_F(TitleBarTest, MaximiseTwiceRestoresGeometryAndPicture)
{
    MainwindowTitleBar* bar = makeBar();
    window.show();
    const QRect before = window.geometry();
    // Icons are compared as 40 by 40 renderings; the assertion that the two pictures differ keeps
    // the later equality checks meaningful.
    const QImage maximize = iconImage(QIcon(":/toolbox/maximize"), QSize(40, 40));
    const QImage normalize = iconImage(QIcon(":/toolbox/normalize"), QSize(40, 40));
    ASSERT_NE(maximize, normalize);
    EXPECT_EQ(iconImage(bar->maximizeButton()->icon(), QSize(40, 40)), maximize);

    bar->maximizeButton()->click();
    EXPECT_TRUE(bar->isMaximized());
    EXPECT_EQ(iconImage(bar->maximizeButton()->icon(), QSize(40, 40)), normalize);
    // Maximising fills the screen's available geometry, not its full geometry.
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());

    bar->maximizeButton()->click();
    EXPECT_FALSE(bar->isMaximized());
    EXPECT_EQ(iconImage(bar->maximizeButton()->icon(), QSize(40, 40)), maximize);
    // The second click restores the exact geometry saved before maximising.
    EXPECT_EQ(window.geometry(), before);
}

TEST(TitleBarSlotTest, MaximiseUsesTheWindowsSlot)
{
    SlotWindow window;
    // Built without account access, so the user button gets no name and no callback.
    auto* bar = new MainwindowTitleBar(&window, 40, Qt::blue);
    window.setGeometry(10, 10, 400, 300);
    bar->maximizeButton()->click();
    bar->maximizeButton()->click();
    EXPECT_EQ(window.toggles, 2);
    EXPECT_EQ(window.geometry(), QRect(10, 10, 400, 300));
    // Without account access the user button shows the bare label.
    EXPECT_EQ(bar->userButton()->text(), QStringLiteral("current login user"));
}

TEST_F(TitleBarTest, DraggingTheBarMovesTheWindow)
{
    MainwindowTitleBar* bar = makeBar();
    window.show();
    const QPoint start = window.pos();
    // A point inside the bar's 800 by 40 rectangle.
    const QPoint press(300, 10);
    const QPoint pressGlobal = bar->mapToGlobal(press);

    sendMouse(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMoveTo(bar, pressGlobal + QPoint(50, 30));
    // The window moves by the cursor's offset from the press: moving by (50, 30) moves the window
    // by (50, 30).
    EXPECT_EQ(window.pos(), start + QPoint(50, 30));
    sendMoveTo(bar, pressGlobal + QPoint(-20, 5));
    // Offsets are measured from the press, not added up: after (50, 30) and then (-20, 5) the
    // window is at start + (-20, 5), not start + (30, 35).
    EXPECT_EQ(window.pos(), start + QPoint(-20, 5));
    // The release point is mapped from the global point because the bar has moved with the window.
    sendMouse(bar, QEvent::MouseButtonRelease, bar->mapFromGlobal(pressGlobal + QPoint(-20, 5)),
              Qt::NoButton);

    // After the release, moving does nothing.
    const QPoint rest = window.pos();
    sendMoveTo(bar, pressGlobal + QPoint(200, 200));
    EXPECT_EQ(window.pos(), rest);
}

TEST_F(TitleBarTest, DoubleClickDoesNotMaximise)
{
    MainwindowTitleBar* bar = makeBar();
    window.show();
    const QRect before = window.geometry();
    sendMouse(bar, QEvent::MouseButtonPress, QPoint(300, 10), Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, QPoint(300, 10), Qt::NoButton);
    // Press, release, double click, release is the order Qt delivers for a double click.
    sendMouse(bar, QEvent::MouseButtonDblClick, QPoint(300, 10), Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, QPoint(300, 10), Qt::NoButton);
    EXPECT_FALSE(bar->isMaximized());
    EXPECT_EQ(window.geometry(), before);
}

TEST_F(TitleBarTest, WindowButtonsMinimiseAndClose)
{
    MainwindowTitleBar* bar = makeBar();
    window.show();
    bar->findChild<QPushButton*>(QStringLiteral("MINIMIZE"))->click();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    bar->findChild<QPushButton*>(QStringLiteral("CLOSE"))->click();
    // The window is a member, so the test checks only that closing hid it.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TitleBarTest, PaintsItsColour)
{
    MainwindowTitleBar* bar = makeBar();
    // grab renders the bar without the window being shown; (400, 2) lies in the bar's top strip.
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(400, 2)), QColor("#1885f1"));
}

}  // namespace

#include "TitleBarTest.moc"
