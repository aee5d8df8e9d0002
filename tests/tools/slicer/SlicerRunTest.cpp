// Runs of the built adapter: with the installed engine on a small cube, and
// every failure path with a stand-in engine or missing files.

#include "app/print/Config.h"
#include "app/print/GCodeParser.h"
#include "app/print/GCodePath.h"
#include "app/print/Setting.h"
#include "tests/support/StlBoxes.h"
#include "tests/support/TestPaths.h"
#include "tools/slicer/SettingMapper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <iterator>
#include <vector>

namespace {

struct AdapterRun {
    int exitCode = -1;
    QStringList lines;  // standard error, line by line
};

class SlicerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        // A folder with a blank and a quote, as a user's Documents may have.
        dir = TestPaths::freshDir("slicer") + "/my \"prints\"";
        ASSERT_TRUE(QDir().mkpath(dir));
        input = dir + "/Slicing.stl";
        output = dir + "/Slicing.gcode";
    }
    void TearDown() override { delete Config::instance(); }

    // The print tab's argument list: every "-s name=value" element as two.
    static QStringList legacyArguments(const QStringList& settings, const QString& out,
                                       const QString& in)
    {
        QStringList args = {"-v", "-p"};
        for (const QString& s : settings)
            args << "-s" << s.mid(3);
        args << "-o" << out << in;
        return args;
    }

    static AdapterRun run(const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          const QString& program = QStringLiteral(TARVO_SLICER_EXE))
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        AdapterRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.lines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return r;
    }

    // The same, started by a parent that ignores SIGXFSZ (which the adapter
    // inherits).
    static AdapterRun runIgnoringSigxfsz(const QStringList& args, const QProcessEnvironment& env)
    {
        QProcessEnvironment shell = env;
        shell.insert("TARVO_TEST_ADAPTER", QStringLiteral(TARVO_SLICER_EXE));
        return run(QStringList{"-c", "trap '' XFSZ; exec \"$TARVO_TEST_ADAPTER\" \"$@\"", "sh"}
                       + args,
                   shell, "/bin/sh");
    }

    // An executable shell script standing in for the engine, in a fresh
    // folder of its own.
    static QString engineScript(const QString& name, const QByteArray& body)
    {
        const QString path = TestPaths::freshDir("engines") + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The body of a stand-in engine that writes a one-layer G-code to the
    // file after its "-o".
    static QByteArray oneLayerEngine()
    {
        return "out=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
               "printf ';LAYER_COUNT:1\\n;LAYER:0\\nG1 X1 Y1 E1\\n' > \"$out\"";
    }

    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Files of the folder other than the input.
    QStringList leftovers() const
    {
        QStringList names = QDir(dir).entryList(QDir::Files);
        names.removeAll("Slicing.stl");
        return names;
    }

    QString dir, input, output;
};

int layerCountOf(const QString& gcode)
{
    const auto m = QRegularExpression(";LAYER_COUNT:(\\d+)").match(gcode);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int countOf(const QString& text, const QString& what)
{
    return text.count(what);
}

}  // namespace

TEST_F(SlicerRun, SlicesACubeWithTheLegacyCommandLine)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const AdapterRun r = run(legacyArguments(Config::slicerArguments(), output, input));
    ASSERT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    const QString gcode = read(output);
    EXPECT_TRUE(gcode.contains(";LAYER:0\n"));
    EXPECT_TRUE(gcode.contains(";TYPE:WALL-OUTER"));
    EXPECT_TRUE(gcode.contains(";TYPE:FILL"));
    EXPECT_EQ(leftovers(), QStringList({"Slicing.gcode"}));

    // 20 mm at 0.3 mm first and 0.2 mm after: 100 layers.
    const int layers = layerCountOf(gcode);
    EXPECT_EQ(layers, 100);
    ASSERT_FALSE(r.lines.isEmpty());
    EXPECT_EQ(r.lines.first(), QString("Layer count: %1").arg(layers));

    // The legacy lines in their order: inset, skin, export, then the totals.
    int phase = 0;
    const QStringList order = {"Progress:inset:", "Progress:skin:", "Progress:export:",
                               "Print time: ", "Filament: "};
    for (const QString& line : r.lines.mid(1)) {
        int at = -1;
        for (int i = 0; i < order.size(); ++i)
            if (line.startsWith(order[i]))
                at = i;
        ASSERT_GE(at, 0) << "unexpected line " << line.toStdString();
        EXPECT_GE(at, phase) << line.toStdString();
        phase = at;
    }
    EXPECT_EQ(phase, 4);
    EXPECT_TRUE(r.lines.contains(QString("Progress:export:%1:%1").arg(layers)));
    // A 20 mm cube takes metres, not millimetres or kilometres, of filament.
    const QString filament = r.lines.filter("Filament: ").value(0).mid(10);
    EXPECT_GT(filament.toInt(), 500);
    EXPECT_LT(filament.toInt(), 20000);

    // The preview's parser reads the engine's file with its layer count.
    ZEL::GCodePath path(160, 160);
    ZEL::GCodeParser parser(path);
    int stated = -1;
    parser.onLayerCount = [&](int n) { stated = n; };
    ASSERT_TRUE(parser.parseFile(output));
    EXPECT_EQ(stated, layers);
    EXPECT_EQ(path.minLayer, 0);
    EXPECT_EQ(path.maxLayer, layers - 1);
    EXPECT_GT(path.size(), 1000);
}

