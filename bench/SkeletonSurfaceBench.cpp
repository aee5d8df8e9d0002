// Surface generation of the skeleton-ball plug-in, on a 40-node helix
// skeleton whose grid holds about 4.5 M samples:
// - field sampling by splatting against the plain loop over every ball at
//   every sample (same grid, identical samples);
// - polygonising the same samples against OpenVDB's volumeToMesh on one
//   thread;
// - the whole generation (field, surface, smoothing, normals), with the
//   process's peak resident memory as a counter;
// - a plate of 9,998 just-touching balls whose estimate passes the triangle
//   bound but whose surface does not: the build stops at the bound (run it
//   alone, --benchmark_filter=BM_PlatePastTheBound, for its peak memory).
#include "common/OMesh.h"
#include "plugins/skelmesh/core/IsoSurfaceGrid.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SurfaceBuilder.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Dense.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

// Sends stdout to /dev/null while alive (the generator prints diagnostics).
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved = -1;
};

void makeHelix(SkeletonBalls& s)
{
    Node* prev = nullptr;
    for (int i = 0; i < 40; ++i) {
        const double t = i * 0.25;
        Node* node = s.addNode(Vec3(1.3 * std::cos(t), 1.3 * std::sin(t), -1.3 + i * 0.065), 0.12 + 0.06 * std::sin(i * 0.9));
        if (prev)
            s.addEdge(prev, node);
        prev = node;
    }
    s.refresh();
}

// A grid set up once (stdout of the set-up silenced).
IsoSurfaceGrid& sharedGrid()
{
    static IsoSurfaceGrid grid;
    static bool ready = false;
    if (!ready) {
        static SkeletonBalls skeleton;
        makeHelix(skeleton);
        QuietStdout quiet;
        grid.setUp(skeleton);
        ready = true;
    }
    return grid;
}

void setSamples(benchmark::State& state, const IsoSurfaceGrid& grid)
{
    state.counters["samples"] = double(grid.sampleCount());
    state.counters["balls"] = double(grid.centres.size());
}

void BM_FieldSplatting(benchmark::State& state)
{
    IsoSurfaceGrid& grid = sharedGrid();
    for (auto _ : state) {
        grid.sampleBySplatting(grid.centres, grid.radii, false);
        benchmark::DoNotOptimize(grid.samples.data());
    }
    setSamples(state, grid);
}

void BM_FieldPlainLoop(benchmark::State& state)
{
    IsoSurfaceGrid& grid = sharedGrid();
    IsoSurfaceGrid copy = grid;
    for (auto _ : state) {
        copy.sampleByLoop(grid.centres, grid.radii);
        benchmark::DoNotOptimize(copy.samples.data());
    }
    grid.sampleBySplatting(grid.centres, grid.radii, false);
    state.counters["identical"] = copy.samples == grid.samples ? 1 : 0;
    setSamples(state, grid);
}

void BM_ExtractOurs(benchmark::State& state)
{
    const IsoSurfaceGrid& grid = sharedGrid();
    std::vector<double> xs, ys, zs;
    std::vector<int> indices;
    int triangles = 0;
    for (auto _ : state) {
        grid.extractMesh(xs, ys, zs, triangles, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = triangles;
    setSamples(state, grid);
}

void BM_ExtractOpenVdb(benchmark::State& state)
{
    const IsoSurfaceGrid& grid = sharedGrid();
    openvdb::initialize();
    tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    // The same samples as a sparse grid (negated: OpenVDB's inside is
    // negative), built outside the timing.
    const int nx = grid.cellCount[0], ny = grid.cellCount[1], nz = grid.cellCount[2];
    openvdb::CoordBBox box(openvdb::Coord(0, 0, 0), openvdb::Coord(nx - 1, ny - 1, nz - 1));
    openvdb::tools::Dense<float, openvdb::tools::LayoutXYZ> dense(box);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                dense.setValue(openvdb::Coord(i, j, k), -grid.samples[grid.index(i, j, k)]);
    auto vdb = openvdb::FloatGrid::create(0.1f);
    openvdb::tools::copyFromDense(dense, *vdb, 0.0f);
    vdb->setTransform(openvdb::math::Transform::createLinearTransform(grid.cellSize));
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    for (auto _ : state) {
        openvdb::tools::volumeToMesh(*vdb, points, triangles, quads, 0.0, 0.0, true);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["triangles"] = double(triangles.size() + 2 * quads.size());
    setSamples(state, grid);
}

void BM_WholeGeneration(benchmark::State& state)
{
    SkeletonBalls skeleton;
    makeHelix(skeleton);
    OMesh mesh;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            buildSkeletonSurface(skeleton, mesh);
            benchmark::DoNotOptimize(mesh.n_faces());
        }
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["faces"] = double(mesh.n_faces());
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_PlatePastTheBound(benchmark::State& state)
{
    constexpr double radius = 0.074;
    SkeletonBalls skeleton;
    for (int i = 0; i < 9998; ++i)
        skeleton.addNode(Vec3(2 * radius * (i % 100), 2 * radius * (i / 100), 0.0), radius);
    skeleton.refresh();
    OMesh mesh;
    SurfaceResult result;
    {
        QuietStdout quiet;
        for (auto _ : state)
            result = buildSkeletonSurface(skeleton, mesh);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["refused"] = result.status == SurfaceResult::TooDetailed ? 1 : 0;
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_FieldSplatting)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FieldPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExtractOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExtractOpenVdb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeGeneration)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlatePastTheBound)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
