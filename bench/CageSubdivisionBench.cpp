// The cage plug-in's surface rebuild: a copy of an all-smooth cage of 480
// quads (a 24 x 20 torus), then N levels of the sharp-edge subdivision,
// against OpenMesh's uniform Catmull-Clark subdivider on the same cage in
// a plain OpenMesh polygon mesh (copy, then N levels), both timed in the
// same iterations. Only time and face counts compare: the vertex rules
// differ, so the positions do too.
//
// Counters: cage_ms, openmesh_ms, ratio (cage / openmesh; target <= 0.6 at
// every level 1..5), faces of each. A second benchmark is the manager's
// rebuild at 3 levels, which an interactive drag pays per step (target:
// under 30 ms).
//
// Warm, in one process: the program as built (Google Benchmark flags).
// Cold: `--fresh [--runs N] [--levels 1,2,3,4,5]` runs each side in a
// process of its own per run, the two sides interleaved in alternating
// order and each child started from the same machine state (a settling
// child before each, support/FreshRuns.h), and prints min and
// median time and peak resident growth of each, with the ratios, and the
// median count of page faults in the timed part (children started and
// measured with support/FreshRuns.h). A child run is
// `--child cage|openmesh LEVELS` and prints "ms bytes faces faults".

#include "support/FreshRuns.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>

#include "support/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using PlainMesh = OpenMesh::PolyMesh_ArrayKernelT<>;

constexpr int kAround = 24;
constexpr int kTube = 20;

ZEL::Vec3 torusPoint(int i, int j)
{
    const double a = 2.0 * M_PI * i / kAround;
    const double b = 2.0 * M_PI * j / kTube;
    const double r = 1.0 + 0.4 * std::cos(b);
    return ZEL::Vec3(r * std::cos(a), r * std::sin(a), 0.4 * std::sin(b));
}

