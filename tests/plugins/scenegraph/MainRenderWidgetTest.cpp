/*
 * Checks that MainRenderWidget, filling a window with no margins, sizes the scene node's camera to
 * its area, passes mouse and key events to the node, lets keys the node's handlers leave
 * unconsumed reach the hosting window, and saves its picture to a file. The fixture shows a 101 by
 * 50 window and waits for the node's first paint, skipping or failing when no OpenGL context can
 * be had. HalfRedNode draws a picture with a known edge, and KeyWindow records the keys that get
 * past the widget.
 */
#include "plugins/scenegraph/MainRenderWidget.h"

#include "SceneGraphTestSupport.h"
#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Paints its left half red over the clear colour.
class HalfRedNode : public EmptyNode {
public:
    void draw() override
    {
        // SetUp waits on this count to know a real frame has been drawn.
        ++paints;
        const int w = camera->width;
        const int h = camera->height;
        glEnable(GL_SCISSOR_TEST);
        // With w = 101 the scissor box is 50 columns wide, so columns 0 to 49 are red and column
        // 51 is not.
        glScissor(0, 0, w / 2, h);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        // This pale green is left as the clear colour; the save test reads its red as 0.95 × 255,
        // rounded down to 242, in the right half.
        glClearColor(0.95f, 1.0f, 0.95f, 0.9f);
    }
    int paints = 0;
};

// Notes the key presses and releases that reach the hosting window.
class KeyWindow : public QWidget {
public:
    // Presses and releases go to separate lists, because the tests check each kind on its own.
    void keyPressEvent(QKeyEvent* e) override { presses.append(e->key()); }
    void keyReleaseEvent(QKeyEvent* e) override { keys.append(e->key()); }
    QList<int> presses;
    QList<int> keys;
};


class MainRenderWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OffscreenGL::available())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");
        widget = new ZEL::GUI::MainRenderWidget(&node);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        // 101 pixels: a row of RGB bytes that is not a multiple of 4.
        window.resize(101, 50);
        window.show();
        // Both checks are needed: a shown widget may never paint, or may paint without a valid
        // context.
        if (!waitFor([this] { return node.paints > 0; }) || !widget->isValid())
            SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");
    }

    HalfRedNode node;
    KeyWindow window;
    ZEL::GUI::MainRenderWidget* widget = nullptr;  // owned by window
};

}  // namespace

TEST_F(MainRenderWidgetTest, ResizesTheCameraAndTracksTheMouse)
{
    EXPECT_TRUE(widget->hasMouseTracking());
    EXPECT_EQ(node.camera->width, 101);
    EXPECT_EQ(node.camera->height, 50);
    // The viewport spans the whole widget because the layout margins are zero.
    EXPECT_EQ(node.camera->viewport, ZEL::Vec4i(0, 0, 101, 50));

    // A plain move reaches the node with y counted from the bottom.
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 10), QPointF(7, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the event at once, so the manipulator's fields can be read on the next
    // line.
    QApplication::sendEvent(widget, &move);
    EXPECT_EQ(node.manipulator->lastX, 7);
    // The widget is 50 pixels high, so y = 10 from the top becomes 50 - 10 = 40 from the bottom.
    EXPECT_EQ(node.manipulator->lastY, 40);
}

TEST_F(MainRenderWidgetTest, SpaceAsksForFocusAndStillReachesTheDialog)
{
    int focusRequests = 0;
    QObject::connect(widget, &ZEL::GUI::MainRenderWidget::signalDofocus,
                     [&focusRequests] { ++focusRequests; });
    QStringList log;
    node.addEventHandler(std::make_shared<RecordingHandler>("h", &log));

    QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // RecordingHandler consumes nothing by default, so the release is logged and still passes on
    // to the window.
    QApplication::sendEvent(widget, &space);

    EXPECT_EQ(focusRequests, 1);
    EXPECT_EQ(log, QStringList({"h:keyRelease"}));
    EXPECT_EQ(window.keys, QList<int>({Qt::Key_Space}));
}

TEST_F(MainRenderWidgetTest, SavesAnUndistortedPictureOfAnOddWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("view.png");
    ASSERT_TRUE(widget->saveViewImage(path));
    const QImage saved(path);
    ASSERT_EQ(saved.size(), QSize(101, 50));
    // The red half has a straight edge on every row: no row is sheared.
    for (int y : {0, 25, 49}) {
        EXPECT_EQ(saved.pixelColor(0, y), QColor(255, 0, 0)) << y;
        EXPECT_EQ(saved.pixelColor(49, y), QColor(255, 0, 0)) << y;
        EXPECT_EQ(saved.pixelColor(51, y).red(), 242) << y;
        EXPECT_EQ(saved.pixelColor(100, y).green(), 255) << y;
    }
    // A path whose folder does not exist must make the save report failure.
    EXPECT_FALSE(widget->saveViewImage(dir.filePath("missing/folder/view.png")));
}

TEST_F(MainRenderWidgetTest, KeyPressesNoHandlerConsumedGoOnToTheDialog)
{
    struct Case {
        const char* name;
        bool handlerConsumes;
        bool reachesWindow;
    };
    // The same two keys are sent with a handler that ignores key presses and with one that
    // consumes them.
    for (const Case& c : {Case {"unused", false, true}, Case {"consumed", true, false}}) {
        SCOPED_TRACE(c.name);
        window.presses.clear();
        QStringList log;
        auto handler = std::make_shared<RecordingHandler>("h", &log);
        if (c.handlerConsumes)
            handler->consumes = QStringList({"keyPress"});
        node.addEventHandler(handler);

        for (const int key : {int(Qt::Key_Escape), int(Qt::Key_A)}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        }

        // The handler logs both keys in either case; consuming only stops them from going further.
        EXPECT_EQ(log, QStringList({"h:keyPress", "h:keyPress"}));
        EXPECT_EQ(window.presses, c.reachesWindow ? QList<int>({Qt::Key_Escape, Qt::Key_A})
                                                  : QList<int>());
        // Removes this round's handler by its default type, so the next round's log sees only its
        // own handler.
        node.removeEventHandlersByType(QStringLiteral("Recording"));
    }
}
