// The G-code preview: the colours handed to OpenGL per move type, the
// camera kept when a tool path is handed over, and the panel with files it must not read whole
// (pipes, devices, files with more moves than memory allows).

#include "PrintTabFixture.h"

#include "app/print/GCodeEditor.h"
#include "app/print/GCodePanel.h"
#include "app/print/GCodeParser.h"
#include "app/print/GCodeParserThread.h"
#include "app/print/GCodePath.h"
#include "app/print/GCodeScene.h"
#include "app/print/GCodeViewWidget.h"
#include "common/meshfile/ReadProblem.h"
#include "common/view/Camera.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"
#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include <sys/stat.h>

using ZEL::GCodePath;
using ZEL::GCodePoint3D;
using ZEL::Vec3;

namespace {

// A path from G-code text, on a 200 x 200 bed.
std::unique_ptr<GCodePath> parsed(const QByteArray& text)
{
    auto path = std::make_unique<GCodePath>(200.0, 200.0);
    ZEL::GCodeParser parser(*path);
    for (const QByteArray& line : text.split('\n'))
        parser.parseLine(line.constData(), line.constData() + line.size());
    parser.finish();
    return path;
}

}  // namespace

TEST(GCodePreview, ColourBytesHandedToOpenGLPerMoveType)
{
    // One segment per line after the first point; each segment is drawn in
    // the colour of the move that ends it, the same at both of its ends.
    struct Case {
        const char* lines;
        std::array<unsigned char, 4> rgba;
    };
    const Case cases[] = {
        {"G0 X2 Y2", {0, 0, 255, 128}},  // travel, translucent blue
        {"G1 X2 Y2 E1", {255, 255, 255, 255}},  // before any type: white
        {";TYPE:SKIRT\nG1 X2 Y2 E1", {128, 128, 255, 255}},
        {";TYPE:SUPPORT\nG1 X2 Y2 E1", {128, 128, 255, 255}},
        {";TYPE:WALL-INNER\nG1 X2 Y2 E1", {0, 255, 0, 255}},
        {";TYPE:WALL-OUTER\nG1 X2 Y2 E1", {255, 0, 0, 255}},
        {";TYPE:FILL\nG1 X2 Y2 E1", {255, 255, 0, 255}},
        {";TYPE:FILL\nG0 X2 Y2", {0, 0, 255, 128}},  // travel inside fill
        {";TYPE:WALL-OUTER\n;TYPE:SKIN\nG1 X2 Y2 E1", {255, 0, 0, 255}},  // unknown type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        GCodeScene scene;
        scene.setPath(parsed(QByteArray("G0 X1 Y1\n") + c.lines).release());
        const std::vector<unsigned char>& colours = scene.vertexColours();
        ASSERT_EQ(colours.size(), 8u);
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(int(colours[size_t(end * 4 + k)]), int(c.rgba[size_t(k)]))
                    << "end " << end << " component " << k;
    }
}

// The view's timer repaints only when the scene reports a change: an idle
// preview draws nothing, and every kind of change asks for one frame.
TEST(GCodePreview, AnIdlePreviewAsksForNoRepaintAndEveryChangeDoes)
{
    GCodeViewWidget view;
    view.resize(300, 200);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, kGLPaintWaitMs) || !view.isValid())
        SKIP_OR_FAIL_WITHOUT_GL("no GL view");
    GCodeScene& scene = *view.gcodeScene();
    scene.setPath(parsed("G0 X1 Y1\n;LAYER:0\nG1 X20 Y5 E1\n;LAYER:1\nG1 Z0.4 X5 Y20 E2").release());
    const std::function<void()> changes[] = {
        [&] { scene.lowShown += 1; },
        [&] { scene.highShown -= 1; },
        [&] { scene.camera->eye = scene.camera->eye * 1.5; },
        [&] { scene.camera->pan = Vec3(1, 0, 0); },
        [&] {
            view.makeCurrent();
            scene.resizeGL(320, 200);
        },
        [&] { scene.setPath(parsed("G0 X1 Y1\nG1 X2 Y2 E1").release()); },
        [&] { scene.clearPath(); },
    };
    int step = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(step++);
        view.repaint();
        QCoreApplication::processEvents();
        EXPECT_FALSE(scene.needsRepaint());
        // Asked at once: the view's own timer would repaint and settle it.
        change();
        EXPECT_TRUE(scene.needsRepaint());
    }
}

