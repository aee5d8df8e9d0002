// Undo in a cage design is a replay from the primitive. A design of 200
// mixed records (extrusions, moves, face, edge, free and corner splits,
// smoothing, merges, deletions) grows the cube to about a thousand
// elements (vertices, edges and faces); replaying it, without the final
// surface rebuild, is timed against the least a replayed step does: the
// same number of OpenMesh garbage_collection plus update_normals calls on
// the final cage, in the same iterations.
//
// Counters: replay_ms, reference_ms, ratio (replay / reference; target
// <= 2), elements of the final cage, records. The second benchmark is one
// whole undo of the last record, surface rebuild at 3 levels included
// (target: under 50 ms).
//
// The third reads a long stored design of mixed records (1,000 to 100,000:
// splits of every kind, extrusions, merges, deletions, moves, smoothing),
// as opening it does, without the surface. Its reference is a constant
// amount of OpenMesh work per record: the last face of the final cage deleted
// and added again (no compaction) per record. A replay linear in its
// records keeps the ratio about the same across the sizes. Run one size
// per process (--benchmark_filter=LongMixedDesign/10000) for a fresh
// process.

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/CageSplitPoint.h"
#include "plugins/cagebox/core/MergeCage.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using ZEL::QMesh;
using ZEL::CageModeling::CageOperationRecord;
using ZEL::CageModeling::CageSplitPoint;
using ZEL::CageModeling::splitPointOnSide;
using ZEL::CageModeling::OperationManager;

constexpr int kRecords = 200;

CageOperationRecord record(int type, int mode, int pickType, int element, double z = 0,
                           double value = 0)
{
    CageOperationRecord r;
    r.type = type;
    r.mode = mode;
    r.pickType = pickType;
    r.element = element;
    r.z = z;
    r.value = value;
    return r;
}

// Adds a record and applies it to the cage, as a committing tool does.
void push(OperationManager& m, const CageOperationRecord& r,
          const QList<CageSplitPoint>& points = {})
{
    m.addRecord(r);
    if (!points.isEmpty())
        m.setSplitPoints(points);
    m.rebuildToStep(m.historySize(), false);
}

// Pushes one record of a kind both designs use, on elements drawn by any:
// 0 a face split, 1 an extrusion moved out, 2 an edge split, 3 a vertex
// move, 4 an edge smoothing, 6 a free split across a face of four or more
// sides (with splitSmallFaces a plain face split on a smaller face), 7 a
// corner split, anything else a face deletion.
template <typename Any>
void pushKind(OperationManager& m, int kind, int step, Any& any, bool splitSmallFaces)
{
    const QMesh& cage = *m.cage;
    const int faces = static_cast<int>(cage.n_faces());
    switch (kind) {
    case 0:
        push(m, record(3, 1, 1, any(faces), 0, 0.5));
        break;
    case 1:
        push(m, record(0, 0, 1, any(faces)));
        push(m, record(0, 1, 1, static_cast<int>(cage.n_faces()) - 1, 0.2));
        break;
    case 2:
        push(m, record(3, 1, 2, any(cage.n_edges()), 0, 0.3));
        break;
    case 3:
        push(m, record(1, 0, 4, any(cage.n_vertices()), 0.05));
        break;
    case 4:
        push(m, record(2, step % 2, 2, any(cage.n_edges()), 0, step % 4 < 2 ? 0 : 1));
        break;
    case 6: {
        const int f = any(faces);
        if (cage.valence(QMesh::FaceHandle(f)) >= 4)
            push(m, record(3, -1, 1, f, 0, 0.5),
                 {splitPointOnSide(cage, f, 0, false), splitPointOnSide(cage, f, 2, false)});
        else if (splitSmallFaces)
            push(m, record(3, 1, 1, f, 0, 0.4));
        break;
    }
    case 7:
        push(m, record(3, 1, 4, any(cage.n_vertices()), 0, 0.25));
        break;
    default:
        push(m, record(4, 0, 1, any(faces)));
        break;
    }
}

// A fixed mixed design: splits and extrusions grow the cage first, then
// every kind of record in turn.
void buildDesign(OperationManager& m)
{
    std::mt19937 random(20261213);
    const QMesh& cage = *m.cage;
    auto any = [&random](std::size_t n) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    while (m.historySize() < kRecords) {
        const int step = m.historySize();
        const int kind = step < 40 ? step % 3 : step % 9;
        if (kind != 5) {
            pushKind(m, kind, step, any, false);
            continue;
        }
        // The first edge from a random start that merges.
        const int n = static_cast<int>(cage.n_edges());
        const int start = any(n);
        for (int i = 0; i < n; ++i) {
            QMesh copy = cage;
            const int e = (start + i) % n;
            if (ZEL::CageModeling::MergeCage().mergeEdge(&copy, e, true)) {
                push(m, record(5, 1, 2, e));
                break;
            }
        }
    }
}