TEST_F(SlicerRun, SettingsChangeTheGCodeAsExpected)
{
    ASSERT_TRUE(TestStl::writeBox(input.toStdString(), -5, -5, 0, 5, 5, 6));
    auto slice = [&]() {
        const AdapterRun r = run(legacyArguments(Config::slicerArguments(), output, input));
        EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        return read(output);
    };
    const QString base = slice();
    const int baseLayers = layerCountOf(base);
    EXPECT_EQ(baseLayers, 30);  // 0.3 + 29 x 0.2 = 6 mm

    Config::getSetting("layer_height")->setFloat(0.3f);
    EXPECT_EQ(layerCountOf(slice()), 20);
    Config::getSetting("layer_height")->setFloat(0.2f);

    // A third wall line: more inner-wall moves.
    Config::getSetting("wall_thickness")->setFloat(1.2f);
    const QString threeWalls = slice();
    EXPECT_GT(threeWalls.size(), base.size());
    Config::getSetting("wall_thickness")->setFloat(0.8f);

    // Full fill makes every layer skin; no fill has no fill moves at all.
    Config::getSetting("fill_density")->setInt(0);
    EXPECT_EQ(countOf(slice(), ";TYPE:FILL"), 0);
    Config::getSetting("fill_density")->setInt(100);
    const QString full = slice();
    EXPECT_EQ(countOf(full, ";TYPE:FILL"), 0);
    EXPECT_GE(countOf(full, ";TYPE:SKIN"), baseLayers);
    Config::getSetting("fill_density")->setInt(20);

    // A raft adds layers below layer 0.
    Config::getSetting("platform_adhesion")->setIndex(2);
    const QString raft = slice();
    const QRegularExpression belowZero(";LAYER:-\\d+\n");
    EXPECT_TRUE(raft.contains(belowZero));
    EXPECT_FALSE(base.contains(belowZero));
}

