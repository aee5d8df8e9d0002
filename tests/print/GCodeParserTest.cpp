// The G-code parser: colours and types, layers, modal coordinates, the
// command words that are moves, hostile files, and the parser thread.

#include "app/print/Config.h"
#include "app/print/GCodeParser.h"
#include "app/print/GCodeParserThread.h"
#include "app/print/Setting.h"
#include "app/print/GCodePath.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <memory>

#include <sys/stat.h>

using namespace ZEL;

namespace {

// Parses text on a 160 x 160 bed; layerCounts and layers collect the
// numbers the parser reports.
struct Parsed {
    std::unique_ptr<GCodePath> path = std::make_unique<GCodePath>(160.0, 160.0);
    std::vector<int> layerCounts;
    std::vector<int> layers;
};

Parsed parse(const std::string& text)
{
    Parsed r;
    GCodeParser parser(*r.path);
    parser.onLayerCount = [&](int n) { r.layerCounts.push_back(n); };
    parser.onLayer = [&](int n) { r.layers.push_back(n); };
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        if (nl > start)
            parser.parseLine(text.data() + start, text.data() + nl);
        start = nl + 1;
    }
    parser.finish();
    return r;
}

// Scene position of point i relative to the bed corner (G-code coordinates).
Vec3 gcodePos(const GCodePath& path, int i)
{
    const Vec3& p = path.at(i).position;
    return Vec3(p.raw(0) + 80.0, p.raw(1) + 80.0, p.raw(2));
}

const Vec<4, double> red{1.0, 0.0, 0.0, 1.0};
const Vec<4, double> white{1.0, 1.0, 1.0, 1.0};
const Vec<4, double> blue{0.0, 0.0, 1.0, 0.5};

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

}  // namespace

TEST(GCodeParser, TypesColourUntilTheNextTypeAcrossLayers)
{
    const Parsed r = parse(
        "G1 X1 Y1 E1\n"
        "G0 X2 Y2\n"
        ";TYPE:WALL-OUTER\n"
        "G1 X3 Y3 E2\n"
        ";LAYER:1\n"
        "G1 X4 Y4 E3\n"
        ";TYPE:FILL\n"
        "G1 X5 Y5 E4\n"
        ";TYPE:SKIN\n"  // not a type of the preview: the fill colour stays
        "G1 X6 Y6 E5\n");
    const GCodePath& p = *r.path;
    ASSERT_EQ(p.size(), 6);
    EXPECT_EQ(p.at(0).colour(), white);
    EXPECT_EQ(p.at(0).type, GCodePoint3D::Travel);
    EXPECT_EQ(p.at(1).colour(), blue);
    EXPECT_EQ(p.at(2).colour(), red);
    EXPECT_EQ(p.at(2).type, GCodePoint3D::OuterWall);
    EXPECT_EQ(p.at(3).colour(), red);
    EXPECT_EQ(p.at(3).layer, 1);
    EXPECT_EQ(p.at(4).type, GCodePoint3D::Fill);
    EXPECT_EQ(p.at(5).type, GCodePoint3D::Fill);
}

TEST(GCodeParser, LayerRangeAndStatedCount)
{
    const Parsed r = parse(";Layer count: 12\n;LAYER:-2\n;LAYER:-1\n;LAYER:0\n;LAYER:5\n"
                           ";LAYER:x\n;LAYER_COUNT:7\n;LAYER:1e400\n");
    EXPECT_EQ(r.path->minLayer, -2);
    EXPECT_EQ(r.path->maxLayer, 5);
    EXPECT_EQ(r.layers, std::vector<int>({-2, -1, 0, 5}));
    EXPECT_EQ(r.layerCounts, std::vector<int>({12, 7}));

    const Parsed none = parse("G1 X1 Y1\n");
    EXPECT_EQ(none.path->minLayer, 0);
    EXPECT_EQ(none.path->maxLayer, 0);
}

TEST(GCodeParser, MovesAndModalCoordinates)
{
    struct Case {
        const char* text;
        int points;
        Vec3 last;  // G-code coordinates of the last point
    };
    const Case cases[] = {
        {"G0 Z0.3\n", 0, {}},
        {"G0 Z0.3\nG1 X10 Y20 E1\n", 1, {10, 20, 0.3}},
        {"G1 X10 Y20\nG1 X15 E5\n", 2, {15, 20, 0}},        // Y kept
        {"G1 X10 Y20\nG1 Y25\n", 2, {10, 25, 0}},           // X kept
        {"G1 X10 Y\n", 0, {}},                               // last X/Y did not convert
        {"G1 F1500 E-1\n", 0, {}},                           // retraction
        {"G10\nG11\nG1X5 Y5\nG2 X1 Y1\nG28 X0 Y0\n", 0, {}},  // not moves
        {"G00 X1 Y2\nG01 X3 Y4 E1\n", 2, {3, 4, 0}},
        {"G1 X1 Y2 ;Z9 X7\n", 1, {1, 2, 0}},                // comment ignored
        {"G1 X1 Y2\r\n", 1, {1, 2, 0}},
        {"G1 Z+0.5 X-20 Y-20\n", 1, {-20, -20, 0.5}},
        {"G1 X1e400 Y2\n", 1, {0, 2, 0}},                   // out of range: X unchanged
        {"G1 Xnan Yinf\n", 0, {}},
        {"G1  X1  Y2\n", 1, {1, 2, 0}},                      // empty parts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed r = parse(c.text);
        ASSERT_EQ(r.path->size(), c.points);
        if (c.points > 0) {
            EXPECT_EQ(gcodePos(*r.path, c.points - 1), c.last);
        }
    }
}