// A long mixed design of `records` records, applied as it is made. The
// elements are random; a merge that does not apply leaves the cage as it is.
QStringList longMixedDesign(int records)
{
    ZEL::SceneGraph::CageModelingNode node;
    OperationManager m(&node);
    m.initType = 0;
    m.levels = -1;
    m.newDesign();
    std::mt19937 random(7);
    const QMesh& cage = *m.cage;
    auto any = [&random](std::size_t n) {
        return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    while (m.historySize() < records) {
        const int step = m.historySize();
        const int kind = step % 12;
        if (kind == 5 || kind == 9)
            push(m, record(5, step % 2, 2, any(cage.n_edges())));
        else if (kind == 8)
            push(m, record(5, 1, 4, any(cage.n_vertices())));
        else
            pushKind(m, kind, step, any, true);
    }
    QStringList lines;
    m.writeDesignRecords(lines);
    return lines;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_CageReplayAgainstOpenMeshCompaction(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    OperationManager manager(&node);
    manager.initType = 0;
    manager.newDesign();
    buildDesign(manager);
    const QMesh final = *node.cage;
    const int records = manager.historySize();
    double replay = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int step = 0; step <= records; ++step)
            manager.rebuildToStep(step, false);
        benchmark::DoNotOptimize(node.cage->n_vertices());
        replay += millisecondsSince(start);

        QMesh copy = final;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < records; ++i) {
            copy.garbage_collection(true, true, true);
            copy.update_normals();
        }
        benchmark::DoNotOptimize(copy.n_vertices());
        reference += millisecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["replay_ms"] = replay / n;
    state.counters["reference_ms"] = reference / n;
    state.counters["ratio"] = replay / reference;
    state.counters["elements"]
        = static_cast<double>(final.n_vertices() + final.n_edges() + final.n_faces());
    state.counters["records"] = records;
    state.counters["unfit"] = manager.unfitRecords;
}
BENCHMARK(BM_CageReplayAgainstOpenMeshCompaction)->Unit(benchmark::kMillisecond);

void BM_CageWholeUndo(benchmark::State& state)
{
    ZEL::SceneGraph::CageModelingNode node;
    OperationManager manager(&node);
    manager.initType = 0;
    manager.newDesign();
    buildDesign(manager);
    manager.refresh();
    for (auto _ : state) {
        manager.undo();
        state.PauseTiming();
        manager.redo();
        state.ResumeTiming();
    }
    state.counters["surface_faces"] = static_cast<double>(node.surface->n_faces());
}
BENCHMARK(BM_CageWholeUndo)->Unit(benchmark::kMillisecond);

void BM_CageLongMixedDesign(benchmark::State& state)
{
    const QStringList lines = longMixedDesign(static_cast<int>(state.range(0)));
    ZEL::SceneGraph::CageModelingNode node;
    OperationManager manager(&node);
    manager.levels = -1;
    double replay = 0.0;
    double reference = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        manager.readDesignRecords(lines);
        benchmark::DoNotOptimize(node.cage->n_vertices());
        replay += millisecondsSince(start);

        QMesh copy = *node.cage;
        const int records = manager.historySize();
        std::vector<QMesh::VertexHandle> corners;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < records; ++i) {
            // The face added last, never a deleted one.
            const QMesh::FaceHandle f(static_cast<int>(copy.n_faces()) - 1);
            corners.assign(copy.fv_begin(f), copy.fv_end(f));
            copy.OMesh::delete_face(f, false);
            copy.add_face(corners);
        }
        benchmark::DoNotOptimize(copy.n_faces());
        reference += millisecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["replay_ms"] = replay / n;
    state.counters["reference_ms"] = reference / n;
    state.counters["ratio"] = replay / reference;
    state.counters["elements"] = static_cast<double>(node.cage->n_vertices() + node.cage->n_edges()
                                                     + node.cage->n_faces());
    state.counters["records"] = manager.historySize();
    state.counters["unfit"] = manager.unfitRecords;
}
BENCHMARK(BM_CageLongMixedDesign)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
