// Mesh booleans: union, intersection and difference of two overlapping
// spheres, with the program's engine (BM_BSP: MeshBoolean, which cuts such
// cleanly crossing pairs exactly and keeps its BSP trees for touching or
// coplanar ones) and with CGAL's corefinement booleans (Epick kernel) on
// the same meshes.
//
// The pairs have 3968, 101760 and 408320 faces per operand; the second
// sphere is turned and moved off the axes so that no vertex of one lies on
// a face plane of the other. The two engines run interleaved (each engine
// and size right after the other; add --benchmark_enable_random_interleaving
// to shuffle further) and are timed the same way: wall time of one call,
// from the engine's own mesh type to its own mesh type. CGAL refines its
// operands in place, so its copies of them are made outside the timed
// region; the conversions between OpenMesh and CGAL's Surface_mesh are not
// timed for either side.
//
// Counters per row: faces_in (per operand), faces_out, open_edges (border
// halfedges of the result: 0 means closed), self_intersecting (1 when
// CGAL's self-intersection test finds crossing faces in the result) and
// extra_B_per_face: the peak of heap memory in use during one call beyond
// what was in use before it (the result included), over the faces of both
// operands. After the table
// the ratios BSP / CGAL are printed per operation and size.
//
// --fresh=N runs each engine and operation N times on the pair of 101760
// faces per operand, one call per process (this program started again with
// --one=ENGINE,OP), the engines interleaved and taking turns at going
// first. It prints per engine and operation the minimum and median of the
// wall time of the call, of its processor time (steadier than the wall
// time on a busy machine) and of the growth of the process's peak resident
// memory (VmHWM after the call less VmRSS before it; the peak is reset
// after the operands are made and freed memory handed back), then the
// ratios BSP / CGAL of both.

#include "bench/support/FreshRuns.h"
#include "tests/support/cgalcheck/BooleanCgalCheck.h"

#include "app/model/MeshBoolean.h"
#include "app/model/MeshGenerate.h"

#include "common/OMesh.h"
#include "common/Quaternion.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

using BooleanCgalCheck::CgalMesh;
using BooleanCgalCheck::Op;

struct Pair {
    std::shared_ptr<ZEL::OMesh> a;
    std::shared_ptr<ZEL::OMesh> b;
    CgalMesh ca;
    CgalMesh cb;
};

// Sphere pairs by segment count, made once.
const Pair& pair(int segments)
{
    static std::map<int, Pair> pairs;
    auto it = pairs.find(segments);
    if (it == pairs.end()) {
        Pair p;
        p.a = ZEL::MeshGenerate::sphere(segments, 10.0);
        p.b = std::make_shared<ZEL::OMesh>(*p.a);
        const ZEL::Quaternion turn =
            ZEL::Quaternion::fromAxisAngle(ZEL::Vec3(0.3, -0.5, 0.8).normalized(), 0.7);
        for (auto v : p.b->vertices())
            p.b->point(v) = turn.rotate(p.b->point(v)) + ZEL::Vec3(5.3, 3.1, 2.7);
        p.ca = BooleanCgalCheck::toCgal(*p.a);
        p.cb = BooleanCgalCheck::toCgal(*p.b);
        it = pairs.emplace(segments, std::move(p)).first;
    }
    return it->second;
}

// Heap bytes in use and their peak, counted by the global operator new and
// delete below (both engines allocate through them).
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Runs f once; returns the peak of heap bytes in use during the call beyond
// those in use before it.
template <typename F>
double extraBytes(F&& f)
{
    const long long before = liveBytes.load();
    peakBytes.store(before);
    f();
    return static_cast<double>(peakBytes.load() - before);
}

std::shared_ptr<ZEL::OMesh> runBsp(const Pair& p, Op op, int* open)
{
    ZEL::MeshBoolean engine;
    QList<ZEL::OMesh*> others{p.b.get()};
    std::shared_ptr<ZEL::OMesh> r;
    switch (op) {
    case Op::Union:
        r = engine.unite(p.a.get(), others, 0, 100);
        break;
    case Op::Intersection:
        r = engine.intersection(p.a.get(), others, 0, 100);
        break;
    case Op::Difference:
        r = engine.subtraction(p.a.get(), others, 0, 100);
        break;
    }
    if (open)
        *open = engine.openEdges();
    return r;
}

