/*
 * Drives a RenderWidget in a real window with a RecordingScene and checks what reaches the scene:
 * its setup on first show, mouse input with y turned to count from the bottom, wheel and key
 * releases, timer ticks, and the repaint that follows each input unless the scene says the picture
 * did not change. The fixture waits for a first paint and then clears the log, so each test starts
 * from a painted widget and an empty log. The last test checks where the retract button sits as
 * the window is resized.
 */
#include "common/view/RenderWidget.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include "EventLog.h"

#include "common/view/Camera.h"
#include "common/view/Scene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace {

using view_test::Log;
using view_test::entry;

// Writes down what the widget hands over, then behaves as the base scene.
class RecordingScene : public ZEL::Scene {
public:
    // Counts setups, so the first test can see that initializeGL ran once.
    void initializeGL() override
    {
        ++inits;
        Scene::initializeGL();
    }
    // Logs the size before the base scene applies it to its width, height and camera.
    void resizeGL(int w, int h) override
    {
        log.push_back(entry("resize", w, h));
        Scene::resizeGL(w, h);
    }
    void paintGL() override
    {
        ++paints;
        Scene::paintGL();
    }
    void draw() override {}
    void timerTick() override { ++ticks; }
    void mouseMove(int x, int y) override
    {
        log.push_back(entry("move", x, y));
        Scene::mouseMove(x, y);
    }
    void mousePress(int x, int y, int b, int m) override
    {
        log.push_back(entry("press", x, y, b, m));
        Scene::mousePress(x, y, b, m);
    }
    void mouseRelease(int x, int y, int b, int m) override
    {
        log.push_back(entry("release", x, y, b, m));
        Scene::mouseRelease(x, y, b, m);
    }
    void mouseDoubleClick(int x, int y, int b, int m) override
    {
        log.push_back(entry("double", x, y, b, m));
        Scene::mouseDoubleClick(x, y, b, m);
    }
    // The key and wheel handlers only record and do not call the base scene, so no manipulator
    // hears them.
    void keyRelease(int* key, int m) override { log.push_back(entry("keyRelease", *key, m)); }
    void keyPress(int* key, int m) override { log.push_back(entry("keyPress", *key, m)); }
    void wheel(float* delta) override
    {
        lastDelta = *delta;
        log.push_back(entry("wheel"));
    }
    // Counts each question; inputChangesPicture lets a test decide whether the widget repaints
    // after input.
    bool repaintAfterInput() override
    {
        ++inputQuestions;
        return inputChangesPicture;
    }

    int inits = 0;
    int paints = 0;
    int ticks = 0;
    int inputQuestions = 0;
    bool inputChangesPicture = true;
    float lastDelta = 0.0f;
    Log log;
};


class RenderWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OffscreenGL::available())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context available");
        // Placed in a window as the main window does: the widget's own parent
        // argument is not used, the layout adopts it.
        scene.interval = 25;
        // The 25 ms interval set just above is in place before the widget is built, so the timer
        // test gets its ticks quickly.
        widget = new ZEL::RenderWidget(&scene);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window.resize(120, 90);
        window.show();
        // Showing the window does not paint at once; waiting for the first paint makes sure
        // initializeGL and resizeGL have run before any test looks.
        if (!waitFor([this] { return scene.paints > 0; }) || !widget->isValid())
            SKIP_OR_FAIL_WITHOUT_GL("the GL widget got no OpenGL context");
        // Drops the resize logged during show, so each test compares only its own events.
        scene.log.clear();
    }

    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // On release the button is no longer down, so nothing is held; for the other events the
        // button itself is held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, held, mods);
        QApplication::sendEvent(widget, &e);
    }

    RecordingScene scene;
    QWidget window;
    ZEL::RenderWidget* widget = nullptr;  // owned by window
};

}  // namespace

TEST_F(RenderWidgetTest, SetsUpTheViewAndPaintsTheScene)
{
    EXPECT_EQ(widget->objectName(), QStringLiteral("RenderWidget"));
    EXPECT_EQ(widget->scene, &scene);
    EXPECT_EQ(widget->text, QStringLiteral("Hello World!"));
    EXPECT_TRUE(widget->hasMouseTracking());
    EXPECT_TRUE(widget->format().sampleBuffers());
    EXPECT_EQ(scene.inits, 1);
    EXPECT_EQ(scene.width, 120);
    EXPECT_EQ(scene.height, 90);
    // The viewport matches the 120x90 window because the layout has no margins.
    EXPECT_EQ(scene.getCamera()->viewport, ZEL::Vec4i(0, 0, 120, 90));

    // GLEW was loaded before the scene set up its GL state.
    widget->makeCurrent();
    EXPECT_TRUE(GLEW_VERSION_2_0);
    EXPECT_NE(glCreateShader, nullptr);

    // draw paints nothing, so the middle and the corner both show the scene's pale background.
    widget->updateGL();
    const QImage frame = widget->grabFrameBuffer();
    ASSERT_EQ(frame.size(), QSize(120, 90));
    EXPECT_EQ(frame.pixelColor(60, 45).name(), QColor(241, 255, 243).name());
    EXPECT_EQ(frame.pixelColor(0, 0).name(), QColor(241, 255, 243).name());
}

