// The G-code preview: the colours handed to OpenGL per move type, the view
// framing a new tool path, and the panel with files it must not read whole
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
#include "support/GLRequired.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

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

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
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

TEST(GCodePreview, ANewToolPathIsFramedWhole)
{
    // Paths far from the bed's middle, tall and flat, in views of several
    // shapes: every corner of the path's box is on screen and in front of
    // the far plane, and the path fills a fair part of the view.
    struct Case {
        const char* name;
        Vec3 low, high;  // G-code coordinates
        int width, height;
        bool fillsTheView;
    };
    const Case cases[] = {
        {"tall tower in a corner", {10, 10, 0.2}, {40, 40, 250}, 800, 600, true},
        {"flat plate across the bed", {0, 0, 0.2}, {200, 200, 1}, 800, 600, true},
        {"tall tower, narrow view", {150, 20, 0.2}, {190, 60, 180}, 300, 900, true},
        {"flat plate, wide view", {0, 50, 0.2}, {200, 150, 0.6}, 1600, 300, true},
        // Seen from no nearer than the trackball can zoom.
        {"a single short line", {100, 100, 0.2}, {100.5, 100, 0.2}, 500, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text;
        for (int i = 0; i < 8; ++i) {
            const Vec3 p((i & 1) ? c.high.raw(0) : c.low.raw(0),
                         (i & 2) ? c.high.raw(1) : c.low.raw(1),
                         (i & 4) ? c.high.raw(2) : c.low.raw(2));
            text += QByteArray("G1 X") + QByteArray::number(p.raw(0)) + " Y"
                    + QByteArray::number(p.raw(1)) + " Z" + QByteArray::number(p.raw(2)) + "\n";
        }
        GCodeScene scene;
        scene.camera->computeFrame(c.width, c.height);  // the view's size, as resizeGL leaves it
        scene.camera->zoom(0.5);  // a view zoomed in on the previous file
        scene.setPath(parsed(text).release());
        scene.camera->computeFrame(c.width, c.height);
        double largest = 0;
        for (int i = 0; i < scene.currentPath()->size(); ++i) {
            const Vec3 ndc = scene.camera->toNormalizedDevice(scene.currentPath()->at(i).position);
            SCOPED_TRACE(i);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GT(ndc.raw(k), -1.0);
                EXPECT_LT(ndc.raw(k), 1.0);
            }
            largest = std::max({largest, std::abs(ndc.raw(0)), std::abs(ndc.raw(1))});
        }
        if (c.fillsTheView) {
            EXPECT_GT(largest, 0.6);
        }
        EXPECT_GT(scene.camera->distance(), 10.0);
        EXPECT_LT(scene.camera->distance(), 1000.0);
    }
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
    writeAll(dir + "/big.gcode", text);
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