namespace {

// Sends a mouse event of type to the view at (x, y), with button changing
// and buttons held.
void sendMouse(QWidget& view, QEvent::Type type, int x, int y, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    QMouseEvent event(type, QPointF(x, y), view.mapToGlobal(QPoint(x, y)), button, buttons, keys);
    QCoreApplication::sendEvent(&view, &event);
}

void sendWheel(QWidget& view, QPoint angle)
{
    QWheelEvent event(QPointF(150, 100), QPointF(view.mapToGlobal(QPoint(150, 100))), QPoint(),
                      angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

}  // namespace

// A right-drag turns the view and a middle-drag pans it whatever keys are
// held when it starts, and the next plain drag works as well; a press of
// another button does not end a drag. The wheel steps by the sign of its
// vertical turn alone: a sideways turn steps as a turn toward the user.
TEST(GCodePreview, DragsTurnAndPanWhateverKeysAreHeld)
{
    GCodeViewWidget view;
    view.resize(300, 200);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, kGLPaintWaitMs) || !view.isValid())
        SKIP_OR_FAIL_WITHOUT_GL("no GL view");
    view.repaint();
    ZEL::Camera& camera = *view.gcodeScene()->camera;
    const ZEL::Matrix turned = camera.rotation;
    const Vec3 panned = camera.pan;

    struct Case {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
    };
    const Case cases[] = {
        {"right", Qt::RightButton, Qt::NoModifier},
        {"right with Shift", Qt::RightButton, Qt::ShiftModifier},
        {"right with Ctrl", Qt::RightButton, Qt::ControlModifier},
        {"right with Alt", Qt::RightButton, Qt::AltModifier},
        {"middle with Shift", Qt::MiddleButton, Qt::ShiftModifier},
        {"middle with Ctrl", Qt::MiddleButton, Qt::ControlModifier},
        {"middle with Alt", Qt::MiddleButton, Qt::AltModifier},
        {"middle, after the others", Qt::MiddleButton, Qt::NoModifier},
        {"right, after the others", Qt::RightButton, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.rotation = turned;
        camera.pan = panned;
        sendMouse(view, QEvent::MouseButtonPress, 150, 100, c.button, c.button, c.keys);
        sendMouse(view, QEvent::MouseMove, 165, 110, Qt::NoButton, c.button, c.keys);
        if (c.button == Qt::RightButton) {
            EXPECT_FALSE(camera.rotation == turned);
        } else {
            EXPECT_GT((camera.pan - panned).length(), 0.0);
            EXPECT_TRUE(camera.rotation == turned);
        }
        // Another button pressed and let go in the middle of the drag.
        sendMouse(view, QEvent::MouseButtonPress, 165, 110, Qt::BackButton,
                  c.button | Qt::BackButton, c.keys);
        sendMouse(view, QEvent::MouseButtonRelease, 165, 110, Qt::BackButton, c.button, c.keys);
        const ZEL::Matrix halfTurned = camera.rotation;
        const Vec3 halfPanned = camera.pan;
        sendMouse(view, QEvent::MouseMove, 180, 120, Qt::NoButton, c.button, c.keys);
        sendMouse(view, QEvent::MouseButtonRelease, 180, 120, c.button, Qt::NoButton, c.keys);
        if (c.button == Qt::RightButton)
            EXPECT_FALSE(camera.rotation == halfTurned);
        else
            EXPECT_GT((camera.pan - halfPanned).length(), 0.0);
    }

    const double distance = camera.distance();
    sendWheel(view, QPoint(0, -120));
    EXPECT_LT(camera.distance(), distance);
    const double nearer = camera.distance();
    sendWheel(view, QPoint(0, 120));
    EXPECT_GT(camera.distance(), nearer);
    const double farther = camera.distance();
    sendWheel(view, QPoint(120, 0));
    EXPECT_LT(camera.distance(), farther);
}

TEST(GCodePreview, HandingOverAPathLeavesTheCameraWhereItIs)
{
    GCodeScene scene;
    // The eye starts at (100, 100, 100), looking at the bed's middle.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(scene.camera->eye.raw(k), 100.0);
        EXPECT_EQ(scene.camera->center.raw(k), 0.0);
    }
    // A tall tower in a corner, handed over to a view the user zoomed in:
    // the view stays as it was, for this path and the next.
    scene.camera->computeFrame(800, 600);
    scene.camera->zoom(0.5);
    const ZEL::Vec3 eye = scene.camera->eye;
    const ZEL::Vec3 pan = scene.camera->pan;
    const double distance = scene.camera->distance();
    for (const QByteArray& text : {QByteArray("G1 X10 Y10 Z0.2\nG1 X40 Y40 Z250\nG1 X10 Y40 Z250\n"),
                                   QByteArray("G1 X150 Y150 Z0.2\nG1 X190 Y190 Z1\n")}) {
        SCOPED_TRACE(text.constData());
        scene.setPath(parsed(text).release());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(scene.camera->eye.raw(k), eye.raw(k));
            EXPECT_EQ(scene.camera->pan.raw(k), pan.raw(k));
        }
        EXPECT_EQ(scene.camera->distance(), distance);
    }
}