TEST(GCodeParser, RelativeMovesAndNewCoordinatesGoWhereTheHeadGoes)
{
    struct Case {
        const char* text;
        std::vector<Vec3> points;  // G-code coordinates of every point
    };
    const Case cases[] = {
        {"G1 X10 Y20 Z1\nG91\nG1 X5 Y-5\nG1 Z+0.5 E-5 X-20 Y-20\nG90\nG1 X30 Y40\n",
         {{10, 20, 1}, {15, 15, 1}, {-5, -5, 1.5}, {30, 40, 1.5}}},
        // Modal words and a Z-only lift in relative mode.
        {"G1 X10 Y10 Z2\nG91 ;relative\nG1 Z+0.5 E-5\nG0 X1\nG1 Y2\nG90\nG1 X0\n",
         {{10, 10, 2}, {11, 10, 2.5}, {11, 12, 2.5}, {0, 12, 2.5}}},
        // A word that does not convert leaves its axis where it is.
        {"G1 X10 Y10\nG91\nG1 X1 Y\nG1 X2 Y3\nG1 X1e400 Y1\n",
         {{10, 10, 0}, {13, 13, 0}, {13, 14, 0}}},
        // G92 renames the current position; absolute moves are then shifted.
        {"G1 X10 Y10 Z1\nG92 X0 Y0\nG1 X5 Y5\nG92 Z0\nG1 X0 Y0 Z1\nG92 E0\nG1 X1 Y1\n",
         {{10, 10, 1}, {15, 15, 1}, {10, 10, 2}, {11, 11, 2}}},
        // G92 does not depend on the mode, and relative moves ignore it.
        {"G91\nG1 X10 Y10\nG92 X100 Y100\nG1 X1 Y1\nG90\nG1 X100 Y100\n",
         {{10, 10, 0}, {11, 11, 0}, {10, 10, 0}}},
        // Only G90, G91 and G92 themselves switch the mode.
        {"G91.1\nG910\nG9\nG1 X5 Y5\nG1 X5 Y5\n", {{5, 5, 0}, {5, 5, 0}}},
        // A sum that overflows is skipped like a word that does not convert.
        {"G91\nG1 X1e308 Y1\nG1 X1e308 Y1\n", {{1e308, 1, 0}, {1e308, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed r = parse(c.text);
        ASSERT_EQ(r.path->size(), int(c.points.size()));
        for (int i = 0; i < r.path->size(); ++i) {
            SCOPED_TRACE(i);
            const Vec3 p = gcodePos(*r.path, i);
            const Vec3& want = c.points[size_t(i)];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p.raw(k), want.raw(k), 1e-9 * std::max(1.0, std::abs(want.raw(k))));
        }
    }
}

// Whether each point is drawn as an extrusion (its type's colour) or as
// travel: a G1 move that feeds no filament is travel.
TEST(GCodeParser, MovesThatFeedNoFilamentAreTravel)
{
    struct Case {
        const char* text;
        std::vector<bool> extruded;  // per point
    };
    const Case cases[] = {
        // Absolute E (the start): extrusions advance it; the same or a lower
        // value is a retraction or a wipe. No E word keeps the type.
        {";TYPE:WALL-OUTER\nG1 X1 Y1 E1\nG1 X2 Y2 E1\nG1 X3 Y3 E0.5\nG1 X4 Y4 E2\nG1 X5 Y5\n",
         {true, false, false, true, true}},
        // G92 E gives the extruder a new position.
        {"G1 X1 Y1 E10\nG92 E0\nG1 X2 Y2 E1\nG92 E5\nG1 X3 Y3 E4\n", {true, true, false}},
        // M83: E is a distance; M82 makes it a position again.
        {"M83\nG1 X1 Y1 E0.5\nG1 X2 Y2 E-0.5\nG1 X3 Y3 E0.5\nM82\nG1 X4 Y4 E0.5\n",
         {true, false, true, false}},
        // G91 makes E a distance too; G90 ends that unless M83 is in force.
        {"G1 X1 Y1 E5\nG91\nG1 X1 Y1 E1\nG1 X1 E-5\nG90\nG1 X9 Y9 E2\n",
         {true, true, false, true}},
        {"M83 ;relative E\nG90\nG1 X1 Y1 E1\nG1 X2 Y2 E1\n", {true, true}},
        // Travel stays travel, whatever E does; words that do not convert
        // and commands that only look alike change nothing.
        {"G0 X1 Y1 E9\nG1 X2 Y2 Ex\nM830\nM8\nG1 X3 Y3 E10\n", {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed r = parse(c.text);
        ASSERT_EQ(r.path->size(), int(c.extruded.size()));
        for (int i = 0; i < r.path->size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r.path->at(i).extruded, c.extruded[size_t(i)]);
            if (!c.extruded[size_t(i)])
                EXPECT_EQ(r.path->at(i).type, GCodePoint3D::Travel);
        }
    }
}

TEST(GCodeParser, SavedEndCodeOnlyLiftsTheHeadALittle)
{
    Config::instance();
    Config::initSettings();
    // What the print tab saves: start code, the slicer's text, end code.
    const std::string text = Config::startGCode().toStdString() +
                             ";LAYER_COUNT:2\n;LAYER:0\nG0 X70 Y70 Z0.3\n;TYPE:WALL-OUTER\n"
                             "G1 X90 Y70 E1\nG1 X90 Y90 E2\n;LAYER:1\nG0 X90 Y90 Z0.6\n"
                             "G1 X70 Y90 E3\n" +
                             Config::endGCode().toStdString();
    delete Config::instance();
    const Parsed r = parse(text);
    const GCodePath& p = *r.path;
    ASSERT_EQ(p.size(), 6);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(gcodePos(p, i).raw(2), 0.6 + 1e-9);
    }
    // The lift: half a millimetre up and 20 mm back on X and Y from the last
    // extrusion, still in the top layer.
    const Vec3 lift = gcodePos(p, 5);
    EXPECT_NEAR(lift.raw(0), 50.0, 1e-9);
    EXPECT_NEAR(lift.raw(1), 70.0, 1e-9);
    EXPECT_NEAR(lift.raw(2), 1.1, 1e-9);
    EXPECT_EQ(p.at(5).layer, 1);
    EXPECT_EQ(p.maxLayer, 1);
    // It retracts while it moves: travel, not a wall.
    EXPECT_FALSE(p.at(5).extruded);
    EXPECT_EQ(p.at(5).type, GCodePoint3D::Travel);
}

TEST(GCodeParser, BedCornerBecomesTheSceneOrigin)
{
    const Parsed r = parse("G1 X80 Y80 Z1\n");
    ASSERT_EQ(r.path->size(), 1);
    EXPECT_EQ(r.path->at(0).position, Vec3(0, 0, 1));

    Config::instance();
    Config::initSettings();
    Config::getSetting("machine_width")->setFloat(200.0f);
    GCodePath fromSettings;
    fromSettings.addPoint(Vec3(100, 80, 0), 0, GCodePoint3D::Travel);
    EXPECT_EQ(fromSettings.at(0).position, Vec3(0, 0, 0));
    delete Config::instance();
}

TEST(GCodeParser, ManyPointsKeepTheirPlaces)
{
    GCodePath path(0, 0);
    for (int i = 0; i < 10000; ++i)
        path.addPoint(Vec3(i, 0, 0), i, GCodePoint3D::Travel);
    const GCodePoint3D* first = &path.at(0);
    path.addPoint(Vec3(1, 1, 1), 0, GCodePoint3D::Travel);
    EXPECT_EQ(&path.at(0), first);
    EXPECT_EQ(path.at(9999).position, Vec3(9999, 0, 0));
    EXPECT_EQ(path.size(), 10001);
    path.clear();
    EXPECT_TRUE(path.isEmpty());
}

TEST(GCodeParser, HostileFilesEndCleanly)
{
    const QString dir = TestPaths::freshDir("gcode");
    QByteArray random(1 << 20, '\0');
    auto* gen = QRandomGenerator::global();
    for (char& c : random)
        c = char(gen->generate() & 0xff);
    QByteArray longLine = "G1 X1 Y1\n";
    longLine += "G1 X2 Y" + QByteArray(10 * 1024 * 1024, '9') + "\n";  // one 10 MB line
    longLine += "G1 X3 Y3\n";
    QByteArray longLast = "G1 X1 Y1\n;" + QByteArray(200 * 1024, 'x');  // no line end

    struct Case {
        const char* name;
        QByteArray data;
        int minPoints, maxPoints;
    };
    const Case cases[] = {
        {"empty", QByteArray(), 0, 0},
        {"random", random, 0, 100000},
        {"long line", longLine, 2, 2},
        {"long last line", longLast, 1, 1},
        {"huge numbers", "G1 X1e400 Y-1e999\nG1 X1e308 Y1\n;LAYER:99999999999\n", 1, 1},
        {"no line end", "G1 X5 Y6", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir + "/" + c.name + ".gcode";
        writeFile(file, c.data);
        GCodePath path(160, 160);
        GCodeParser parser(path);
        ASSERT_TRUE(parser.parseFile(file));
        EXPECT_GE(path.size(), c.minPoints);
        EXPECT_LE(path.size(), c.maxPoints);
    }
    GCodePath path(160, 160);
    GCodeParser parser(path);
    EXPECT_FALSE(parser.parseFile(dir + "/missing.gcode"));
}

TEST(GCodeParser, OnlyRegularFilesAreRead)
{
    // A pipe without a writer would block a reader for ever, a device would
    // feed it without end.
    const QString dir = TestPaths::freshDir("gcode");
    const QString fifo = dir + "/pipe.gcode";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& name : {fifo, QStringLiteral("/dev/zero"), dir}) {
        SCOPED_TRACE(name.toStdString());
        GCodePath path(160, 160);
        GCodeParser parser(path);
        EXPECT_FALSE(parser.parseFile(name));
        EXPECT_TRUE(path.isEmpty());
    }
}

TEST(GCodeParser, PointBudgetEndsTheParseWithAPartialPath)
{
    const QString file = TestPaths::freshDir("gcode") + "/big.gcode";
    QByteArray text;
    for (int layer = 0; layer < 10; ++layer)
        text += ";LAYER:" + QByteArray::number(layer) + "\nG1 X1 Y1\nG1 X2 Y2\n";
    writeFile(file, text);

    struct Case {
        int budget;
        int points, maxLayer;
        bool partial;
    };
    const Case cases[] = {
        {20, 20, 9, false},  // exactly enough
        {7, 7, 3, true},  // ends at the second move of layer 3
        {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        GCodePath path(160, 160);
        path.setPointBudget(c.budget);
        GCodeParser parser(path);
        ASSERT_TRUE(parser.parseFile(file));
        EXPECT_EQ(path.size(), c.points);
        EXPECT_EQ(path.isPartial(), c.partial);
        EXPECT_EQ(parser.pathFull(), c.partial);
        EXPECT_EQ(path.maxLayer, c.maxLayer);
        if (c.points > 0) {
            EXPECT_EQ(path.at(path.size() - 1).layer, c.maxLayer);
        }
    }

    // The default budget is tied to memory: at least a million points.
    EXPECT_GE(GCodePath::defaultPointBudget(), 1 << 20);
    GCodePath path(0, 0);
    path.setPointBudget(1);
    EXPECT_TRUE(path.addPoint(Vec3(0, 0, 0), 0, GCodePoint3D::Fill));
    EXPECT_FALSE(path.addPoint(Vec3(1, 0, 0), 0, GCodePoint3D::Fill));
    EXPECT_TRUE(path.isPartial());
    path.clear();
    EXPECT_FALSE(path.isPartial());
}

TEST(GCodeParserThread, ReportsLayersAndHandsOverTheResult)
{
    Config::instance();
    Config::initSettings();
    const QString file = TestPaths::freshDir("gcode") + "/a.gcode";
    writeFile(file, ";LAYER_COUNT:3\n;LAYER:0\nG1 X1 Y1\n;LAYER:1\nG1 X2 Y2\n;LAYER:2\n");
    GCodeParserThread thread;
    QSignalSpy count(&thread, &GCodeParserThread::ReadyLoading);
    QSignalSpy layers(&thread, &GCodeParserThread::LoadingProgress);
    thread.startParsing(file);
    ASSERT_TRUE(thread.wait(10000));
    QCoreApplication::processEvents();
    ASSERT_NE(thread.result, nullptr);
    EXPECT_EQ(thread.result->size(), 2);
    EXPECT_EQ(thread.result->maxLayer, 2);
    ASSERT_EQ(count.size(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 3);
    EXPECT_EQ(layers.size(), 3);

    // A stop request before the next run does not carry over.
    std::unique_ptr<GCodePath> taken(thread.result);
    thread.result = nullptr;
    thread.stop();
    thread.startParsing(file);
    ASSERT_TRUE(thread.wait(10000));
    ASSERT_NE(thread.result, nullptr);
    EXPECT_EQ(thread.result->size(), 2);

    // A missing file leaves no result (the old one is kept for deletion).
    GCodeParserThread missing;
    missing.startParsing(file + ".none");
    ASSERT_TRUE(missing.wait(10000));
    EXPECT_EQ(missing.result, nullptr);
    delete Config::instance();
}
