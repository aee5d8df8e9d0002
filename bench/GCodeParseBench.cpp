// G-code preview parsing: a 50 MB file in the engine's style read into a
// tool path, against reading the same file line by line with QTextStream
// (the floor any line-based reader pays). Counters: lines per second and
// bytes of memory per recorded point. The file is made here and not kept.

#include "app/print/GCodeParser.h"
#include "app/print/GCodePath.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <malloc.h>

namespace {

struct GCodeFile {
    QString path;
    long long lines = 0;
};

// About 50 MB: layers of walls, fill and travel moves as the engine writes
// them.
const GCodeFile& gcodeFile()
{
    static QTemporaryDir dir;
    static GCodeFile file;
    if (!file.path.isEmpty())
        return file;
    file.path = dir.path() + QStringLiteral("/bench.gcode");
    FILE* f = std::fopen(file.path.toLocal8Bit().constData(), "wb");
    long long bytes = 0;
    double e = 0;
    char line[128];
    auto put = [&](int n) {
        std::fwrite(line, 1, size_t(n), f);
        bytes += n;
        ++file.lines;
    };
    put(std::snprintf(line, sizeof line, ";LAYER_COUNT:%d\n", 1000));
    for (int layer = 0; bytes < 50LL * 1000 * 1000; ++layer) {
        put(std::snprintf(line, sizeof line, ";LAYER:%d\n", layer));
        put(std::snprintf(line, sizeof line, "G0 F3600 X%.3f Y%.3f Z%.1f\n", 60.0, 60.0,
                          0.3 + 0.2 * layer));
        const char* types[] = {";TYPE:WALL-OUTER\n", ";TYPE:WALL-INNER\n", ";TYPE:FILL\n"};
        for (const char* type : types) {
            put(std::snprintf(line, sizeof line, "%s", type));
            for (int i = 0; i < 300; ++i) {
                e += 0.05123;
                put(std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f E%.5f\n",
                                  60 + (i * 37 % 400) * 0.1, 60 + (i * 53 % 400) * 0.1, e));
                if (i % 25 == 0)
                    put(std::snprintf(line, sizeof line, "G0 F3600 X%.3f Y%.3f\n",
                                      60 + (i % 40) * 1.0, 61.5));
            }
        }
    }
    std::fclose(f);
    return file;
}

void BM_ParseIntoToolPath(benchmark::State& state)
{
    const GCodeFile& file = gcodeFile();
    double bytesPerPoint = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        ZEL::GCodePath path(160, 160);
        ZEL::GCodeParser parser(path);
        parser.parseFile(file.path);
        bytesPerPoint = double(mallinfo2().uordblks - before) / path.size();
        benchmark::DoNotOptimize(path.size());
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(double(file.lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_point"] = bytesPerPoint;
}
BENCHMARK(BM_ParseIntoToolPath)->Unit(benchmark::kMillisecond);

void BM_QTextStreamLines(benchmark::State& state)
{
    const GCodeFile& file = gcodeFile();
    for (auto _ : state) {
        QFile f(file.path);
        f.open(QIODevice::ReadOnly | QIODevice::Text);
        QTextStream in(&f);
        QString line;
        long long n = 0;
        while (in.readLineInto(&line))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(double(file.lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QTextStreamLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
