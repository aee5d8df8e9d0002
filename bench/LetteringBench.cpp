// The text pipeline (draw, grid mesh, spike trim, six smoothing passes,
// outline loops, re-mesh, scale, extrusion) for 20 characters on one line
// (target: under 2 s) and three lines of 50 (target: under 5 s). Counters:
// total_ms, the re-mesh's part remesh_ms and its share of the total, and
// triangle_ms, Triangle's own time for the same loops and markers (a bare
// call on the arrays the triangulator hands it), with ratio = remesh /
// triangle. peak_rss_MB is the process's peak resident size so far.

#include "plugins/lettering/text/TextMeshBuilder.h"
#include "plugins/triwrap/FilledShapeMesh.h"
#include "plugins/triwrap/PlanarTriangulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstring>

extern "C" {
#include <triangle.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using ZEL::Trelsim::TextMeshBuilder;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double bareTriangle(ZEL::PlanarTriangulator::ProjectedInput& in, const QByteArray& switches)
{
    triangulateio inIo;
    triangulateio outIo;
    std::memset(&inIo, 0, sizeof inIo);
    std::memset(&outIo, 0, sizeof outIo);
    inIo.pointlist = in.points.data();
    inIo.numberofpoints = static_cast<int>(in.points.size() / 2);
    inIo.segmentlist = in.segments.data();
    inIo.numberofsegments = static_cast<int>(in.segments.size() / 2);
    inIo.holelist = in.holes.empty() ? nullptr : in.holes.data();
    inIo.numberofholes = static_cast<int>(in.holes.size() / 2);
    QByteArray sw = switches;
    const auto t0 = Clock::now();
    triangulate(sw.data(), &inIo, &outIo, nullptr);
    const double s = since(t0);
    void* arrays[] = {outIo.pointlist, outIo.pointmarkerlist, outIo.trianglelist,
                      outIo.segmentlist, outIo.segmentmarkerlist};
    for (void* p : arrays)
        if (p)
            trifree(p);
    return s;
}

void BM_Text(benchmark::State& state, const QString& text)
{
    const QFont font(QStringLiteral("DejaVu Sans"));
    double total = 0;
    double remesh = 0;
    double bare = 0;
    size_t faces = 0;
    for (auto _ : state) {
        ZEL::OMesh mesh;
        auto t0 = Clock::now();
        TextMeshBuilder::buildTextMesh(text, font, 30.0, mesh);
        total += since(t0);
        faces = mesh.n_faces();

        // The same loops again, for the re-mesh and Triangle alone.
        state.PauseTiming();
        ZEL::OMesh work;
        TextMeshBuilder::gridMesh(TextMeshBuilder::renderText(text, font), work);
        TextMeshBuilder::removeSpikes(work);
        for (int pass = 0; pass < 6; ++pass)
            ZEL::FilledShapeMesh::smoothMesh(work);
        ZEL::OutlineList loops;
        ZEL::PointList holes;
        TextMeshBuilder::outlineLoops(work, loops, holes);
        ZEL::PointList points;
        ZEL::SegmentList segments;
        for (const auto& loop : loops) {
            const int first = points.size();
            points += loop;
            for (int k = 1; k <= loop.size(); ++k)
                segments.append(qMakePair(first + k - 1, first + (k % loop.size())));
        }
        ZEL::PlanarTriangulator triangulator;
        ZEL::PlanarTriangulator::ProjectedInput projected;
        triangulator.projectInput(points, segments, holes, projected);
        state.ResumeTiming();

        t0 = Clock::now();
        ZEL::FilledShapeMesh::remeshOutline(loops, holes, work);
        remesh += since(t0);
        bare += bareTriangle(projected, triangulator.switchString().toLatin1());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["total_ms"] = 1000.0 * total / n;
    state.counters["remesh_ms"] = 1000.0 * remesh / n;
    state.counters["remesh_share"] = remesh / total;
    state.counters["triangle_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = remesh / bare;
    state.counters["faces"] = static_cast<double>(faces);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
}

void BM_Text20Characters(benchmark::State& state)
{
    BM_Text(state, QStringLiteral("Tarvo prints Text 20"));
}
BENCHMARK(BM_Text20Characters)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextThreeLinesOf50(benchmark::State& state)
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456");
    BM_Text(state, line.left(50) + QLatin1Char('\n') + line.left(50) + QLatin1Char('\n')
                       + line.left(50));
}
BENCHMARK(BM_TextThreeLinesOf50)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
