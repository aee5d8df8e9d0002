// The cage plug-in's surface rebuild: a copy of an all-smooth cage of 480
// quads (a 24 x 20 torus), then N levels of the sharp-edge subdivision,
// against OpenMesh's uniform Catmull-Clark subdivider on the same cage in
// a plain OpenMesh polygon mesh (copy, then N levels), both timed in the
// same iterations. Only time and face counts compare: the vertex rules
// differ, so the positions do too.
//
// Counters: cage_ms, openmesh_ms, ratio (cage / openmesh; target <= 1.0),
// faces of each. A second benchmark is the manager's rebuild at 3 levels,
// which an interactive drag pays per step (target: under 30 ms).

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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
    ZEL::CageModeling::OperationManager manager(&node);
    buildCage(*node.cage);
    manager.levels = static_cast<int>(state.range(0));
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
BENCHMARK(BM_CageSubdivisionAgainstOpenMesh)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ManagerRebuildThreeLevels(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    ZEL::CageModeling::OperationManager manager(&node);
    buildCage(*node.cage);
    for (auto _ : state) {
        manager.invalidateSurface();
        manager.subdivideSurface();
    }
    state.counters["faces"] = static_cast<double>(node.surface->n_faces());
}
BENCHMARK(BM_ManagerRebuildThreeLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
