#pragma once

// Fresh-process runs for the file reading benches: every run of every case
// is one new process of the bench program itself, the cases interleaved
// run by run, so each starts with a cold heap and no pages of its own. Each
// child reports its wall time and the growth of its peak resident memory
// (VmHWM) over the run; the parent prints min and median of both per case,
// and the ratios of each case to the last one (the reference).
//
//   <bench> --fresh RUNS FILE UNITS    parent: RUNS rounds over all cases
//   <bench> --fresh-child CASE FILE    one run of one case (internal)
//
// UNITS is what the memory is divided by for the per-unit figure
// (triangles, faces).
//
// Benches with a protocol of their own (more figures per child, other
// arguments) build it from the same parts: runSelf starts a child and
// reads its numbers, Probe measures around the child's timed part, and
// runSettled starts it from the same machine state as every other child.
//
// The same machine state: what a process leaves behind changes what the
// next one finds. One that has just freed a few hundred MB of 4 kB pages
// leaves free memory that huge pages must be put together from again, and
// a side that needs them runs up to 2x slower after it than after a side
// that used huge pages itself. So every measured child is preceded by the
// same settling child (the bench program with `--settle MB`: it touches MB
// of memory given huge pages and frees it), whichever side ran before.

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace FreshRuns {

struct Case {
    const char* name;
    // Reads the file once; false when that failed.
    std::function<bool(const std::string& file)> run;
};

// Peak resident set of this process so far, in bytes.
inline long long peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline double minimum(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Prints the load average of the last 1, 5 and 15 minutes: the figures
// printed beside it hold at that load.
inline void printLoad()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// A value of /proc/self/status given in kB (VmRSS, VmHWM, ...), in bytes;
// -1 when it cannot be read.
inline long long statusBytes(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long value = -1;
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, length) == 0 && line[length] == ':')
            value = std::atoll(line + length + 1) * 1024;
    std::fclose(f);
    return value;
}

// ---- For benches with fresh modes of their own ---------------------------
//
// A bench whose children measure one stretch of their run (after making
// their input) and report more than a time and a memory figure keeps its
// own command line and table, and uses these for the rest: the child calls
// resetPeak() right before the stretch and peakGrowthSince() right after
// it (or uses a Probe); the parent starts each child with runSelf().

// Sets the peak resident size back to the resident size now (Linux 4.0 and
// later) and returns the latter, in bytes.
inline long long resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    return statusBytes("VmRSS");
}

// How far the peak resident size has risen above before (as resetPeak
// returned it), in bytes.
inline long long peakGrowthSince(long long before)
{
    return statusBytes("VmHWM") - before;
}

// What a child measures around its timed part, for benches whose children
// report more than "<ms> <bytes>": start() resets the peak resident size
// to the current one and notes resident size and minor page faults;
// peakGrowth() and faults() are counted from there.
class Probe {
public:
    void start()
    {
        residentBefore = resetPeak();
        faultsBefore = minorFaults();
    }
    long long peakGrowth() const { return peakGrowthSince(residentBefore); }
    long faults() const { return minorFaults() - faultsBefore; }

private:
    static long minorFaults()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }

    long long residentBefore = 0;
    long faultsBefore = 0;
};

// Runs the bench program itself once more with args (a child of the
// caller's own protocol) and gives back the numbers the child printed on
// its standard output, in order; empty when the child failed.
inline std::vector<double> runSelf(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    std::vector<double> values;
    for (const QByteArray& field : p.readAllStandardOutput().simplified().split(' '))
        if (!field.isEmpty())
            values.push_back(field.toDouble());
    return values;
}

// ---- The same machine state before every child ------------------------------

// The settling child's body: touches megabytes of memory given huge pages
// (2 MB-aligned, MADV_HUGEPAGE) and frees it.
inline int settleChild(long megabytes)
{
    constexpr std::size_t huge = std::size_t(2) << 20;
    const std::size_t bytes = (std::size_t(std::max(1L, megabytes)) << 20) / huge * huge;
    void* memory = std::aligned_alloc(huge, bytes);
    if (!memory)
        return 1;
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    volatile char* p = static_cast<char*>(memory);
    for (std::size_t i = 0; i < bytes; i += 4096)
        p[i] = char(i);
    std::free(memory);
    return 0;
}