TEST_F(RenderWidgetTest, ForwardsMouseWithYFromTheBottomAndRepaintsEachTime)
{
    int pressedSignals = 0;
    QObject::connect(widget, &ZEL::RenderWidget::mousePressed,
                     [&pressedSignals] { ++pressedSignals; });
    // Modifiers reach the scene as the plain integer value of the Qt flags.
    const int shift = static_cast<int>(Qt::ShiftModifier);

    int paints = scene.paints;
    // In the 90-pixel-high widget a press at (0, 0) arrives as y 90 with button 2, the right
    // button's Qt value; (5, 89) arrives as y 1.
    mouse(QEvent::MouseButtonPress, 0, 0, Qt::RightButton);
    EXPECT_EQ(scene.paints, ++paints);
    mouse(QEvent::MouseMove, 5, 89, Qt::RightButton);
    EXPECT_EQ(scene.paints, ++paints);
    mouse(QEvent::MouseButtonRelease, 0, 89, Qt::RightButton);
    EXPECT_EQ(scene.paints, ++paints);
    mouse(QEvent::MouseButtonDblClick, 30, 40, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(scene.paints, ++paints);
    mouse(QEvent::MouseButtonPress, 119, 89, Qt::MiddleButton, Qt::ShiftModifier);
    EXPECT_EQ(scene.paints, ++paints);

    // The top row reaches the scene as the height, the bottom row as 1.
    const Log expected = {
        entry("press", 0, 90, 2, 0),
        entry("move", 5, 1),
        entry("release", 0, 1, 2, 0),
        entry("double", 30, 50, 1, shift),
        entry("press", 119, 1, 4, shift),
    };
    EXPECT_EQ(scene.log, expected);
    // Two presses were sent and the double click does not count as one, so the signal fired twice.
    EXPECT_EQ(pressedSignals, 2);
    // A press takes the keyboard focus for the view.
    EXPECT_EQ(widget->focusWidget(), widget);
}

TEST_F(RenderWidgetTest, ForwardsWheelAndKeyReleaseButNotKeyPress)
{
    const int paints = scene.paints;
    // One notch up and one down; the scene gets the vertical angle delta unchanged, 120 or -120.
    for (int notch : {120, -120}) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, notch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &e);
        EXPECT_EQ(scene.lastDelta, static_cast<float>(notch));
    }

    // The key press is sent as well, but the scene never logs it and it adds no paint.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(widget, &release);

    const Log expected = {
        entry("wheel"),
        entry("wheel"),
        entry("keyRelease", Qt::Key_Delete, static_cast<int>(Qt::ControlModifier)),
    };
    EXPECT_EQ(scene.log, expected);
    // Three paints: two wheel events and the key release.
    EXPECT_EQ(scene.paints, paints + 3);
}

// Input the scene reports as changing nothing is passed on but paints no
// frame; the scene is asked once per input.
TEST_F(RenderWidgetTest, InputThatChangesNothingPaintsNoFrame)
{
    scene.inputChangesPicture = false;
    const int paints = scene.paints;
    mouse(QEvent::MouseMove, 5, 5, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, 5, 5, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, 5, 5, Qt::LeftButton);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);

    // Six inputs (move, press, release, double click, wheel and key release), each logged and each
    // asked about once.
    EXPECT_EQ(scene.log.size(), 6u);
    EXPECT_EQ(scene.inputQuestions, 6);
    EXPECT_EQ(scene.paints, paints);

    scene.inputChangesPicture = true;
    mouse(QEvent::MouseButtonPress, 5, 5, Qt::LeftButton);
    // Once the scene reports a change again, a single press repaints.
    EXPECT_EQ(scene.paints, paints + 1);
}

TEST_F(RenderWidgetTest, TimerTicksTheSceneAndRepaints)
{
    const int paints = scene.paints;
    const int ticksBefore = scene.ticks;
    // Two ticks soon arrive at the 25 ms interval, and the paint count grows at least as much.
    ASSERT_TRUE(waitFor([&] { return scene.ticks >= ticksBefore + 2; }));
    EXPECT_GE(scene.paints, paints + 2);

    // Whatever timer fires, the scene ticks.
    const int ticks = scene.ticks;
    // The id is arbitrary; the widget ticks the scene without checking which timer fired.
    QTimerEvent e(12345);
    QApplication::sendEvent(widget, &e);
    EXPECT_EQ(scene.ticks, ticks + 1);
}

TEST_F(RenderWidgetTest, RetractButtonHugsTheRightEdge)
{
    QPushButton* button = widget->retractButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), widget);
    // A child of the view, 12 pixels wide and 50 high.
    EXPECT_EQ(button->size(), QSize(12, 50));
    EXPECT_FALSE(button->autoDefault());
    // x is the width less the button's width: 120 - 12 = 108.
    EXPECT_EQ(button->pos(), QPoint(108, 17));
    // The mask is a tab that narrows towards the left.
    EXPECT_TRUE(button->mask().contains(QPoint(11, 3)));
    EXPECT_FALSE(button->mask().contains(QPoint(2, 3)));
    EXPECT_TRUE(button->mask().contains(QPoint(2, 25)));

    window.resize(200, 40);
    ASSERT_TRUE(waitFor([this] { return scene.height == 40; }));
    // At 200x40 the button is at 200 - 12 = 188, and y has moved up by 25, half of the 50-pixel
    // drop in height, so the button now overhangs the top.
    EXPECT_EQ(button->pos(), QPoint(188, -8));
}
