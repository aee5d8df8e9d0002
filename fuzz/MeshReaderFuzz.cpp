// Fuzz target: the mesh file reading of the program (checks, fast STL
// reader and the mesh library behind them) on arbitrary bytes in every
// format. The first byte picks the format; the rest is the file. A read
// must either fail with a reason and an empty mesh, or give a mesh with
// faces, sound connectivity and finite positions.

#include "FuzzQuiet.h"

#include "app/model/ParserOpenMeshIO.h"
#include "common/meshfile/MeshFileCheck.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

using namespace ZEL;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char* const kSuffixes[] = {"stl", "obj", "off", "ply", "om", "omw"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* suffix = kSuffixes[data[0] % (sizeof kSuffixes / sizeof kSuffixes[0])];
    static const QString base = QDir::tempPath() + QStringLiteral("/tarvo-fuzz-%1.").arg(::getpid());
    const QString path = base + QLatin1String(suffix);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    OMesh mesh;
    ReadProblem::Kind problem = ReadProblem::None;
    const bool ok = ParserOpenMeshIO::readMesh(path, mesh, &problem);
    check(ok == (problem == ReadProblem::None));
    if (!ok) {
        check(mesh.n_vertices() == 0 && mesh.n_faces() == 0);
        return 0;
    }
    check(mesh.n_faces() > 0);
    check(MeshFileCheck::soundConnectivity(mesh));
    for (const auto v : mesh.vertices()) {
        const Vec3& p = mesh.point(v);
        check(std::isfinite(p.raw(0)) && std::isfinite(p.raw(1)) && std::isfinite(p.raw(2)));
    }
    return 0;
}
