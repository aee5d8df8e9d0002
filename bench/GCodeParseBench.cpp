// G-code preview parsing: engine-style files read into a tool path, against
// two references run the same way: a tight hand parser (read(), memchr,
// modal X/Y/Z, 24-byte points in blocks) and reading the lines with
// QTextStream (the floor of any line-based reader in Qt).
//
// Two modes:
//   gcode_parse_bench [benchmark flags]
//       Google Benchmark warm loops on a 50 MB file: lines per second.
//   gcode_parse_bench --compare [--mb 50,250] [--runs 7] [--synthetic] [--keep]
//       For each size, fresh-process runs (one child process per run: the
//       timed run is the child's first) and warm runs (one child process
//       per run too: the timed run follows an untimed one of the same
//       reader), each reported as min and median, with ratios against the
//       references; memory as the growth of the child's peak resident size
//       over the timed run, per recorded point. The readers are interleaved
//       round by round in alternating order, and every child starts from
//       the same machine state (support/FreshRuns.h: a settling child runs
//       before each), so no reader inherits what another one left.
//
// The files are made in a temporary folder and removed afterwards: the
// slicer engine (CuraEngine, when installed with its definitions) slices a
// cylinder at 0.1 mm layers, and its layers are repeated, renumbered and
// raised, up to the size asked for. Without the engine (or with
// --synthetic) the layers are written here in the engine's style.

#include "app/print/GCodeParser.h"
#include "app/print/GCodePath.h"
#include "bench/support/FreshRuns.h"

#include "support/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// ---- Files ---------------------------------------------------------------

// A closed cylinder (radius 20 mm, height 20 mm, 256 sides) as binary STL.
bool writeCylinder(const QString& path)
{
    constexpr int sides = 256;
    constexpr float r = 20, h = 20;
    std::vector<std::array<float, 9>> triangles;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < sides; ++i) {
        const float a0 = float(2 * pi * i / sides), a1 = float(2 * pi * (i + 1) / sides);
        const float x0 = r * std::cos(a0), y0 = r * std::sin(a0);
        const float x1 = r * std::cos(a1), y1 = r * std::sin(a1);
        triangles.push_back({x0, y0, 0, x1, y1, h, x1, y1, 0});
        triangles.push_back({x0, y0, 0, x0, y0, h, x1, y1, h});
        triangles.push_back({0, 0, 0, x1, y1, 0, x0, y0, 0});
        triangles.push_back({0, 0, h, x0, y0, h, x1, y1, h});
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    char header[80] = {};
    f.write(header, 80);
    const quint32 count = quint32(triangles.size());
    f.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& t : triangles) {
        const float normal[3] = {0, 0, 0};
        const quint16 attribute = 0;
        f.write(reinterpret_cast<const char*>(normal), 12);
        f.write(reinterpret_cast<const char*>(t.data()), 36);
        f.write(reinterpret_cast<const char*>(&attribute), 2);
    }
    return true;
}

QString engineDefinitions()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVO_CURA_DEFINITIONS");
    for (const QString& dir :
         {fromEnvironment, QStringLiteral("/usr/share/tarvo/cura-definitions")})
        if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/fdmprinter.def.json")))
            return dir;
    return QString();
}

