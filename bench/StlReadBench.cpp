// Binary STL import: a file read into a model through ParserOpenMeshIO
// (parse, weld, mesh, normals, bounding box) against the mesh library's own
// read_mesh of the same file. The files are made here, in a temporary
// folder, and never kept.

#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/OMeshColorCast.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <map>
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

// The benchmark file of about the given number of triangles.
QString stlFile(int triangles)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(triangles);
    if (it != files.end())
        return it->second;
    const int b = triangles >= 1000000 ? 500 : 200;
    const int a = triangles / (2 * b);
    const QString path = dir.path() + QStringLiteral("/torus%1.stl").arg(triangles);
    QFile f(path);
    const std::vector<char> bytes = torusStl(a, b);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
        return QString();
    files[triangles] = path;
    return path;
}

void BM_ParserOpenMeshIO(benchmark::State& state)
{
    const QString path = stlFile(static_cast<int>(state.range(0)));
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
    const std::string path = QFile::encodeName(stlFile(static_cast<int>(state.range(0)))).toStdString();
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

BENCHMARK(BM_ParserOpenMeshIO)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMeshReadMesh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