TEST_F(SlicerRun, FailuresSayWhyAndLeaveNoOutput)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString scripts = TestPaths::freshDir("engines");
    auto script = [&](const QString& name, const QString& body) {
        const QString path = scripts + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString crashing = script("crash", "echo 'Error: mesh is broken' >&2\nexit 3");
    const QString silent = script("silent", "exit 0");
    const QString killed = script("killed", "kill -9 $$");
    const QString text = dir + "/model.obj";
    QFile(input).copy(text);

    struct Case {
        const char* what;
        QString engine;
        QString definitions;
        QStringList extra;
        QString in;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"missing engine", "/nonexistent/CuraEngine", "", {}, input, 1, "engine not found"},
        {"missing definitions", "", "/nonexistent", {}, input, 1, "definition missing"},
        {"unreadable input", "", "", {}, dir + "/none.stl", 1, "cannot read input"},
        {"not an stl", "", "", {}, text, 1, "only STL"},
        {"unknown setting", "", "", {"-s", "frobnicate=1"}, input, 1, "frobnicate"},
        {"engine fails", crashing, "", {}, input, 3, "mesh is broken"},
        {"engine writes nothing", silent, "", {}, input, 1, "wrote no G-code"},
        {"engine dies", killed, "", {}, input, 137, "signal 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!c.engine.isEmpty())
            env.insert("TARVO_SLICER_ENGINE", c.engine);
        if (!c.definitions.isEmpty())
            env.insert("TARVO_SLICER_DEFINITIONS", c.definitions);
        QStringList args = {"-v", "-p"};
        args << c.extra << "-s" << "layerThickness=200" << "-o" << output << c.in;
        const AdapterRun r = run(args, env);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_EQ(r.lines.size(), 1) << r.lines.join('\n').toStdString();
        EXPECT_TRUE(r.lines.first().startsWith("CuraEngine: "));
        EXPECT_TRUE(r.lines.first().contains(c.message)) << r.lines.first().toStdString();
        QStringList left = leftovers();
        left.removeAll("model.obj");
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

namespace {

// The extent of the printing moves of a G-code file (x, y and the lowest z).
struct MoveExtent {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9, minZ = 1e9;
};

MoveExtent extentOf(const QString& gcode)
{
    MoveExtent e;
    double z = 0;
    for (const QString& line : gcode.split('\n')) {
        if (!line.startsWith("G1 ") && !line.startsWith("G0 "))
            continue;
        double x = 0, y = 0;
        bool hasX = false, hasY = false, extrudes = false;
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
            if (word.startsWith('X'))
                x = word.mid(1).toDouble(&hasX);
            else if (word.startsWith('Y'))
                y = word.mid(1).toDouble(&hasY);
            else if (word.startsWith('Z'))
                z = word.mid(1).toDouble();
            else if (word.startsWith('E'))
                extrudes = true;
        }
        if (!extrudes || !hasX || !hasY)
            continue;
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
        e.minZ = std::min(e.minZ, z);
    }
    return e;
}

}  // namespace

TEST_F(SlicerRun, ModelsAreCentredOnTheBedWhereverTheFilePlacesThem)
{
    // The same 20 mm cube: centred, lying below the bed, floating beside it.
    struct Case {
        const char* what;
        float x0, y0, z0;
    };
    const Case cases[] = {
        {"centred on the bed", -10, -10, 0},
        {"below the bed", 100, 100, -30},
        {"floating off the bed", -400, 250, 75},
    };
    const QStringList args = legacyArguments(Config::slicerArguments(), output, input);
    QString reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TestStl::writeBox(input.toStdString(), c.x0, c.y0, c.z0, c.x0 + 20, c.y0 + 20,
                                      c.z0 + 20));
        const AdapterRun r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
        const QString gcode = read(output);
        EXPECT_EQ(layerCountOf(gcode), 100);
        // The bed is 160 mm: the cube's walls lie around (80, 80) and the
        // first layer is on the bed.
        const MoveExtent e = extentOf(gcode);
        EXPECT_NEAR((e.minX + e.maxX) / 2, 80.0, 0.5);
        EXPECT_NEAR((e.minY + e.maxY) / 2, 80.0, 0.5);
        EXPECT_LT(e.minZ, 0.5);
        if (reference.isEmpty())
            reference = gcode;
        else
            EXPECT_EQ(gcode, reference);
    }
}

