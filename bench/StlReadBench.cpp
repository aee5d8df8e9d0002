// Binary STL import: a file read into a model through ParserOpenMeshIO
// (parse, weld, mesh, normals, bounding box) against the mesh library's own
// read_mesh of the same file. The files are made here, in a temporary
// folder, and never kept: the triangles of a torus in order, and the same
// triangles shuffled (as many exporters write them), which defeats any
// locality of the vertex welding.
//
// Fresh processes (see support/FreshRuns.h):
//   stl_read_bench --make FILE TRIANGLES [shuffled]
//   stl_read_bench --fresh RUNS FILE TRIANGLES

#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/OMeshColorCast.h"
#include "support/FreshRuns.h"
#include "support/MeshReads.h"
#include "support/TorusStl.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <memory>

namespace {

// The benchmark file of about the given number of triangles.
QString stlFile(int triangles, bool shuffled)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, bool>, QString> files;
    auto it = files.find({triangles, shuffled});
    if (it != files.end())
        return it->second;
    const QString path
        = dir.path()
          + QStringLiteral("/torus%1%2.stl").arg(triangles).arg(shuffled ? "s" : "");
    if (!TorusStl::write(path, TorusStl::file(triangles, shuffled)))
        return QString();
    files[{triangles, shuffled}] = path;
    return path;
}

using MeshReads::readModel;

bool readWithLibrary(const std::string& path)
{
    return MeshReads::readWithLibrary(path);
}

void BM_ParserOpenMeshIO(benchmark::State& state)
{
    const QString path = stlFile(static_cast<int>(state.range(0)), state.range(1) != 0);
    QObject scene;
    ZEL::ParserOpenMeshIO parser(&scene);
    for (auto _ : state) {
        QList<ZEL::Model3D*> out;
        if (!parser.read(path, out) || out.size() != 1) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(out[0]->boundingBox());
        state.PauseTiming();
        qDeleteAll(out);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenMeshReadMesh(benchmark::State& state)
{
    const std::string path
        = QFile::encodeName(stlFile(static_cast<int>(state.range(0)), state.range(1) != 0))
              .toStdString();
    for (auto _ : state) {
        auto mesh = std::make_unique<ZEL::OMesh>();
        OpenMesh::IO::Options options;
        if (!OpenMesh::IO::read_mesh(*mesh, path, options)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(mesh->n_faces());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Arguments: triangles, shuffled.
BENCHMARK(BM_ParserOpenMeshIO)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMeshReadMesh)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int made = TorusStl::makeFromArguments(argc, argv); made >= 0)
        return made;
    const std::vector<FreshRuns::Case> cases = {
        {"model (ours)", readModel},
        {"read_mesh (reference)", readWithLibrary},
    };
    return FreshRuns::runMain(argc, argv, cases);
}
