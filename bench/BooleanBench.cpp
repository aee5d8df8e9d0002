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

#include "tests/support/BooleanCgalCheck.h"

#include "app/model/MeshBoolean.h"
#include "app/model/MeshGenerate.h"

#include "common/OMesh.h"
#include "common/Quaternion.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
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

int borderHalfedges(const CgalMesh& m)
{
    int n = 0;
    for (auto h : m.halfedges())
        if (m.is_border(h))
            ++n;
    return n;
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
    setCounters(state, p, out.number_of_faces(), borderHalfedges(out), crossing, extra);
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
    // The intersection writes a progress line to the debug log; keep the
    // table readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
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