TEST_F(SlicerRun, RunsThatGiveNoLayerFailWithTheReason)
{
    struct Case {
        const char* what;
        float z0, z1;
        QStringList extra;
        const char* message;
    };
    const Case cases[] = {
        {"flat model", 5, 5, {}, "flat"},
        {"everything cut off", 0, 20, {"-s", "objectSink=25000"}, "cutting off 25 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TestStl::writeBox(input.toStdString(), -10, -10, c.z0, 10, 10, c.z1));
        QStringList args = {"-v", "-p"};
        args << c.extra << "-o" << output << input;
        const AdapterRun r = run(args);
        EXPECT_NE(r.exitCode, 0);
        ASSERT_FALSE(r.lines.isEmpty());
        EXPECT_EQ(r.lines.filter(QRegularExpression("^CuraEngine: ")).size(), 1);
        EXPECT_TRUE(r.lines.last().startsWith("CuraEngine: "));
        EXPECT_TRUE(r.lines.last().contains(c.message)) << r.lines.last().toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

// Inputs and values no printer can do are refused before any engine runs.
TEST_F(SlicerRun, ImpossibleValuesAreRefusedBeforeTheEngineRuns)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString scripts = TestPaths::freshDir("engines");
    const QString ranMarker = scripts + "/ran";
    const QString engine = scripts + "/recording";
    {
        QFile f(engine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + ranMarker.toUtf8() + "'\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A binary STL whose header states four billion triangles.
    const QString overstated = dir + "/overstated.stl";
    ASSERT_TRUE(TestStl::writeCube20(overstated.toStdString()));
    {
        QFile f(overstated);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(80);
        const unsigned char count[4] = {0x00, 0x28, 0x6b, 0xee};  // 4e9, little-endian
        f.write(reinterpret_cast<const char*>(count), 4);
    }
    const QString blockingFile = dir + "/not a folder";
    QFile(input).copy(blockingFile);
    // A cube 20 km wide, and one 20 mm cube on a 10 mm printer.
    const QString huge = dir + "/huge.stl";
    ASSERT_TRUE(TestStl::writeBox(huge.toStdString(), -1e7f, -1e7f, 0, 1e7f, 1e7f, 20));
    // A slab 15 m wide, and a tower 1.9 m high.
    const QString slab = dir + "/slab.stl";
    ASSERT_TRUE(TestStl::writeBox(slab.toStdString(), -7500, -7500, 0, 7500, 7500, 2));
    const QString tower = dir + "/tower.stl";
    ASSERT_TRUE(TestStl::writeBox(tower.toStdString(), -10, -10, 0, 10, 10, 1900));

    struct Case {
        const char* what;
        QStringList settings;
        QString in;
        QString out;
        const char* message;
    };
    const Case cases[] = {
        {"huge layer height", {"layerThickness=1e23"}, input, output, "layerThickness"},
        {"zero layer height", {"layerThickness=0"}, input, output, "layerThickness"},
        {"negative layer height", {"layerThickness=-200"}, input, output, "layerThickness"},
        {"negative first layer", {"initialLayerThickness=-1"}, input, output,
         "initialLayerThickness"},
        {"2^31 insets", {"insetCount=2147483648"}, input, output, "insetCount"},
        {"no bed", {"posx=0"}, input, output, "posx"},
        {"negative print speed", {"printSpeed=-50"}, input, output, "printSpeed"},
        {"zero print speed", {"printSpeed=0"}, input, output, "printSpeed"},
        {"print speed of 2 m/s", {"printSpeed=2000"}, input, output, "printSpeed"},
        // Speeds too slow to move, layers and lines far below any nozzle
        // and a bed far beyond any printer: the engine wrote F0 moves or
        // ran without end on them.
        {"print speed of 1e-300 mm/s", {"printSpeed=1e-300"}, input, output, "printSpeed"},
        {"travel speed of 1e-300 mm/s", {"moveSpeed=1e-300"}, input, output, "moveSpeed"},
        {"infill and layers a micrometre apart",
         {"sparseInfillLineDistance=1", "layerThickness=1", "initialLayerThickness=1"}, input,
         output, "sparseInfillLineDistance"},
        {"layers a micrometre thin", {"layerThickness=1", "initialLayerThickness=1"}, input, output,
         "layerThickness"},
        {"a bed 20 m wide", {"posx=1e7", "posy=1e7"}, slab, output, "posx"},
        {"a bed a micrometre past 2 m", {"posx=1000001"}, input, output,
         "setting \"posx\" is 1000001, outside what a printer can do (1 to 1000000 micrometres)"},
        // Hundreds of thousands of layers, which the engine took minutes on.
        {"a 1.9 m tower at layers of 10 micrometres", {"layerThickness=10"}, tower, output,
         "189971 layers, more than the 40000 of the tallest printer (2000 mm) at 0.05 mm; set a "
         "larger \"layerThickness\""},
        {"zero travel speed", {"moveSpeed=0"}, input, output, "moveSpeed"},
        {"negative infill speed", {"infillSpeed=-1"}, input, output, "infillSpeed"},
        {"zero first layer speed", {"initialLayerSpeed=0"}, input, output, "initialLayerSpeed"},
        {"zero retraction speed", {"retractionSpeed=0"}, input, output, "retractionSpeed"},
        {"negative minimal feed rate", {"minimalFeedrate=-5"}, input, output, "minimalFeedrate"},
        {"flow of 1e300 %", {"filamentFlow=1e300"}, input, output, "filamentFlow"},
        {"no flow", {"filamentFlow=0"}, input, output, "filamentFlow"},
        {"fan at 200 %", {"fanSpeedMax=200"}, input, output, "fanSpeedMax"},
        {"lines 20 mm wide", {"extrusionWidth=20000"}, input, output, "extrusionWidth"},
        {"10000 skirt lines", {"skirtLineCount=10000"}, input, output, "skirtLineCount"},
        {"skirt a kilometre out", {"skirtDistance=1e9"}, input, output, "skirtDistance"},
        // The bed's size bounds distances on it, whichever comes first.
        {"skirt beyond a 100 mm bed", {"skirtDistance=150000", "posx=50000", "posy=50000"}, input,
         output, "skirtDistance"},
        {"support 1 m from the model", {"supportXYDistance=1e6"}, input, output,
         "supportXYDistance"},
        {"retraction of a metre", {"retractionAmount=1e6"}, input, output, "retractionAmount"},
        {"support at 120 degrees", {"supportAngle=120"}, input, output, "supportAngle"},
        {"a cube 20 km wide", {}, huge, output, "larger than the printer's bed (205 x 205 mm)"},
        {"a cube wider than a 10 mm bed", {"posx=5000", "posy=5000"}, input, output,
         "larger than the printer's bed (10 x 10 mm)"},
        {"a cube higher than the printer", {"machineHeight=15000"}, input, output,
         "20 mm high, higher than the printer can build (15 mm)"},
        {"overstated triangle count", {}, overstated, output, "states 4000000000 triangles"},
        {"output folder missing", {}, input, dir + "/missing/Slicing.gcode", "No such file"},
        {"output folder is a file", {}, input, blockingFile + "/Slicing.gcode", "Not a directory"},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList args = {"-v", "-p"};
        for (const QString& s : c.settings)
            args << "-s" << s;
        args << "-o" << c.out << c.in;
        const AdapterRun r = run(args, env);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(r.lines.size(), 1) << r.lines.join('\n').toStdString();
        EXPECT_TRUE(r.lines.first().startsWith("CuraEngine: "));
        EXPECT_TRUE(r.lines.first().contains(c.message)) << r.lines.first().toStdString();
        EXPECT_FALSE(QFile::exists(ranMarker));
        QStringList left = leftovers();
        left.removeAll("overstated.stl");
        left.removeAll("not a folder");
        left.removeAll("huge.stl");
        left.removeAll("slab.stl");
        left.removeAll("tower.stl");
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

// The program gives the printer's height in the environment, since its
// command line has no setting for it; a height on the command line wins.
TEST_F(SlicerRun, ThePrinterHeightFromTheEnvironmentBoundsTheModel)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString engine = engineScript("layer", oneLayerEngine());
    struct Case {
        const char* what;
        const char* environment;  // nullptr: unset
        QStringList settings;
        const char* refusal;      // nullptr: sliced
    };
    const Case cases[] = {
        {"no height given", nullptr, {}, nullptr},
        {"empty height", "", {}, nullptr},
        {"a printer 15 mm high", "15000", {}, "higher than the printer can build (15 mm)"},
        {"a printer 150 mm high", "150000", {}, nullptr},
        {"the command line's height wins", "15000", {"machineHeight=150000"}, nullptr},
        {"a height that is no number", "tall", {}, "TARVO_SLICER_MACHINE_HEIGHT is \"tall\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(output);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_SLICER_ENGINE", engine);
        env.remove("TARVO_SLICER_MACHINE_HEIGHT");
        if (c.environment)
            env.insert("TARVO_SLICER_MACHINE_HEIGHT", c.environment);
        QStringList args = {"-v", "-p"};
        for (const QString& setting : c.settings)
            args << "-s" << setting;
        args << "-o" << output << input;
        const AdapterRun r = run(args, env);
        if (c.refusal) {
            EXPECT_EQ(r.exitCode, 1);
            ASSERT_EQ(r.lines.size(), 1) << r.lines.join('\n').toStdString();
            EXPECT_TRUE(r.lines.first().startsWith("CuraEngine: "));
            EXPECT_TRUE(r.lines.first().contains(c.refusal)) << r.lines.first().toStdString();
            EXPECT_FALSE(QFile::exists(output));
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
            EXPECT_TRUE(QFile::exists(output));
        }
    }
}

TEST_F(SlicerRun, StartAndEndCodeReachTheEngineUnchanged)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString scripts = TestPaths::freshDir("engines");
    const QString engine = scripts + "/recording";
    {
        // Records its arguments one per file line (NUL-separated, as the
        // codes hold line ends) and writes a one-layer G-code.
        QFile f(engine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "out=\nprev=\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; "
                "[ \"$prev\" = -o ] && out=$a; prev=$a; done > '"
                + scripts.toUtf8()
                + "/args'\n"
                  "printf ';LAYER_COUNT:1\\n;LAYER:0\\nG1 X1 Y1 E1\\n' > \"$out\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString start = "G28 ; home, then \"prime\"\nG1 Z5 F300 ; a=b\n";
    const QString end = "M104 S0\nM84";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", engine);
    const AdapterRun r = run({"-v", "-p", "-s", "startCode=" + start, "-s", "endCode=" + end, "-o",
                              output, input},
                             env);
    ASSERT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    QFile recorded(scripts + "/args");
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QStringList args;
    for (const QByteArray& arg : recorded.readAll().split('\0'))
        args << QString::fromUtf8(arg);
    EXPECT_EQ(args.filter(QRegularExpression("^machine_start_gcode=")),
              QStringList({"machine_start_gcode=" + start}));
    EXPECT_EQ(args.filter(QRegularExpression("^machine_end_gcode=")),
              QStringList({"machine_end_gcode=" + end}));
    // Each as the value of its own "-s", before the extruder's settings.
    const int at = args.indexOf("machine_start_gcode=" + start);
    ASSERT_GT(at, 0);
    EXPECT_EQ(args.at(at - 1), "-s");
    EXPECT_LT(at, args.indexOf("-e0"));
}

// An engine still running at its time bound is stopped by it, and the run is
// reported as stopped there.
TEST_F(SlicerRun, AnEngineStoppedByItsTimeBoundIsReportedAsSuch)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString engine = TestPaths::freshDir("engines") + "/endless";
    {
        QFile f(engine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho 'Starting slice...' >&2\nexec sleep 600\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", engine);
    env.insert("TARVO_SLICER_TIME_LIMIT_S", "1");
    const AdapterRun r = run({"-v", "-p", "-o", output, input}, env);
    EXPECT_EQ(r.exitCode, 128 + 9);
    const QStringList said = r.lines.filter(QRegularExpression("^CuraEngine: "));
    ASSERT_EQ(said.size(), 1) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(said.first().contains("time bound of 1 s")) << said.first().toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// The G-code an engine writes is bounded: one that writes past the bound is
// stopped at the write that would pass it, whether the system's stop ends
// it (also where the adapter's parent ignores that signal) or it goes on
// and ends as if all went well, and nothing is left; a G-code that ends
// right at the bound is taken.
TEST_F(SlicerRun, AnEngineWritingPastItsOutputBoundIsStoppedThere)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString scripts = TestPaths::freshDir("engines");
    // Each stand-in starts a one-layer G-code in its output, then runs
    // `rest`, with "$out" the output and $fill the bytes to the bound.
    const int bound = 1 << 20;
    const QByteArray header = ";LAYER_COUNT:1\n;LAYER:0\n";
    auto engine = [&](const QString& name, const QString& rest) {
        const QString path = scripts + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; "
                "prev=$a; done\nprintf '" + QByteArray(header).replace("\n", "\\n")
                + "' > \"$out\"\nfill=" + QByteArray::number(bound - header.size()) + "\n"
                + rest.toUtf8() + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    struct Case {
        const char* what;
        QString engine;
        bool parentIgnoresSignal;
        int exitCode;
    };
    const Case cases[] = {
        // The writer is ended by SIGXFSZ, as the engine would be.
        {"stopped by the system",
         engine("stopped", "exec head -c $((3 * fill)) /dev/zero >> \"$out\""), false,
         128 + SIGXFSZ},
        {"stopped by the system, the adapter's parent ignoring the signal",
         engine("looping", "while printf '%1024s' x; do :; done >> \"$out\"\nexit 0"), true,
         128 + SIGXFSZ},
        // The refused write fails (EFBIG) and the engine says all went well.
        {"ignoring the refused write",
         engine("ignoring", "trap '' XFSZ\nhead -c $((3 * fill)) /dev/zero >> \"$out\"\nexit 0"),
         false, 1},
        {"a byte past the bound",
         engine("byte", "trap '' XFSZ\nhead -c $((fill + 1)) /dev/zero >> \"$out\"\nexit 0"), false,
         1},
        {"right at the bound", engine("atBound", "head -c $fill /dev/zero >> \"$out\""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(output);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_SLICER_ENGINE", c.engine);
        env.insert("TARVO_SLICER_OUTPUT_MB", "1");
        const QStringList args = {"-v", "-p", "-o", output, input};
        const AdapterRun r = c.parentIgnoresSignal ? runIgnoringSigxfsz(args, env) : run(args, env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.lines.join('\n').toStdString();
        const QStringList said = r.lines.filter(QRegularExpression("^CuraEngine: "));
        if (c.exitCode == 0) {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
            EXPECT_EQ(QFileInfo(output).size(), bound);
            EXPECT_EQ(leftovers(), QStringList({"Slicing.gcode"}));
        } else {
            ASSERT_EQ(said.size(), 1) << r.lines.join('\n').toStdString();
            EXPECT_EQ(said.first(), "CuraEngine: slicer engine stopped: its G-code passed its "
                                    "bound of 1 MiB (TARVO_SLICER_OUTPUT_MB sets it)");
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        }
    }
}

// The print tab's settings at the edges of what a real printer does stay
// within the adapter's bounds, and the finest of them slice.
TEST_F(SlicerRun, ThePrintTabsSettingsAtTheirEdgesPassTheBounds)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] = {
        {"defaults", {}},
        {"finest", {{"layer_height", 0.01f}, {"bottom_thickness", 0.01f}, {"nozzle_size", 0.1f},
                    {"wall_thickness", 0.1f}, {"fill_density", 100}, {"support", 1},
                    {"support_fill_rate", 100}}},
        {"sparsest", {{"fill_density", 1}, {"support", 2}, {"support_fill_rate", 1}}},
        {"slowest", {{"print_speed", 1}, {"travel_speed", 1}, {"bottom_layer_speed", 1},
                     {"retraction_speed", 1}, {"infill_speed", 1}, {"inset0_speed", 1},
                     {"insetx_speed", 1}, {"cool_min_feedrate", 0}}},
        {"fastest", {{"print_speed", 1000}, {"travel_speed", 1000}, {"infill_speed", 1000},
                     {"retraction_speed", 1000}}},
        {"raft", {{"platform_adhesion", 2}}},
        {"brim", {{"platform_adhesion", 1}, {"brim_line_count", 100}}},
        {"largest bed", {{"machine_width", 2000}, {"machine_depth", 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete Config::instance();
        Config::instance();
        Config::initSettings();
        for (const auto& [key, value] : c.settings) {
            Setting* setting = Config::getSetting(QString::fromLatin1(key));
            ASSERT_TRUE(setting) << key;
            if (setting->type == Setting::StringList)
                setting->setIndex(int(value));
            else if (setting->type == Setting::Int)
                setting->setInt(int(value));
            else
                setting->setFloat(value);
        }
        ZEL::Slicer::SettingList legacy;
        for (const QString& argument : Config::slicerArguments()) {
            const QString pair = argument.mid(3);  // after "-s "
            const int eq = pair.indexOf('=');
            legacy.emplace_back(pair.left(eq).toStdString(), pair.mid(eq + 1).toStdString());
        }
        ZEL::Slicer::EngineSettings mapped;
        std::string error;
        EXPECT_TRUE(ZEL::Slicer::mapSettings(legacy, mapped, error)) << error;
        if (std::string(c.what) == "finest") {
            ASSERT_TRUE(TestStl::writeBox(input.toStdString(), -2, -2, 0, 2, 2, 1));
            const AdapterRun r = run(legacyArguments(Config::slicerArguments(), output, input));
            EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
            EXPECT_EQ(layerCountOf(read(output)), 100);
        }
    }
}

// An engine that grows past its memory bound is stopped by it, and the run
// is reported as out of memory.
TEST_F(SlicerRun, AnEngineStoppedByItsMemoryBoundIsReportedAsOutOfMemory)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", QStringLiteral(TARVO_MEMORY_HOG_EXE));
    env.insert("TARVO_SLICER_MEMORY_MB", "256");
    const AdapterRun r = run({"-v", "-p", "-o", output, input}, env);
    EXPECT_NE(r.exitCode, 0);
    const QStringList said = r.lines.filter(QRegularExpression("^CuraEngine: "));
    ASSERT_EQ(said.size(), 1) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(said.first().contains("out of memory")) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains("256 MiB")) << said.first().toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// The bound is on the memory the engine holds, not on the address space it
// reserves: an engine that reserves 8 GiB and touches 16 MiB runs to its end
// under a 256 MiB bound (this stand-in then writes no G-code, which is what
// the run reports).
TEST_F(SlicerRun, AnEngineReservingMoreThanItsBoundButHoldingLittleRuns)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", QStringLiteral(TARVO_MEMORY_HOG_EXE));
    env.insert("TARVO_SLICER_MEMORY_MB", "256");
    env.insert("TARVO_TEST_HOG_RESERVE", "1");
    const AdapterRun r = run({"-v", "-p", "-o", output, input}, env);
    const QStringList said = r.lines.filter(QRegularExpression("^CuraEngine: "));
    ASSERT_EQ(said.size(), 1) << r.lines.join('\n').toStdString();
    EXPECT_TRUE(said.first().contains("wrote no G-code")) << said.first().toStdString();
}

// Each number the adapter takes from the environment is a plain whole
// number within its range, or the adapter says which variable holds what
// and what it takes, and stops before any engine runs; unset or empty, the
// default holds.
TEST_F(SlicerRun, NumbersFromTheEnvironmentOutsideTheirRangeStopTheAdapter)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString ranMarker = TestPaths::freshDir("ran") + "/ran";
    const QString engine
        = engineScript("recording", "touch '" + ranMarker.toUtf8() + "'\n" + oneLayerEngine());
    struct Variable {
        const char* name;
        const char* range;  // as the refusal states it
        const char* pastRange;
        const char* good;
    };
    const Variable variables[] = {
        {"TARVO_SLICER_MEMORY_MB", "1 to 1073741824 (MiB)", "1073741825", "1073741824"},
        {"TARVO_SLICER_OUTPUT_MB", "1 to 1073741824 (MiB)", "1073741825", "1"},
        {"TARVO_SLICER_TIME_LIMIT_S", "1 to 31622400 (seconds)", "31622401", "31622400"},
        {"TARVO_SLICER_MACHINE_HEIGHT", "1 to 2000000 (micrometres)", "2000001", "2000000"},
    };
    struct Bad {
        QString value;
        const char* shown;  // nullptr: as it is, in quotes
    };
    const Bad bad[] = {
        {"0", nullptr},
        {"-1", nullptr},
        {"+1", nullptr},
        {"1e3", nullptr},
        {" 1", nullptr},
        {"1 ", nullptr},
        {"0x10", nullptr},
        {"1.0", nullptr},
        {"18446744073709551615", nullptr},  // 2^64 - 1
        {"18446744073709551616", nullptr},  // 2^64
        {"1\n2", "\"1\\x0a2\""},
        {QString(60, '9'), "\"9999999999999999999999999999999999999999\"..."},
    };
    for (const Variable& v : variables) {
        SCOPED_TRACE(v.name);
        std::vector<Bad> values(std::begin(bad), std::end(bad));
        values.push_back({v.pastRange, nullptr});
        for (const Bad& b : values) {
            SCOPED_TRACE(b.value.toStdString());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TARVO_SLICER_ENGINE", engine);
            env.insert(v.name, b.value);
            const AdapterRun r = run({"-v", "-p", "-o", output, input}, env);
            EXPECT_EQ(r.exitCode, 1);
            const QString shown = b.shown ? b.shown : "\"" + b.value + "\"";
            EXPECT_EQ(r.lines, QStringList({QString("CuraEngine: %1 is %2, not a whole number from %3")
                                                .arg(v.name, shown, v.range)}));
            EXPECT_FALSE(QFile::exists(ranMarker));
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        }
        for (const QString& good : {QString(), QString(v.good)}) {
            SCOPED_TRACE(good.isEmpty() ? "empty" : good.toStdString());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TARVO_SLICER_ENGINE", engine);
            env.insert(v.name, good);
            const AdapterRun r = run({"-v", "-p", "-o", output, input}, env);
            EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
            EXPECT_TRUE(QFile::exists(ranMarker));
            EXPECT_TRUE(QFile::remove(output));
            QFile::remove(ranMarker);
        }
    }
}

// The engine may leave no core file, whatever its parent allows: a parent
// whose own limit is raised as far as it may go still starts an engine
// allowed none.
TEST_F(SlicerRun, TheEngineRunsWithNoCoreFileAllowed)
{
    ASSERT_TRUE(TestStl::writeCube20(input.toStdString()));
    const QString seen = TestPaths::freshDir("limits");
    const QString engine = engineScript(
        "limits", "ulimit -S -c > '" + seen.toUtf8() + "/engine-soft'\nulimit -H -c > '"
                      + seen.toUtf8() + "/engine-hard'\n" + oneLayerEngine());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_SLICER_ENGINE", engine);
    env.insert("TARVO_TEST_ADAPTER", QStringLiteral(TARVO_SLICER_EXE));
    env.insert("TARVO_TEST_SEEN", seen);
    const AdapterRun r = run(
        QStringList{"-c",
                    "ulimit -S -c \"$(ulimit -H -c)\"; ulimit -S -c > \"$TARVO_TEST_SEEN/parent\"; "
                    "exec \"$TARVO_TEST_ADAPTER\" \"$@\"",
                    "sh", "-v", "-p", "-o", output, input},
        env, "/bin/sh");
    ASSERT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    const QString parent = read(seen + "/parent").trimmed();
    if (parent == "0")
        GTEST_SKIP() << "this machine allows no core file at all: nothing to take away";
    EXPECT_EQ(read(seen + "/engine-soft").trimmed().toStdString(), "0");
    EXPECT_EQ(read(seen + "/engine-hard").trimmed().toStdString(), "0");
}