void setCounters(benchmark::State& state, const Pair& p, size_t facesOut, int open,
                 bool selfIntersecting, double extra)
{
    const double facesIn = static_cast<double>(p.a->n_faces());
    state.counters["faces_in"] = facesIn;
    state.counters["faces_out"] = static_cast<double>(facesOut);
    state.counters["open_edges"] = open;
    state.counters["self_intersecting"] = selfIntersecting ? 1 : 0;
    state.counters["extra_B_per_face"] = extra / (facesIn + static_cast<double>(p.b->n_faces()));
}

void BM_BSP(benchmark::State& state, Op op)
{
    const Pair& p = pair(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto r = runBsp(p, op, nullptr);
        benchmark::DoNotOptimize(r);
    }
    // One more call, untimed, for the result's checks and the memory.
    std::shared_ptr<ZEL::OMesh> r;
    int open = 0;
    const double extra = extraBytes([&] { r = runBsp(p, op, &open); });
    const bool crossing =
        r->n_faces() > 0 && BooleanCgalCheck::selfIntersects(BooleanCgalCheck::toCgal(*r));
    setCounters(state, p, r->n_faces(), open, crossing, extra);
}

void BM_CGAL(benchmark::State& state, Op op)
{
    const Pair& p = pair(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh a = p.ca;
        CgalMesh b = p.cb;
        CgalMesh out;
        state.ResumeTiming();
        if (!BooleanCgalCheck::compute(a, b, op, out))
            state.SkipWithError("corefinement failed");
        benchmark::DoNotOptimize(out);
    }
    CgalMesh a = p.ca;
    CgalMesh b = p.cb;
    CgalMesh out;
    const double extra = extraBytes([&] { BooleanCgalCheck::compute(a, b, op, out); });
    const bool crossing = out.number_of_faces() > 0 && BooleanCgalCheck::selfIntersects(out);
    setCounters(state, p, out.number_of_faces(), out.borderHalfedges(), crossing, extra);
}

// 3968, 101760 and 408320 faces per sphere.
const int kSegments[] = {64, 320, 640};