// First thing in a bench's main: runs the settling child when argv is
// "--settle MB" and returns its exit status; -1 for any other argv.
inline int settleDispatch(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--settle") == 0)
        return settleChild(std::atol(argv[2]));
    return -1;
}

// Runs the settling child (this program with --settle megabytes) and waits
// for it. Pick megabytes at least as large as the most any side uses.
inline void settle(long megabytes)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--settle"), QString::number(megabytes)});
    p.waitForFinished(-1);
}

// runSelf from the settled state.
inline std::vector<double> runSettled(const QStringList& args, long megabytes)
{
    settle(megabytes);
    return runSelf(args);
}

// The child: one run of the named case; prints "<ms> <bytes>".
inline int child(const std::vector<Case>& cases, const char* name, const std::string& file)
{
    for (const Case& c : cases) {
        if (std::strcmp(c.name, name) != 0)
            continue;
        const long long before = peakResident();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = c.run(file);
        const auto stop = std::chrono::steady_clock::now();
        const long long after = peakResident();
        if (!ok)
            return 2;
        std::printf("%.3f %lld\n", std::chrono::duration<double, std::milli>(stop - start).count(),
                    after - before);
        return 0;
    }
    return 3;
}

// The parent: rounds of one child per case, in alternating order (forward,
// then backward), each from the settled state; then the table.
inline int parent(const std::vector<Case>& cases, int runs, const QString& file, double units)
{
    const QString self = QCoreApplication::applicationFilePath();
    // Four times the file, and no less than 256 MB.
    const long settleMegabytes = std::max(256L, long(QFileInfo(file).size() >> 18));
    std::vector<std::vector<double>> ms(cases.size()), bytes(cases.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t j = 0; j < cases.size(); ++j) {
            const std::size_t i = r % 2 ? cases.size() - 1 - j : j;
            settle(settleMegabytes);
            QProcess p;
            p.start(self,
                    {QStringLiteral("--fresh-child"), QString::fromLatin1(cases[i].name), file});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                std::fprintf(stderr, "%s failed\n", cases[i].name);
                return 1;
            }
            const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
            ms[i].push_back(parts.value(0).toDouble());
            bytes[i].push_back(parts.value(1).toDouble());
        }
    const std::size_t ref = cases.size() - 1;
    const double refMin = *std::min_element(ms[ref].begin(), ms[ref].end());
    const double refMedian = median(ms[ref]);
    std::printf("%-22s %10s %10s %9s %9s %12s %12s\n", "fresh process", "min ms", "median ms",
                "min/ref", "med/ref", "B/unit min", "B/unit med");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double lo = *std::min_element(ms[i].begin(), ms[i].end());
        const double mid = median(ms[i]);
        std::printf("%-22s %10.1f %10.1f %9.3f %9.3f %12.1f %12.1f\n", cases[i].name, lo, mid,
                    lo / refMin, mid / refMedian,
                    *std::min_element(bytes[i].begin(), bytes[i].end()) / units,
                    median(bytes[i]) / units);
    }
    std::printf("runs %d per case, interleaved in alternating order, each after the same "
                "settling run\n", runs);
    return 0;
}

// Handles the two fresh modes (and the settling child); returns -1 when
// argv asks for none.
inline int dispatch(int argc, char** argv, const std::vector<Case>& cases)
{
    if (const int settled = settleDispatch(argc, argv); settled >= 0)
        return settled;
    if (argc == 4 && std::strcmp(argv[1], "--fresh-child") == 0)
        return child(cases, argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--fresh") == 0)
        return parent(cases, std::max(1, std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]),
                      std::max(1.0, std::atof(argv[4])));
    return -1;
}

// The bench program's main after its own options: a fresh mode when argv
// asks for one, else the Google Benchmark run of the warm benchmarks.
inline int runMain(int argc, char** argv, const std::vector<Case>& cases)
{
    const int fresh = dispatch(argc, argv, cases);
    if (fresh >= 0)
        return fresh;
    return runBenchmarks(argc, argv);
}

}  // namespace FreshRuns
