#include "common/meshfile/MeshFileReader.h"

#include "common/OMesh.h"
#include "common/PhysicalMemory.h"
#include "common/meshfile/FileBytes.h"
#include "common/meshfile/MeshFileCheck.h"
#include "common/meshfile/OMeshColorCast.h"
#include "common/meshfile/OffReader.h"
#include "common/meshfile/RegularFile.h"
#include "common/meshfile/StlReader.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>
#include <string>

namespace ZEL {

namespace {

using Problem = ReadProblem::Kind;

void (*bytesTakenHook)(const QString& path) = nullptr;
std::size_t byteBudgetOverride = 0;

QString suffixOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// STL through the library's stream reader in the given flavour, from the
// bytes already read.
bool readStlWithLibrary(const FileBytes& file, OMesh& mesh, bool binary)
{
    std::istringstream in(std::string(file.chars(), file.size()));
    OpenMesh::IO::Options options;
    if (binary)
        options += OpenMesh::IO::Options::Binary;
    return OpenMesh::IO::read_mesh(mesh, in, ".stl", options, true) && mesh.n_faces() > 0;
}

Problem readBinaryStl(const FileBytes& file, OMesh& mesh)
{
    mesh.clear();
    switch (StlReader::read(file.data(), file.size(), mesh)) {
    case StlReader::Read:
        return mesh.n_faces() > 0 ? ReadProblem::None : ReadProblem::NoFaces;
    case StlReader::Unsupported:
        return readStlWithLibrary(file, mesh, true) ? ReadProblem::None : ReadProblem::NoFaces;
    case StlReader::NotFinite:
        mesh.clear();
        return ReadProblem::NotFinite;
    case StlReader::Damaged:
        break;
    }
    mesh.clear();
    return ReadProblem::Damaged;
}

// Binary STL whose size is exactly that of the records its header
// announces, read a chunk at a time. True when that settled the file (a
// mesh with faces, or a value no reader can take), with result set; false
// when the whole file has to be looked at (any other size, no faces, values
// the library must weld, shortened meanwhile), the mesh then empty.
bool readStreamedStl(const QString& path, OMesh& mesh, Problem& result)
{
    RegularFile file(path, MeshFileReader::byteBudget());
    if (!file.isOpen()) {
        result = file.problem();
        return true;
    }
    if (file.size() == 0) {
        result = ReadProblem::Empty;
        return true;
    }
    switch (StlReader::read(file, mesh)) {
    case StlReader::Read:
        if (mesh.n_faces() == 0)
            break;
        result = ReadProblem::None;
        return true;
    case StlReader::NotFinite:
        mesh.clear();
        result = ReadProblem::NotFinite;
        return true;
    case StlReader::Unsupported:
    case StlReader::Damaged:
        break;
    }
    mesh.clear();
    return false;
}

// True when the file starts (after white space) with "solid", as ASCII STL.
bool startsAsText(const FileBytes& file)
{
    std::size_t i = 0;
    while (i < file.size() && std::isspace(static_cast<unsigned char>(file.chars()[i])))
        ++i;
    return file.size() - i >= 5 && std::memcmp(file.chars() + i, "solid", 5) == 0;
}

// A file whose size is exactly that of the binary records its header
// announces is binary STL, as the library decides too; any other file is
// tried as ASCII first, when it passes the ASCII check. Binary is tried
// only when the file holds every record it announces, ASCII only once. A
// refusal of the fast reader never falls through to a reader that would
// take the same values differently.
Problem readStl(const FileBytes& file, OMesh& mesh)
{
    const bool exactBinary = StlReader::hasExactSize(file.data(), file.size());
    if (exactBinary) {
        const Problem binary = readBinaryStl(file, mesh);
        if (binary == ReadProblem::None || binary == ReadProblem::NotFinite)
            return binary;
    }
    const Problem ascii = MeshFileCheck::checkAsciiStl(file.chars(), file.size());
    if (ascii == ReadProblem::None && readStlWithLibrary(file, mesh, false))
        return ReadProblem::None;
    mesh.clear();
    if (!exactBinary && StlReader::holdsTriangles(file.data(), file.size())) {
        const Problem binary = readBinaryStl(file, mesh);
        if (binary == ReadProblem::None || binary == ReadProblem::NotFinite)
            return binary;
    }
    mesh.clear();
    if (ascii == ReadProblem::NotFinite)
        return ascii;
    // Well-formed text without a triangle, or binary records without one.
    return (ascii == ReadProblem::None && startsAsText(file)) || exactBinary ? ReadProblem::NoFaces
                                                                             : ReadProblem::Damaged;
}

// OBJ text with its material library references turned into comments.
// The library would open whatever path such a line names, relative to the
// file's folder ("../../dev/zero" included) and read it to its end; the
// materials give nothing the models use.
std::string withoutMaterialLibraries(const char* data, std::size_t size)
{
    std::string text(data, size);
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t p = line;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        const bool keyword
            = text.compare(p, 6, "mtllib") == 0
              && (p + 6 == text.size() || std::isspace(static_cast<unsigned char>(text[p + 6])));
        if (keyword)
            text[p] = '#';
        const std::size_t end = text.find('\n', p);
        line = end == std::string::npos ? text.size() : end + 1;
    }
    return text;
}

// Everything but STL, from the bytes already read: the file is never opened
// again, so what is read is what was checked.
Problem readFromBytes(const QString& suffix, const FileBytes& file, OMesh& mesh)
{
    if (suffix == QLatin1String("off"))
        return OffReader::read(file.chars(), file.size(), mesh);
    OpenMesh::IO::Options options;
    if (suffix == QLatin1String("obj")) {
        const Problem check = MeshFileCheck::checkObj(file.chars(), file.size());
        if (check != ReadProblem::None)
            return check;
        std::istringstream in(withoutMaterialLibraries(file.chars(), file.size()));
        return OpenMesh::IO::read_mesh(mesh, in, ".obj", options, true) ? ReadProblem::None
                                                                        : ReadProblem::Damaged;
    }
    if (!MeshFileCheck::plausible(suffix, file.chars(), file.size()))
        return ReadProblem::Damaged;
    std::istringstream in(std::string(file.chars(), file.size()));
    if (suffix == QLatin1String("om") || suffix == QLatin1String("omw"))
        return OpenMesh::IO::read_mesh(mesh, in, ".om", options, true)
                       && MeshFileCheck::soundConnectivity(mesh)
                   ? ReadProblem::None
                   : ReadProblem::Damaged;
    if (suffix != QLatin1String("ply"))
        return ReadProblem::Damaged;  // no reader for it
    // The PLY reader reads the header again from the stream it is given.
    return OpenMesh::IO::read_mesh(mesh, in, ".ply", options, true) ? ReadProblem::None
                                                                   : ReadProblem::Damaged;
}

// True when some vertex of the mesh lies at a NaN or infinite position.
bool hasNonFinitePoints(const OMesh& mesh)
{
    const int n = static_cast<int>(mesh.n_vertices());
    for (int v = 0; v < n; ++v) {
        const Vec3& p = mesh.point(OMesh::VertexHandle(v));
        if (!std::isfinite(p.raw(0)) || !std::isfinite(p.raw(1)) || !std::isfinite(p.raw(2)))
            return true;
    }
    return false;
}

}  // namespace