// Collects the real times to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nBSP / CGAL, wall time per call:\n");
        for (const auto& entry : times_) {
            const std::string& name = entry.first;
            if (name.rfind("BM_BSP/", 0) != 0)
                continue;
            std::string other = name;
            other.replace(0, 6, "BM_CGAL");
            const auto it = times_.find(other);
            if (it != times_.end() && it->second > 0.0)
                std::printf("  %-28s %6.2f\n", name.c_str() + 7, entry.second / it->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

// The pair of the fresh-process mode: 101760 faces per sphere.
constexpr int kFreshSegments = 320;

// Hands freed memory back and resets the peak resident size to the
// current one; returns the resident size in bytes.
long long resetPeak()
{
    malloc_trim(0);
    return FreshRuns::resetPeak();
}

// Processor time of this process so far, in ms.
double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

bool parseOp(const std::string& name, Op& op)
{
    const std::pair<const char*, Op> ops[] = {
        {"Union", Op::Union}, {"Intersection", Op::Intersection}, {"Difference", Op::Difference}};
    for (const auto& o : ops)
        if (name == o.first) {
            op = o.second;
            return true;
        }
    return false;
}

// One call in this process, for --one=ENGINE,OP: prints the wall time in
// ms, the growth of the peak resident size in kB, the faces of the result
// and its border halfedges.
int runOne(const std::string& job)
{
    const size_t comma = job.find(',');
    Op op;
    if (comma == std::string::npos || !parseOp(job.substr(comma + 1), op))
        return 2;
    const bool cgal = job.compare(0, comma, "CGAL") == 0;
    using Clock = std::chrono::steady_clock;
    double ms = 0.0;
    double cpu = 0.0;
    long long before = 0;
    size_t faces = 0;
    int open = 0;
    auto a = ZEL::MeshGenerate::sphere(kFreshSegments, 10.0);
    auto b = std::make_shared<ZEL::OMesh>(*a);
    const ZEL::Quaternion turn
        = ZEL::Quaternion::fromAxisAngle(ZEL::Vec3(0.3, -0.5, 0.8).normalized(), 0.7);
    for (auto v : b->vertices())
        b->point(v) = turn.rotate(b->point(v)) + ZEL::Vec3(5.3, 3.1, 2.7);
    if (cgal) {
        CgalMesh ca = BooleanCgalCheck::toCgal(*a);
        CgalMesh cb = BooleanCgalCheck::toCgal(*b);
        a.reset();
        b.reset();
        CgalMesh out;
        before = resetPeak();
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        const bool ok = BooleanCgalCheck::compute(ca, cb, op, out);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        cpu = cpuMs() - c0;
        if (!ok)
            return 1;
        faces = out.number_of_faces();
        open = out.borderHalfedges();
    } else {
        Pair p;
        p.a = a;
        p.b = b;
        before = resetPeak();
        const double c0 = cpuMs();
        const auto t0 = Clock::now();
        auto r = runBsp(p, op, &open);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        cpu = cpuMs() - c0;
        faces = r->n_faces();
    }
    std::printf("%.3f %lld %zu %d %.3f\n", ms, FreshRuns::peakGrowthSince(before) / 1024, faces,
                open, cpu);
    return 0;
}

// --fresh=N: every engine and operation N times, one process per call.
int runFresh(int runs)
{
    const char* ops[] = {"Union", "Intersection", "Difference"};
    const char* engines[] = {"BSP", "CGAL"};
    // [op][engine]: wall time, processor time (ms) and peak growth (MB).
    std::vector<double> ms[3][2];
    std::vector<double> cpu[3][2];
    std::vector<double> mb[3][2];
    for (int r = 0; r < runs; ++r)
        for (int o = 0; o < 3; ++o)
            for (int i = 0; i < 2; ++i) {
                const int e = (i + r + o) % 2;
                const std::string cmd = std::string("--one=") + engines[e] + "," + ops[o];
                // Wall ms, peak growth in kB, faces, open edges, processor ms.
                const std::vector<double> out = FreshRuns::runSelf({QString::fromStdString(cmd)});
                if (out.size() != 5) {
                    std::fprintf(stderr, "%s failed\n", cmd.c_str());
                    return 1;
                }
                const double t = out[0];
                const long long kb = static_cast<long long>(out[1]);
                const int open = static_cast<int>(out[3]);
                const double c = out[4];
                if (open != 0)
                    std::fprintf(stderr, "%s: result has %d open edges\n", cmd.c_str(), open);
                ms[o][e].push_back(t);
                cpu[o][e].push_back(c);
                mb[o][e].push_back(static_cast<double>(kb) / 1024.0);
            }
    using FreshRuns::median;
    const auto least = FreshRuns::minimum;
    std::printf("One call per process, %d runs, %d faces per operand\n", runs,
                static_cast<int>(ZEL::MeshGenerate::sphere(kFreshSegments, 10.0)->n_faces()));
    std::printf("%-13s %-5s %9s %9s %9s %9s %9s %9s\n", "", "", "wall ms", "", "cpu ms", "",
                "peak MB", "");
    std::printf("%-13s %-5s %9s %9s %9s %9s %9s %9s\n", "operation", "", "min", "median", "min",
                "median", "min", "median");
    for (int o = 0; o < 3; ++o)
        for (int e = 0; e < 2; ++e)
            std::printf("%-13s %-5s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", ops[o], engines[e],
                        least(ms[o][e]), median(ms[o][e]), least(cpu[o][e]), median(cpu[o][e]),
                        least(mb[o][e]), median(mb[o][e]));
    std::printf("\nBSP / CGAL:\n");
    for (int o = 0; o < 3; ++o)
        std::printf("%-19s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", ops[o],
                    least(ms[o][0]) / least(ms[o][1]), median(ms[o][0]) / median(ms[o][1]),
                    least(cpu[o][0]) / least(cpu[o][1]), median(cpu[o][0]) / median(cpu[o][1]),
                    least(mb[o][0]) / least(mb[o][1]), median(mb[o][0]) / median(mb[o][1]));
    return 0;
}

}  // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The intersection writes a progress line to the debug log; keep the
    // table readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--one=", 0) == 0)
            return runOne(arg.substr(6));
        if (arg.rfind("--fresh=", 0) == 0)
            return runFresh(std::max(1, std::atoi(arg.c_str() + 8)));
    }
    const std::pair<const char*, Op> ops[] = {
        {"Union", Op::Union}, {"Intersection", Op::Intersection}, {"Difference", Op::Difference}};
    for (int segments : kSegments)
        for (const auto& op : ops) {
            const Op o = op.second;
            const std::string suffix = op.first;
            benchmark::RegisterBenchmark(("BM_BSP/" + suffix).c_str(),
                                         [o](benchmark::State& s) { BM_BSP(s, o); })
                ->Arg(segments)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("BM_CGAL/" + suffix).c_str(),
                                         [o](benchmark::State& s) { BM_CGAL(s, o); })
                ->Arg(segments)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