// The engine's G-code of the cylinder; empty when the engine cannot run.
QByteArray engineSample(const QString& dir)
{
    const QString definitions = engineDefinitions();
    const QString engine = QStringLiteral("/usr/bin/CuraEngine");
    if (definitions.isEmpty() || !QFileInfo(engine).isExecutable())
        return QByteArray();
    const QString stl = dir + QStringLiteral("/cylinder.stl");
    const QString out = dir + QStringLiteral("/cylinder.gcode");
    if (!writeCylinder(stl))
        return QByteArray();
    QStringList args = {QStringLiteral("slice"), QStringLiteral("-j"),
                        definitions + QStringLiteral("/fdmprinter.def.json")};
    for (const char* s :
         {"machine_width=220", "machine_depth=220", "machine_height=250", "layer_height=0.1",
          "infill_sparse_density=20", "support_enable=false", "adhesion_type=skirt"})
        args << QStringLiteral("-s") << QString::fromLatin1(s);
    args << QStringLiteral("-e0") << QStringLiteral("-s")
         << QStringLiteral("material_diameter=1.75") << QStringLiteral("-l") << stl
         << QStringLiteral("-o") << out;
    QProcess p;
    p.start(engine, args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return QByteArray();
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Layers in the engine's style, written here: walls, fill and travel.
QByteArray syntheticSample()
{
    QByteArray text = ";FLAVOR:Marlin\n;LAYER_COUNT:200\n";
    char line[128];
    double e = 0;
    for (int layer = 0; layer < 200; ++layer) {
        text += ";LAYER:" + QByteArray::number(layer) + "\n";
        std::snprintf(line, sizeof line, "G0 F3600 X%.3f Y%.3f Z%.1f\n", 60.0, 60.0,
                      0.3 + 0.1 * layer);
        text += line;
        for (const char* type : {";TYPE:WALL-OUTER\n", ";TYPE:WALL-INNER\n", ";TYPE:FILL\n"}) {
            text += type;
            for (int i = 0; i < 300; ++i) {
                e += 0.05123;
                std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f E%.5f\n",
                              60 + (i * 37 % 400) * 0.1, 60 + (i * 53 % 400) * 0.1, e);
                text += line;
                if (i % 25 == 0) {
                    std::snprintf(line, sizeof line, "G0 F3600 X%.3f Y%.3f\n", 60 + (i % 40) * 1.0,
                                  61.5);
                    text += line;
                }
            }
        }
    }
    text += ";End of Gcode\n";
    return text;
}

// The sample's layers repeated up to bytes: every copy renumbered after the
// previous one and raised by the sample's height.
QByteArray tiled(const QByteArray& sample, long long bytes)
{
    const int first = sample.indexOf("\n;LAYER:") + 1;
    int last = sample.lastIndexOf("\n;End of Gcode");
    if (last < first)
        last = sample.size() - 1;
    const QByteArray head = sample.left(first);
    const QList<QByteArray> body = sample.mid(first, last + 1 - first).split('\n');
    const QByteArray tail = sample.mid(last + 1);
    int layers = 0;
    double height = 0;
    for (const QByteArray& line : body) {
        if (line.startsWith(";LAYER:"))
            layers = std::max(layers, line.mid(7).toInt() + 1);
        const int z = line.startsWith('G') ? line.indexOf(" Z") : -1;
        if (z >= 0)
            height = std::max(height, line.mid(z + 2, line.indexOf(' ', z + 2) - z - 2).toDouble());
    }
    QByteArray text = head;
    text.reserve(int(std::min<long long>(bytes + sample.size(), 0x7fffff00)));
    for (int copy = 0; text.size() < bytes; ++copy) {
        for (const QByteArray& line : body) {
            if (line.isEmpty())
                continue;
            if (copy > 0 && line.startsWith(";LAYER:")) {
                text += ";LAYER:" + QByteArray::number(line.mid(7).toInt() + copy * layers) + '\n';
                continue;
            }
            const int z = copy > 0 && line.startsWith('G') ? line.indexOf(" Z") : -1;
            if (z >= 0) {
                int end = line.indexOf(' ', z + 2);
                if (end < 0)
                    end = line.size();
                const double v = line.mid(z + 2, end - z - 2).toDouble() + copy * height;
                text += line.left(z + 2) + QByteArray::number(v, 'f', 3) + line.mid(end) + '\n';
                continue;
            }
            text += line;
            text += '\n';
        }
    }
    return text + tail;
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// ---- The readers ---------------------------------------------------------

struct Result {
    double seconds = 0;
    long long lines = 0;
    long long points = 0;
};

using Clock = std::chrono::steady_clock;

Result parseIntoToolPath(const QString& file)
{
    const auto t0 = Clock::now();
    ZEL::GCodePath path(220, 220);
    ZEL::GCodeParser parser(path);
    parser.parseFile(file);
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.lines = parser.lineCount();
    r.points = path.size();
    benchmark::DoNotOptimize(path.size());
    return r;
}

// The tight references: what a parser that only keeps modal X/Y/Z costs.
struct HandPoint {
    double x, y, z;
};

inline double handNumber(const char*& p, const char* end)
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    long long digits = 0;
    int decimals = -1;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (*p == '.') {
            decimals = 0;
        } else {
            break;
        }
    }
    static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    const double v = double(digits) / powers[decimals < 0 ? 0 : std::min(decimals, 10)];
    return negative ? -v : v;
}

