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

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <vector>

namespace {

// A closed torus of 2 * a * b triangles, the way a slicer-bound scan or CAD
// export looks: every vertex shared by six triangles.
std::vector<char> torusStl(int a, int b)
{
    std::vector<float> points(static_cast<std::size_t>(a) * b * 3);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            const double u = 2 * M_PI * i / a, v = 2 * M_PI * j / b;
            float* p = &points[(static_cast<std::size_t>(i) * b + j) * 3];
            p[0] = static_cast<float>((40 + 10 * std::cos(v)) * std::cos(u));
            p[1] = static_cast<float>((40 + 10 * std::cos(v)) * std::sin(u));
            p[2] = static_cast<float>(10 * std::sin(v));
        }
    auto put32 = [](char* at, quint32 value) {
        const quint32 le = qToLittleEndian(value);
        std::memcpy(at, &le, 4);
    };
    const quint32 n = static_cast<quint32>(2 * a * b);
    std::vector<char> out(84 + 50 * static_cast<std::size_t>(n), '\0');
    put32(out.data() + 80, n);
    char* record = out.data() + 84;
    auto corner = [&](char*& at, int i, int j) {
        const float* p = &points[(static_cast<std::size_t>(i % a) * b + j % b) * 3];
        for (int k = 0; k < 3; ++k) {
            quint32 bits;
            std::memcpy(&bits, p + k, 4);
            put32(at, bits);
            at += 4;
        }
    };
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            char* at = record + 12;
            corner(at, i, j), corner(at, i + 1, j), corner(at, i + 1, j + 1);
            record += 50;
            at = record + 12;
            corner(at, i, j), corner(at, i + 1, j + 1), corner(at, i, j + 1);
            record += 50;
        }
    return out;
}

// The records of an STL file in a fixed random order.
void shuffleRecords(std::vector<char>& stl)
{
    const std::size_t n = (stl.size() - 84) / 50;
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20261213));
    std::vector<char> out(stl.begin(), stl.begin() + 84);
    out.resize(stl.size());
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(out.data() + 84 + 50 * i, stl.data() + 84 + 50 * order[i], 50);
    stl.swap(out);
}

std::vector<char> benchStl(int triangles, bool shuffled)
{
    const int b = triangles >= 1000000 ? 500 : 200;
    const int a = triangles / (2 * b);
    std::vector<char> bytes = torusStl(a, b);
    if (shuffled)
        shuffleRecords(bytes);
    return bytes;
}

bool writeFile(const QString& path, const std::vector<char>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(bytes.data(), static_cast<qint64>(bytes.size()))
                  == static_cast<qint64>(bytes.size());
}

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
    if (!writeFile(path, benchStl(triangles, shuffled)))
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
    if (argc >= 4 && std::strcmp(argv[1], "--make") == 0) {
        const bool shuffled = argc >= 5 && std::strcmp(argv[4], "shuffled") == 0;
        return writeFile(QString::fromLocal8Bit(argv[2]), benchStl(std::atoi(argv[3]), shuffled))
                   ? 0
                   : 1;
    }
    const std::vector<FreshRuns::Case> cases = {
        {"model (ours)", readModel},
        {"read_mesh (reference)", readWithLibrary},
    };
    return FreshRuns::runMain(argc, argv, cases);
}