TEST(GCodePreview, ToolPathLinesAreDrawnSmoothed)
{
    OffscreenGL& gl = sharedGL();
    REQUIRE_GL(gl);
    gl.makeCurrent();
    OffscreenGL::ensureGlut();
    Config::instance();
    Config::initSettings();
    const QSize size(200, 200);
    gl.bindTarget(size);
    {
        GCodeScene scene;
        scene.initializeGL();
        scene.resizeGL(size.width(), size.height());
        // A wall standing on the bed's middle: seen from (100, 100, 100)
        // with z up, it is an upright line down the middle of the view.
        scene.setPath(parsed(";TYPE:WALL-OUTER\nG1 X100 Y100 Z0.2\nG1 X100 Y100 Z60\n").release());
        scene.paintGL();
        const QImage picture = gl.grabTarget();
        // Across the line: a core of the wall's red, and on either side a
        // pixel the line covers only in part, its red blended with the
        // background behind it (a line drawn unsmoothed has hard edges).
        for (int y = 40; y <= 90; y += 10) {
            SCOPED_TRACE(y);
            int first = -1, last = -1;
            for (int x = 80; x < 120; ++x) {
                if (picture.pixelColor(x, y) == QColor(255, 0, 0)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            ASSERT_GE(first, 0);
            for (const int x : {first - 1, last + 1}) {
                SCOPED_TRACE(x);
                const QColor edge = picture.pixelColor(x, y);
                const QColor behind = picture.pixelColor(x < first ? first - 6 : last + 6, y);
                EXPECT_GT(edge.red(), behind.red());
                EXPECT_GT(edge.green(), 0);
                EXPECT_LT(edge.green(), behind.green());
            }
        }
    }
    delete Config::instance();
}

class GCodePanelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("preview");
    }
    void TearDown() override { delete Config::instance(); }

    QString dir;
    MessageRecorder messages;
};

TEST_F(GCodePanelFiles, PipesAndDevicesAreRefusedWithTheReason)
{
    REQUIRE_DISPLAY();
    const QString fifo = dir + "/pipe.gcode";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    GCodePanel panel;
    for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(name.toStdString());
        messages.shown.clear();
        EXPECT_FALSE(panel.loadGCodeFile(name, false));
        EXPECT_FALSE(panel.parserThread->isRunning());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(
            messages.lastText().contains(ZEL::ReadProblem::text(ZEL::ReadProblem::NotRegular)));
        EXPECT_EQ(panel.editor->lineCount(), 0);
    }
}

TEST_F(GCodePanelFiles, MoreMovesThanTheBudgetShowAPartialPreviewAndSaySo)
{
    REQUIRE_DISPLAY();
    QByteArray text = ";LAYER_COUNT:4\n";
    for (int layer = 0; layer < 4; ++layer)
        text += ";LAYER:" + QByteArray::number(layer)
                + "\n;TYPE:WALL-OUTER\nG1 X1 Y1\nG1 X2 Y2\n"
                  "G1 X3 Y3\n";
    writeTestFile(dir + "/big.gcode", text);
    GCodePanel panel;
    panel.parserThread->pointBudget = 7;
    ASSERT_TRUE(panel.loadGCodeFile(dir + "/big.gcode", false));
    ASSERT_TRUE(panel.parserThread->wait(10000));
    QCoreApplication::processEvents();
    ASSERT_NE(panel.scene->currentPath(), nullptr);
    EXPECT_EQ(panel.scene->currentPath()->size(), 7);
    EXPECT_EQ(panel.scene->highestLayer, 2);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().contains("7 moves")) << messages.lastText().toStdString();
    // The text view still holds the whole file.
    EXPECT_EQ(panel.editor->lineCount(), text.count('\n'));

    // A file within the budget says nothing.
    messages.shown.clear();
    panel.parserThread->pointBudget = 1000;
    ASSERT_TRUE(panel.loadGCodeFile(dir + "/big.gcode", false));
    ASSERT_TRUE(panel.parserThread->wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.scene->currentPath()->size(), 12);
    EXPECT_TRUE(messages.shown.isEmpty());
}
