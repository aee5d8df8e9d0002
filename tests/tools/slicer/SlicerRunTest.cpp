// Runs of the built adapter: with the installed engine on a small cube, and
// every failure path with a stand-in engine or missing files.

#include "app/print/Config.h"
#include "app/print/GCodeParser.h"
#include "app/print/GCodePath.h"
#include "app/print/Setting.h"
#include "tests/support/StlBoxes.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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

    static AdapterRun run(const QStringList& args, const QProcessEnvironment& env =
                                                QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_SLICER_EXE), args);
        AdapterRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.lines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return r;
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
