// OFF import: a text file of 800,000 triangles read into a model through
// ParserOpenMeshIO (check, read, normals, bounding box) against the mesh
// library's own read_mesh of the same file. The file is written by the
// library, as exporters write OFF: one vertex and one face per line.
//
// Fresh processes (see support/FreshRuns.h):
//   off_read_bench --make FILE
//   off_read_bench --fresh RUNS FILE FACES

// The colour conversions must precede the mesh library's IO headers.
#include "common/meshfile/OMeshColorCast.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"
#include "support/FreshRuns.h"
#include "support/MeshReads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

constexpr unsigned Faces = 800000;

bool writeOff(const QString& path)
{
    omlog().disable();  // the writer reports every file it writes
    const auto mesh = ZEL::MeshGenerate::torus(800, 500, 0.0);
    return OpenMesh::IO::write_mesh(*mesh, QFile::encodeName(path).toStdString())
           && mesh->n_faces() == Faces;
}

const QString& offFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("torus.off"));
        return writeOff(p) ? p : QString();
    }();
    return path;
}

using MeshReads::readModel;

bool readWithLibrary(const std::string& path)
{
    return MeshReads::readWithLibrary(path, Faces);
}

void BM_ParserOpenMeshIO(benchmark::State& state)
{
    const std::string path = offFile().toStdString();
    for (auto _ : state)
        if (!readModel(path)) {
            state.SkipWithError("read failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * Faces);
}

void BM_OpenMeshReadMesh(benchmark::State& state)
{
    const std::string path = offFile().toStdString();
    for (auto _ : state)
        if (!readWithLibrary(path)) {
            state.SkipWithError("read failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * Faces);
}

}  // namespace

BENCHMARK(BM_ParserOpenMeshIO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMeshReadMesh)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0)
        return writeOff(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    const std::vector<FreshRuns::Case> cases = {
        {"model (ours)", readModel},
        {"read_mesh (reference)", readWithLibrary},
    };
    return FreshRuns::runMain(argc, argv, cases);
}
