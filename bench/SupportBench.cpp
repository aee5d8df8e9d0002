// Support generation with the default settings on a 20k-face sphere of
// 60 mm standing on the bed (its lower half is all overhang), against
// reading the same model with the mesh library alone. Counters: poles
// written and progress updates sent.

#include "app/print/Config.h"
#include "app/print/Support.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A UV sphere of radius 30 mm resting on the bed: 2 * 100 * 100 faces.
const QString& sphereFile()
{
    // Written once per process. An empty `path` means not written yet, and the folder lives until
    // exit.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.path() + QStringLiteral("/sphere.stl");
    OpenMesh::TriMesh_ArrayKernelT<> mesh;
    const int rings = 100, segments = 100;
    std::vector<OpenMesh::VertexHandle> v;
    // There are rings + 1 rows of 100 vertices, 10100 in all. Row i = 0 sits at z = 60 and row i =
    // rings at z = 0, and each of these rows collapses to one point because sin(t) = 0.
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double t = M_PI * i / rings, p = 2 * M_PI * j / segments;
            v.push_back(mesh.add_vertex({float(30 * std::sin(t) * std::cos(p)),
                                         float(30 * std::sin(t) * std::sin(p)),
                                         float(30 + 30 * std::cos(t))}));
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The modulo wraps the last segment back to the first. c and d are the same two
            // columns one ring further down.
            const int a = i * segments + j, b = i * segments + (j + 1) % segments;
            const int c = a + segments, d = b + segments;
            // Two faces per quad give 2 * 100 * 100 = 20000. The faces at the pole rows have two
            // corners at the same point.
            mesh.add_face(v[a], v[c], v[d]);
            mesh.add_face(v[a], v[d], v[b]);
        }
    OpenMesh::IO::write_mesh(mesh, path.toStdString(), OpenMesh::IO::Options::Binary);
    return path;
}

void BM_GenerateSupport(benchmark::State& state)
{
    // The settings are set up before generate runs and freed after the last run.
    Config::instance();
    Config::initSettings();
    QTemporaryDir out;
    ZEL::Support support;
    support.inputPath = sphereFile();
    support.outputPath = out.path() + QStringLiteral("/s.stl");
    int updates = 0;
    // `updates` is reset each iteration, so the counter reports the last run only.
    QObject::connect(&support, &ZEL::Support::signal_set_pos, [&](int) { ++updates; });
    for (auto _ : state) {
        updates = 0;
        if (!support.generate())
            state.SkipWithError("support generation failed");
    }
    const qint64 size = QFile(support.outputPath).size();
    // Poles are counted from the output size: an 84-byte header and count, then 50 bytes per
    // triangle, taken as 16 fixed triangles plus 64 per pole. For example, 84 + 800 + 2 * 3200
    // bytes gives 2.
    state.counters["poles"] = double(size - 84 - 16 * 50) / (64 * 50);
    state.counters["progress_updates"] = updates;
    delete Config::instance();
}
BENCHMARK(BM_GenerateSupport)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadModelOnly(benchmark::State& state)
{
    for (auto _ : state) {
        OpenMesh::TriMesh_ArrayKernelT<> mesh;
        OpenMesh::IO::Options options = OpenMesh::IO::Options::Binary;
        // The read's result is not checked. Only the face count is kept from being optimized away.
        OpenMesh::IO::read_mesh(mesh, sphereFile().toStdString(), options);
        benchmark::DoNotOptimize(mesh.n_faces());
    }
}
BENCHMARK(BM_ReadModelOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