// Blocks of 65536 points; with hugePages 2 MB-aligned and given huge pages
// on request, as the tool path's own blocks are.
template <bool hugePages> Result handParser(const QString& file)
{
    const auto t0 = Clock::now();
    constexpr size_t blockPoints = 1 << 16;
    struct Free {
        void operator()(HandPoint* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<HandPoint, Free>> blocks;
    long long count = 0;
    long long lines = 0;
    double xyz[3] = {0, 0, 0};
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    size_t carried = 0;
    auto line = [&](const char* p, const char* end) {
        ++lines;
        if (end - p < 3 || p[0] != 'G' || (p[1] != '0' && p[1] != '1') || p[2] != ' ')
            return;
        bool xy = false;
        for (p += 3; p < end;) {
            const char c = *p++;
            if (c == ';')
                break;
            if (c >= 'X' && c <= 'Z') {
                xyz[c - 'X'] = handNumber(p, end);
                xy = xy || c != 'Z';
            }
        }
        if (!xy)
            return;
        if (size_t(count) % blockPoints == 0) {
            constexpr size_t bytes = blockPoints * sizeof(HandPoint);
            constexpr size_t huge = 2 << 20;
            constexpr size_t rounded = (bytes + huge - 1) / huge * huge;
            void* memory = hugePages ? std::aligned_alloc(huge, rounded) : std::malloc(bytes);
            if (hugePages)
                ::madvise(memory, rounded, MADV_HUGEPAGE);
            blocks.emplace_back(static_cast<HandPoint*>(memory));
        }
        blocks.back().get()[size_t(count) % blockPoints] = {xyz[0], xyz[1], xyz[2]};
        ++count;
    };
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + carried, buffer.size() - carried);
        if (n <= 0)
            break;
        const char* p = buffer.data();
        const char* end = p + carried + size_t(n);
        while (const void* nl = std::memchr(p, '\n', size_t(end - p))) {
            line(p, static_cast<const char*>(nl));
            p = static_cast<const char*>(nl) + 1;
        }
        carried = size_t(end - p);
        std::memmove(buffer.data(), p, carried);
    }
    if (carried > 0)
        line(buffer.data(), buffer.data() + carried);
    ::close(fd);
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.lines = lines;
    r.points = count;
    benchmark::DoNotOptimize(blocks.data());
    return r;
}

Result textStreamLines(const QString& file)
{
    const auto t0 = Clock::now();
    QFile f(file);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&f);
    QString line;
    long long n = 0;
    while (in.readLineInto(&line))
        ++n;
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.lines = n;
    return r;
}

struct Reader {
    const char* name;
    Result (*run)(const QString&);
};

const Reader readers[] = {
    {"tool path", parseIntoToolPath},
    {"hand parser", handParser<false>},
    {"hand+huge", handParser<true>},
    {"QTextStream", textStreamLines},
};
constexpr int readerCount = int(sizeof readers / sizeof readers[0]);

// ---- Fresh processes and warm runs ----------------------------------------

struct Sample {
    Result result;
    long long peakGrowth = 0;  // bytes
};

// One child: warmups untimed runs of the reader, then the timed one.
int childMain(int reader, const QString& file, int warmups)
{
    for (int i = 0; i < warmups; ++i)
        readers[reader].run(file);
    const long long before = FreshRuns::resetPeak();
    const Result r = readers[reader].run(file);
    std::printf("%.9f %lld %lld %lld\n", r.seconds, r.lines, r.points,
                FreshRuns::peakGrowthSince(before));
    return 0;
}

bool runChild(int reader, const QString& file, int warmups, long settleMegabytes, Sample& out)
{
    const std::vector<double> f = FreshRuns::runSettled(
        {QStringLiteral("--child"), QString::number(reader), file, QString::number(warmups)},
        settleMegabytes);
    if (f.size() != 4)
        return false;
    out.result.seconds = f[0];
    out.result.lines = static_cast<long long>(f[1]);
    out.result.points = static_cast<long long>(f[2]);
    out.peakGrowth = static_cast<long long>(f[3]);
    return true;
}

using FreshRuns::median;
using FreshRuns::minimum;