void buildCage(ZEL::QMesh& cage)
{
    cage.clear();
    std::vector<ZEL::QMesh::VertexHandle> v;
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
            v.push_back(cage.add_vertex(torusPoint(i, j)));
    auto at = [&](int i, int j) { return v[(i % kAround) * kTube + (j % kTube)]; };
    for (int i = 0; i < kAround; ++i)
        for (int j = 0; j < kTube; ++j)
            cage.addFaceChecked({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    for (auto vh : cage.vertices())
        cage.setVertexSmooth(vh.idx(), 1);
    for (auto h : cage.halfedges())
        cage.setEdgeSmooth(h.idx(), 1);
    for (auto f : cage.faces())
        cage.setFaceSmooth(f.idx(), 1);
}

void buildPlain(const ZEL::QMesh& cage, PlainMesh& plain)
{
    plain.clear();
    for (auto vh : cage.vertices()) {
        const ZEL::Vec3& p = cage.point(vh);
        plain.add_vertex(PlainMesh::Point(float(p[0]), float(p[1]), float(p[2])));
    }
    std::vector<PlainMesh::VertexHandle> corners;
    for (auto f : cage.faces()) {
        corners.clear();
        for (auto fv : cage.fv_range(f))
            corners.push_back(PlainMesh::VertexHandle(fv.idx()));
        plain.add_face(corners);
    }
}

// The manager of node without a surface yet: it is made without one
// (levels -1), so nothing is subdivided before the timed part, as nothing
// is on the reference's side; levels is set afterwards.
std::unique_ptr<ZEL::CageModeling::OperationManager> managerWithoutSurface(
    ZEL::SceneGraph::CageModelingNode& node, int levels)
{
    auto manager = std::make_unique<ZEL::CageModeling::OperationManager>(&node, -1);
    buildCage(*node.cage);
    manager->levels = levels;
    return manager;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_CageSubdivisionAgainstOpenMesh(benchmark::State& state)
{
    // Ours as the dialog runs it: the manager copies its cage into the
    // surface it keeps and subdivides that.
    ZEL::SceneGraph::CageModelingNode node;
    auto owner = managerWithoutSurface(node, static_cast<int>(state.range(0)));
    ZEL::CageModeling::OperationManager& manager = *owner;
    PlainMesh plainCage;
    buildPlain(*node.cage, plainCage);
    double ours = 0.0;
    double reference = 0.0;
    std::size_t referenceFaces = 0;
    for (auto _ : state) {
        manager.invalidateSurface();
        auto start = std::chrono::steady_clock::now();
        manager.subdivideSurface();
        benchmark::DoNotOptimize(node.surface->n_vertices());
        ours += millisecondsSince(start);

        start = std::chrono::steady_clock::now();
        {
            PlainMesh surface = plainCage;
            OpenMesh::Subdivider::Uniform::CatmullClarkT<PlainMesh> subdivider;
            subdivider.attach(surface);
            subdivider(manager.levels);
            subdivider.detach();
            referenceFaces = surface.n_faces();
            benchmark::DoNotOptimize(surface.n_vertices());
        }
        reference += millisecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cage_ms"] = ours / n;
    state.counters["openmesh_ms"] = reference / n;
    state.counters["ratio"] = ours / reference;
    state.counters["cage_faces"] = static_cast<double>(node.surface->n_faces());
    state.counters["openmesh_faces"] = static_cast<double>(referenceFaces);
}
BENCHMARK(BM_CageSubdivisionAgainstOpenMesh)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_ManagerRebuildThreeLevels(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    auto owner = managerWithoutSurface(node, 3);
    ZEL::CageModeling::OperationManager& manager = *owner;
    for (auto _ : state) {
        manager.invalidateSurface();
        manager.subdivideSurface();
    }
    state.counters["faces"] = static_cast<double>(node.surface->n_faces());
}
BENCHMARK(BM_ManagerRebuildThreeLevels)->Unit(benchmark::kMillisecond);

// ---- Fresh processes --------------------------------------------------------

// One timed rebuild in this process: setup untimed, then the same work as
// one iteration of the warm benchmark.
int childMain(bool cage, int levels)
{
    ZEL::SceneGraph::CageModelingNode node;
    auto owner = managerWithoutSurface(node, levels);
    ZEL::CageModeling::OperationManager& manager = *owner;
    PlainMesh plainCage;
    buildPlain(*node.cage, plainCage);
    FreshRuns::Probe probe;
    probe.start();
    std::size_t faces = 0;
    double ms = 0;
    if (cage) {
        manager.invalidateSurface();
        const auto start = std::chrono::steady_clock::now();
        manager.subdivideSurface();
        ms = millisecondsSince(start);
        faces = node.surface->n_faces();
    } else {
        const auto start = std::chrono::steady_clock::now();
        PlainMesh surface = plainCage;
        OpenMesh::Subdivider::Uniform::CatmullClarkT<PlainMesh> subdivider;
        subdivider.attach(surface);
        subdivider(levels);
        subdivider.detach();
        ms = millisecondsSince(start);
        faces = surface.n_faces();
    }
    const long faults = probe.faults();
    std::printf("%.6f %lld %zu %ld\n", ms, probe.peakGrowth(), faces, faults);
    return 0;
}

int freshMain(const QStringList& args)
{
    int runs = 7;
    QList<int> levelList = {1, 2, 3, 4, 5};
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--levels") && i + 1 < args.size()) {
            levelList.clear();
            for (const QString& l : args[++i].split(','))
                levelList << l.toInt();
        }
    }
    std::printf("fresh process per run, %d runs per side, sides interleaved in alternating "
                "order, each after the same settling run\n",
                runs);
    std::printf("%6s %8s %10s %10s %10s %10s %8s %8s %10s %10s %10s %10s\n", "levels", "faces",
                "cage min", "cage med", "om min", "om med", "min x", "med x", "cage MB", "om MB",
                "cage flt", "om flt");
    using FreshRuns::median;
    using FreshRuns::minimum;
    for (int levels : levelList) {
        std::vector<double> ms[2], mb[2], faults[2];
        double faces = 0;
        for (int r = 0; r < runs; ++r) {
            for (int side = 0; side < 2; ++side) {
                // Alternate which side goes first.
                const bool cage = (side + r) % 2 == 0;
                // "ms bytes faces faults"
                const std::vector<double> s = FreshRuns::runSettled(
                    {QStringLiteral("--child"),
                     cage ? QStringLiteral("cage") : QStringLiteral("openmesh"),
                     QString::number(levels)},
                    256);
                if (s.size() != 4) {
                    std::fprintf(stderr, "child run failed\n");
                    return 1;
                }
                ms[cage ? 0 : 1].push_back(s[0]);
                mb[cage ? 0 : 1].push_back(s[1] / (1024.0 * 1024.0));
                faults[cage ? 0 : 1].push_back(s[3]);
                faces = s[2];
            }
        }
        std::printf("%6d %8.0f %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f %10.1f %10.1f %10.0f "
                    "%10.0f\n",
                    levels, faces, minimum(ms[0]), median(ms[0]), minimum(ms[1]), median(ms[1]),
                    minimum(ms[0]) / minimum(ms[1]), median(ms[0]) / median(ms[1]), median(mb[0]),
                    median(mb[1]), median(faults[0]), median(faults[1]));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int settled = FreshRuns::settleDispatch(argc, argv); settled >= 0)
        return settled;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0 && i + 2 < argc)
            return childMain(std::strcmp(argv[i + 1], "cage") == 0, std::atoi(argv[i + 2]));
        if (std::strcmp(argv[i], "--fresh") == 0) {
            QCoreApplication app(argc, argv);
            return freshMain(app.arguments());
        }
    }
    return runBenchmarks(argc, argv);
}
