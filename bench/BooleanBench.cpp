// Mesh booleans: union, intersection and difference of two overlapping
// spheres, with the program's BSP engine and with CGAL's corefinement
// booleans on the same meshes.
//
// The sphere pairs run from 960 to 101760 faces per operand; each engine's
// growth with the face count is fitted by the library (the _BigO rows).
// Sphere(64) gives the 3968-face case, sphere(320) the one of about 100k.
// The peak_rss_MB counter is the process's peak resident size so far; for
// the memory of the largest case run it alone, e.g.
//   BooleanBench --benchmark_filter='BSP_Union/712'
// (two spheres of 505520 faces: about a million polygons).

#include "app/model/MeshBoolean.h"
#include "app/model/MeshGenerate.h"

#include "common/OMesh.h"

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include <QtGlobal>

#include <sys/resource.h>

#include <map>
#include <memory>
#include <utility>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

enum class Op { Union, Intersection, Difference };

// The second sphere is moved off the axes so that no vertex of one lies on
// a face plane of the other.
const ZEL::Vec3 kOffset(5.3, 3.1, 2.7);

struct Pair {
    std::shared_ptr<ZEL::OMesh> a;
    std::shared_ptr<ZEL::OMesh> b;
    CgalMesh ca;
    CgalMesh cb;
};

CgalMesh toCgal(const ZEL::OMesh& m)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> v;
    v.reserve(m.n_vertices());
    for (auto vh : m.vertices()) {
        const ZEL::Vec3& p = m.point(vh);
        v.push_back(out.add_vertex(Kernel::Point_3(p.raw(0), p.raw(1), p.raw(2))));
    }
    for (auto fh : m.faces()) {
        std::vector<CgalMesh::Vertex_index> f;
        for (auto fv : m.fv_range(fh))
            f.push_back(v[static_cast<size_t>(fv.idx())]);
        out.add_face(f);
    }
    return out;
}

// Sphere pairs by segment count, made once.
const Pair& pair(int segments)
{
    static std::map<int, Pair> pairs;
    auto it = pairs.find(segments);
    if (it == pairs.end()) {
        Pair p;
        p.a = ZEL::MeshGenerate::sphere(segments, 10.0);
        p.b = std::make_shared<ZEL::OMesh>(*p.a);
        for (auto v : p.b->vertices())
            p.b->point(v) += kOffset;
        p.ca = toCgal(*p.a);
        p.cb = toCgal(*p.b);
        it = pairs.emplace(segments, std::move(p)).first;
    }
    return it->second;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BSP(benchmark::State& state, Op op)
{
    const Pair& p = pair(static_cast<int>(state.range(0)));
    size_t faces = 0;
    int open = 0;
    for (auto _ : state) {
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
        faces = r->n_faces();
        open = engine.openEdges();
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(static_cast<int64_t>(p.a->n_faces()));
    state.counters["faces_in"] = static_cast<double>(p.a->n_faces());
    state.counters["faces_out"] = static_cast<double>(faces);
    state.counters["open_edges"] = open;
    state.counters["peak_rss_MB"] = peakRssMB();
}

void BM_CGAL(benchmark::State& state, Op op)
{
    const Pair& p = pair(static_cast<int>(state.range(0)));
    size_t faces = 0;
    for (auto _ : state) {
        // Corefinement refines its operands in place: each run gets copies.
        state.PauseTiming();
        CgalMesh a = p.ca;
        CgalMesh b = p.cb;
        CgalMesh out;
        state.ResumeTiming();
        bool ok = false;
        switch (op) {
        case Op::Union:
            ok = PMP::corefine_and_compute_union(a, b, out);
            break;
        case Op::Intersection:
            ok = PMP::corefine_and_compute_intersection(a, b, out);
            break;
        case Op::Difference:
            ok = PMP::corefine_and_compute_difference(a, b, out);
            break;
        }
        if (!ok)
            state.SkipWithError("corefinement failed");
        faces = out.number_of_faces();
        benchmark::DoNotOptimize(out);
    }
    state.SetComplexityN(static_cast<int64_t>(p.a->n_faces()));
    state.counters["faces_in"] = static_cast<double>(p.a->n_faces());
    state.counters["faces_out"] = static_cast<double>(faces);
    state.counters["peak_rss_MB"] = peakRssMB();
}

// Segments around the axis: 960, 3968, 16128, 36480, 64512 and 101760
// faces per sphere.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int segments : {32, 64, 128, 192, 256, 320})
        b->Arg(segments);
    b->Unit(benchmark::kMillisecond)->Complexity();
}

// The million-polygon case, for time and memory: two spheres of 505520
// faces each.
void large(benchmark::internal::Benchmark* b)
{
    b->Arg(712)->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK_CAPTURE(BM_BSP, Union, Op::Union)->Apply(sizes);
BENCHMARK_CAPTURE(BM_BSP, Intersection, Op::Intersection)->Apply(sizes);
BENCHMARK_CAPTURE(BM_BSP, Difference, Op::Difference)->Apply(sizes);
BENCHMARK_CAPTURE(BM_CGAL, Union, Op::Union)->Apply(sizes);
BENCHMARK_CAPTURE(BM_CGAL, Intersection, Op::Intersection)->Apply(sizes);
BENCHMARK_CAPTURE(BM_CGAL, Difference, Op::Difference)->Apply(sizes);
BENCHMARK_CAPTURE(BM_BSP, UnionLarge, Op::Union)->Apply(large);

int main(int argc, char** argv)
{
    // The intersection writes a progress line to the debug log; keep the
    // table readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