bool MeshFileReader::hasPolygons(const OMesh& mesh)
{
    // The halfedges inside faces then outnumber three per face.
    std::size_t inner = 0;
    const int n = static_cast<int>(mesh.n_halfedges());
    for (int h = 0; h < n; ++h)
        if (mesh.face_handle(OMesh::HalfedgeHandle(h)).is_valid())
            ++inner;
    return inner > 3 * mesh.n_faces();
}

std::size_t MeshFileReader::byteBudget()
{
    if (byteBudgetOverride > 0)
        return byteBudgetOverride;
    constexpr long long least = 256LL << 20;
    return static_cast<std::size_t>(std::max(physicalMemoryBytes() / 32, least));
}

void MeshFileReader::setByteBudget(std::size_t bytes)
{
    byteBudgetOverride = bytes;
}

void MeshFileReader::setBytesTakenHook(void (*hook)(const QString& path))
{
    bytesTakenHook = hook;
}

bool MeshFileReader::read(const QString& path, OMesh& mesh, ReadProblem::Kind* problem)
{
    mesh.clear();
    Problem result = ReadProblem::None;
    try {
        const QString suffix = suffixOf(path);
        const bool stl = suffix == QLatin1String("stl");
        if (!stl || !readStreamedStl(path, mesh, result)) {
            const FileBytes file(path, byteBudget());
            if (file.isOpen() && bytesTakenHook)
                bytesTakenHook(path);
            if (!file.isOpen())
                result = file.problem();
            else if (file.size() == 0)
                result = ReadProblem::Empty;
            else if (stl)
                result = readStl(file, mesh);
            else
                result = readFromBytes(suffix, file, mesh);
        }
        if (result == ReadProblem::None && hasNonFinitePoints(mesh))
            result = ReadProblem::NotFinite;
        if (result == ReadProblem::None && mesh.n_faces() == 0)
            result = ReadProblem::NoFaces;
        if (result == ReadProblem::None && hasPolygons(mesh))
            mesh.triangulate();
    } catch (const std::bad_alloc&) {
        result = ReadProblem::TooLarge;
    } catch (const std::exception&) {
        result = ReadProblem::Damaged;  // a throwing conversion in the library
    }
    if (problem)
        *problem = result;
    if (result != ReadProblem::None) {
        mesh.clear();
        return false;
    }
    return true;
}

}  // namespace ZEL