void report(const char* mode, double megabytes, const std::vector<Sample> (&samples)[readerCount])
{
    std::vector<double> seconds[readerCount];
    for (int k = 0; k < readerCount; ++k)
        for (const Sample& s : samples[k])
            seconds[k].push_back(s.result.seconds);
    const double lines = double(samples[0].front().result.lines);
    std::printf("\n%s, %.0f MB, %.0f lines, %lld points, %zu runs each\n", mode, megabytes, lines,
                samples[0].front().result.points, samples[0].size());
    std::printf("  %-12s %12s %12s %14s %14s\n", "reader", "min ms", "median ms", "Mlines/s min",
                "Mlines/s med");
    for (int k = 0; k < readerCount; ++k)
        std::printf("  %-12s %12.1f %12.1f %14.2f %14.2f\n", readers[k].name,
                    minimum(seconds[k]) * 1e3, median(seconds[k]) * 1e3,
                    lines / minimum(seconds[k]) / 1e6, lines / median(seconds[k]) / 1e6);
    for (int k = 1; k < readerCount; ++k)
        std::printf("  tool path / %-12s time ratio: min %.2f, median %.2f\n", readers[k].name,
                    minimum(seconds[0]) / minimum(seconds[k]),
                    median(seconds[0]) / median(seconds[k]));
    if (samples[0].front().peakGrowth > 0) {
        for (int k = 0; k < readerCount - 1; ++k) {
            std::vector<double> perPoint;
            for (const Sample& s : samples[k])
                perPoint.push_back(double(s.peakGrowth) / double(std::max(1LL, s.result.points)));
            std::printf("  %-12s peak resident growth per point: min %.1f, median %.1f bytes\n",
                        readers[k].name, minimum(perPoint), median(perPoint));
        }
    }
    std::fflush(stdout);
}

int compareMain(const QStringList& args)
{
    QList<double> sizes = {50, 250};
    int runs = 7;
    bool synthetic = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--mb") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString& s : args[++i].split(','))
                sizes << s.toDouble();
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--synthetic")) {
            synthetic = true;
        }
    }
    QTemporaryDir dir;
    // --keep leaves the files for a profiler's runs of "--child N FILE".
    const bool keep = args.contains(QStringLiteral("--keep"));
    dir.setAutoRemove(!keep);
    if (keep)
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    QByteArray sample = synthetic ? QByteArray() : engineSample(dir.path());
    std::printf("layers from %s\n", sample.isEmpty() ? "this bench (synthetic, engine style)"
                                                     : "the slicer engine (a sliced cylinder)");
    if (sample.isEmpty())
        sample = syntheticSample();
    for (double mb : sizes) {
        const QString file = dir.path() + QStringLiteral("/bench-%1.gcode").arg(mb);
        if (!writeAll(file, tiled(sample, (long long)(mb * 1e6)))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        // More than any reader holds: about 32 bytes per point, a point
        // for every 30 bytes of file or so.
        const long settleMegabytes = std::max(256L, long(mb * 2));
        std::vector<Sample> fresh[readerCount], warm[readerCount];
        // Interleaved round by round, forward and then backward.
        for (int warmups : {0, 1})
            for (int run = 0; run < runs; ++run)
                for (int j = 0; j < readerCount; ++j) {
                    const int k = run % 2 ? readerCount - 1 - j : j;
                    Sample s;
                    if (!runChild(k, file, warmups, settleMegabytes, s)) {
                        std::fprintf(stderr, "a child run failed\n");
                        return 1;
                    }
                    (warmups ? warm : fresh)[k].push_back(s);
                }
        report("fresh process", mb, fresh);
        report("warm (second run in the process)", mb, warm);
        if (!keep)
            QFile::remove(file);
    }
    return 0;
}

// ---- Google Benchmark warm loops -------------------------------------------

const QString& benchFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        file = dir.path() + QStringLiteral("/bench.gcode");
        writeAll(file, tiled(syntheticSample(), 50LL * 1000 * 1000));
    }
    return file;
}

void runReader(benchmark::State& state, int reader)
{
    Result r;
    for (auto _ : state)
        r = readers[reader].run(benchFile());
    state.counters["lines_per_s"]
        = benchmark::Counter(double(r.lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ParseIntoToolPath(benchmark::State& state)
{
    runReader(state, 0);
}
BENCHMARK(BM_ParseIntoToolPath)->Unit(benchmark::kMillisecond);

void BM_HandParser(benchmark::State& state)
{
    runReader(state, 1);
}
BENCHMARK(BM_HandParser)->Unit(benchmark::kMillisecond);

void BM_HandParserHugePages(benchmark::State& state)
{
    runReader(state, 2);
}
BENCHMARK(BM_HandParserHugePages)->Unit(benchmark::kMillisecond);

void BM_QTextStreamLines(benchmark::State& state)
{
    runReader(state, 3);
}
BENCHMARK(BM_QTextStreamLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (const int settled = FreshRuns::settleDispatch(argc, argv); settled >= 0)
        return settled;
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child") == 0)
        return childMain(std::abs(std::atoi(argv[2])) % readerCount,
                         QString::fromLocal8Bit(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--compare")))
        return compareMain(args);
    return runBenchmarks(argc, argv);
}
