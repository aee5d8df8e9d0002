// The slicer adapter against the engine it drives: the same 20 mm cube with
// the same settings sliced through the adapter (legacy command line,
// progress translation, rename into place) and by the engine directly with
// the arguments the adapter would give it.

#include "tools/slicer/EngineRun.h"
#include "tools/slicer/LegacyCommandLine.h"
#include "tools/slicer/SettingMapper.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared inputs for every iteration: the temporary folder owns the STL and both G-code outputs,
// `legacy` is the adapter's argument list, and `engine` holds the engine's arguments after the
// program in `engineProgram`.
struct Setup {
    QTemporaryDir dir;
    QString input;
    QStringList legacy;
    QStringList engine;
    QString engineProgram;
};

const Setup& setup()
{
    // Built once; a non-empty `input` marks that the cube and both argument lists already exist.
    static Setup s;
    if (!s.input.isEmpty())
        return s;
    s.input = s.dir.path() + QStringLiteral("/cube.stl");
    // 20 mm cube, 12 triangles.
    const float c[8][3] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0},
                           {-10, -10, 20}, {10, -10, 20}, {10, 10, 20}, {-10, 10, 20}};
    // Binary STL layout per triangle: a 12-byte normal (written as zeros here), three 12-byte
    // corners and a 2-byte attribute, so 50 bytes each. After the 80-byte header and 4-byte count,
    // the file is 84 + 12 * 50 = 684 bytes.
    const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    FILE* f = std::fopen(s.input.toLocal8Bit().constData(), "wb");
    char header[80] = {0};
    std::fwrite(header, 1, 80, f);
    const unsigned count = 12;
    std::fwrite(&count, 4, 1, f);
    for (const auto& tri : t) {
        const float n[3] = {0, 0, 0};
        std::fwrite(n, 4, 3, f);
        for (int k : tri)
            std::fwrite(c[k], 4, 3, f);
        const unsigned short attribute = 0;
        std::fwrite(&attribute, 2, 1, f);
    }
    std::fclose(f);

    // Each entry is key=value. The adapter gets it whole after "-s", and the engine gets it split
    // at the first '=' and passed through mapSettings. For example, "startCode=;" becomes the key
    // startCode with the value ";".
    const std::vector<std::string> settings = {
        "layerThickness=200", "initialLayerThickness=300", "filamentDiameter=1750",
        "extrusionWidth=400", "insetCount=2", "downSkinCount=4", "upSkinCount=4",
        "sparseInfillLineDistance=2000", "supportAngle=-1", "skirtDistance=3000",
        "skirtLineCount=1", "startCode=;", "endCode=;", "posx=80000", "posy=80000"};
    ZEL::Slicer::LegacyCommandLine command;
    command.inputs = {s.input.toStdString()};
    s.legacy = QStringList{"-v", "-p"};
    for (const std::string& setting : settings) {
        s.legacy << "-s" << QString::fromStdString(setting);
        const size_t eq = setting.find('=');
        command.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
    }
    s.legacy << "-o" << s.dir.path() + "/adapter.gcode" << s.input;

    ZEL::Slicer::EngineSettings mapped;
    std::string error;
    ZEL::Slicer::mapSettings(command.settings, mapped, error);
    ZEL::Slicer::EngineLocation location;
    // When no engine location is found, the message is printed and the arguments are still built
    // from `location` as it stands.
    if (!ZEL::Slicer::EngineLocation::fromEnvironment(location, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    const auto args = ZEL::Slicer::engineArguments(command, location, mapped,
                                                   (s.dir.path() + "/engine.gcode").toStdString());
    // The first element of the list from engineArguments is used as the program, and every later
    // element is an argument.
    s.engineProgram = QString::fromStdString(args.front());
    for (size_t i = 1; i < args.size(); ++i)
        s.engine << QString::fromStdString(args[i]);
    return s;
}

// Wall time in milliseconds, process start-up included. `ok` is only ever cleared, so one failed
// run marks the whole benchmark.
double runProcess(const QString& program, const QStringList& args, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, args);
    // -1 waits with no timeout.
    p.waitForFinished(-1);
    // Standard error is read and discarded.
    p.readAllStandardError();
    ok = ok && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Both runs in every iteration, one after the other, so a machine whose
// load changes during the bench weighs on both alike.
void BM_AdapterAgainstEngine(benchmark::State& state)
{
    const Setup& s = setup();
    double engineMs = 0, adapterMs = 0;
    bool ok = true;
    for (auto _ : state) {
        // Engine first, then adapter, in every iteration.
        engineMs += runProcess(s.engineProgram, s.engine, ok);
        adapterMs += runProcess(QStringLiteral(TARVO_SLICER_EXE), s.legacy, ok);
    }
    if (!ok)
        state.SkipWithError("slicing failed");
    // The counters are per-iteration means. The ratio of the totals equals the ratio of the means.
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["adapter_ms"] = adapterMs / n;
    state.counters["adapter_over_engine"] = adapterMs / engineMs;
}
BENCHMARK(BM_AdapterAgainstEngine)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
