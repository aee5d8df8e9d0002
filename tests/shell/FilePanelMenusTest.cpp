// The File panel's help and auto-save menus open beside their buttons also
// when the window manager has put the main window somewhere else than Qt
// last read (it places a new window only after Qt has read its position,
// now and then on a busy machine): the window system's presses tell where
// the window really is.

#include "ShellTestSupport.h"

#include "app/shell/MainWindow.h"
#include "app/shell/SceneSetup.h"
#include "app/view/ModelScene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <memory>

// Readable points in failure messages.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

class FilePanelMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<ZEL::ModelScene>();
        ZEL::setUpModelScene(scene.get());
        window = std::make_unique<ZEL::MainWindow>(scene.get());
        scene->mainWindow = window.get();
        window->resize(760, 560);
        window->move(0, 0);
        window->show();
        window->slotShowFileMenu();
    }

    void TearDown() override
    {
        window.reset();
        scene.reset();
    }

    QToolButton* panelButton(const QString& text) const
    {
        for (auto* b : window->filePanelColumn()->findChildren<QToolButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // A press and a release at local in button as the window system
    // delivers them while the window lies moved by off from where Qt last
    // read its position: the screen position is the true one.
    static void clickAsMoved(QToolButton* button, const QPoint& local, const QPoint& off)
    {
        const QPoint global = button->mapToGlobal(local) + off;
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    }

    std::unique_ptr<ZEL::ModelScene> scene;
    std::unique_ptr<ZEL::MainWindow> window;
};

}  // namespace

// A click on the button's text opens its menu at the button's right edge,
// level with its top; a press on its arrow opens the menu under it (Qt's
// own placement). Either way from where the button really is on the
// screen, and the window's record follows.
TEST_F(FilePanelMenus, MenusOpenBesideTheirButtonsWhereverTheWindowManagerPutTheWindow)
{
    // off: where the window really is, from the position Qt read.
    const struct {
        const char* button;
        bool arrow;
        QPoint off;
    } cases[] = {{"Help", false, {60, 40}},
                 {"auto saved", false, {60, 40}},
                 {"Help", true, {60, 40}},
                 {"Help", false, {0, 0}}};
    for (const auto& c : cases) {
        const QPoint off = c.off;
        const std::string name = std::string(c.button) + (c.arrow ? " arrow" : " text");
        window->move(0, 0);
        QToolButton* button = panelButton(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << name;
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr) << name;
        const QPoint corner = button->mapToGlobal(QPoint(0, 0)) + off;
        const QPoint local = c.arrow ? QPoint(button->width() - 3, button->height() / 2)
                                     : QPoint(5, button->height() / 2);

        QPoint openedAt(-1, -1);
        // The arrow runs the menu in a loop of its own; the text's click
        // pops it up and returns. The timer goes with this case.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, menu, [menu, &openedAt] {
            if (menu->isVisible()) {
                openedAt = menu->pos();
                menu->close();
            }
        });
        closer.start(0);
        clickAsMoved(button, local, off);
        if (!c.arrow) {
            ASSERT_TRUE(menu->isVisible()) << name;
            openedAt = menu->pos();
            menu->close();
        }
        QCoreApplication::processEvents();

        if (c.arrow) {
            EXPECT_EQ(openedAt.x(), corner.x()) << name;
            EXPECT_TRUE(openedAt.y() == corner.y() + button->height()
                        || openedAt.y() + menu->height() == corner.y())
                << name << " y " << openedAt.y();
        } else {
            EXPECT_EQ(openedAt, QPoint(corner.x() + button->width(), corner.y())) << name;
        }
        EXPECT_EQ(window->pos(), off) << name;
        EXPECT_EQ(button->mapToGlobal(QPoint(0, 0)), corner) << name;
    }
}

