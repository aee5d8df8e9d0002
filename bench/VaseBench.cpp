// The vase dialog's OK, from the drawn figures to the finished mesh.
//
// Rotate: seven open strokes 600 px high on a 1000 x 700 canvas, whose
// outlines revolve into about 1M triangles (render, fold, trace, revolve,
// turn, normals). Solid: a filled 990 x 590 rectangle on a 1000 x 600
// canvas (render, trace, pixel test, triangulation, extrusion, normals).
//
// Reference, timed in the same iterations: a plain OpenMesh build of a
// mesh with the same vertex and face counts as the result, normals
// included: the least any generator of that mesh pays.
//
// Counters: vase_ms, reference_ms, ratio (vase / reference), faces, and
// peak_rss_mb (the process's peak resident memory after the runs).
// Targets: rotate under 3000 ms, solid under 1000 ms.

#include "plugins/lathe/VasePlugins.h"
#include "plugins/lathe/VaseWidget.h"
#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"

#include <QApplication>
#include <QFile>
#include <QLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
using ZEL::Curvalio::CurvePoint;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

// A grid of (rows x columns) vertices joined by two triangles per cell,
// with normals: the reference build of a mesh of that size.
void referenceMesh(int vertices, int faces)
{
    ZEL::OMesh mesh;
    const int columns = 1000;
    const int rows = std::max(2, vertices / columns);
    std::vector<ZEL::OMesh::VertexHandle> v;
    v.reserve(size_t(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            v.push_back(mesh.add_vertex(ZEL::Vec3(c, r, std::sin(c * 0.01))));
    int made = 0;
    for (int r = 0; r + 1 < rows && made < faces; ++r)
        for (int c = 0; c + 1 < columns && made < faces; ++c) {
            const auto a = v[r * columns + c], b = v[r * columns + c + 1];
            const auto d = v[(r + 1) * columns + c], e = v[(r + 1) * columns + c + 1];
            mesh.add_face(a, b, e);
            mesh.add_face(a, e, d);
            made += 2;
        }
    mesh.update_normals();
    benchmark::DoNotOptimize(mesh.n_faces());
}

void run(benchmark::State& state, int mode, QSize canvas, const ZEL::Plugins::VaseDesign& design)
{
    double vaseMs = 0.0, referenceMs = 0.0, faces = 0.0;
    for (auto _ : state) {
        ZEL::Plugins::VaseWidget dialog;
        dialog.editor()->canvasWidget()->setFixedSize(canvas);
        dialog.show();
        dialog.layout()->activate();
        ZEL::Plugins::VasePlugins::applyDesign(design, dialog);
        if (mode == 1)
            dialog.slotRotate();

        auto start = Clock::now();
        dialog.slotOk();
        const std::shared_ptr<ZEL::OMesh> result = dialog.takeResult();
        vaseMs += msSince(start);
        const int vertices = result ? int(result->n_vertices()) : 0;
        faces = result ? double(result->n_faces()) : 0.0;

        start = Clock::now();
        referenceMesh(vertices, int(faces));
        referenceMs += msSince(start);
    }
    const double n = double(state.iterations());
    state.counters["vase_ms"] = vaseMs / n;
    state.counters["reference_ms"] = referenceMs / n;
    state.counters["ratio"] = vaseMs / referenceMs;
    state.counters["faces"] = faces;
    state.counters["peak_rss_mb"] = peakResidentMb();
}

ZEL::Plugins::VaseFigureRecord record(int type, ZEL::Curvalio::CurvePoints points, int closed)
{
    ZEL::Plugins::VaseFigureRecord f;
    f.typeId = type;
    f.points = points;
    f.closed = closed;
    f.pressSide = 1;
    return f;
}

void BM_RotateOk(benchmark::State& state)
{
    ZEL::Plugins::VaseDesign design;
    for (int k = 0; k < 7; ++k) {
        const double x = 80 + 55 * k;
        design.figures << record(0, {CurvePoint(x, 50, 0), CurvePoint(x, 650, 0)}, 0);
    }
    design.mode = 1;
    run(state, 1, QSize(1000, 700), design);
}
BENCHMARK(BM_RotateOk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SolidOk(benchmark::State& state)
{
    ZEL::Plugins::VaseDesign design;
    design.figures << record(1, {CurvePoint(5, 5, 0), CurvePoint(995, 595, 0)}, 1);
    design.mode = 2;
    run(state, 2, QSize(1000, 600), design);
}
BENCHMARK(BM_SolidOk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
