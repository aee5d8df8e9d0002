#include "app/model/ParserOpenMeshIO.h"

#include "app/model/MeshFileCheck.h"
#include "app/model/Model3D.h"
#include "app/model/OMeshColorCast.h"
#include "app/model/StlReader.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace ZEL {

namespace {

QString suffixOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

std::string localName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The whole file in memory. It is read rather than mapped: a mapped file
// that another program shortens while it is read would stop the program.
class FileData {
public:
    explicit FileData(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = file.size();
        if (size < 0)
            return;
        bytes_.reset(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
        if (!bytes_)
            return;
        while (size_ < static_cast<std::size_t>(size)) {
            const qint64 n = file.read(bytes_.get() + size_, size - static_cast<qint64>(size_));
            if (n <= 0)
                break;  // shortened meanwhile: what is there
            size_ += static_cast<std::size_t>(n);
        }
        ok_ = true;
    }

    bool isOpen() const { return ok_; }
    const uchar* data() const { return reinterpret_cast<const uchar*>(bytes_.get()); }
    const char* chars() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    bool ok_ = false;
};

// STL through the library's stream reader in the given flavour.
bool readStlWithLibrary(const QString& path, OMesh& mesh, bool binary)
{
    std::ifstream in(localName(path), std::ios::in | std::ios::binary);
    if (!in)
        return false;
    OpenMesh::IO::Options options;
    if (binary)
        options += OpenMesh::IO::Options::Binary;
    return OpenMesh::IO::read_mesh(mesh, in, ".stl", options, true) && mesh.n_faces() > 0;
}

bool readBinaryStl(const QString& path, const FileData& file, OMesh& mesh)
{
    mesh.clear();
    switch (StlReader::read(file.data(), file.size(), mesh)) {
    case StlReader::Read:
        return mesh.n_faces() > 0;
    case StlReader::Unsupported:
        return readStlWithLibrary(path, mesh, true);
    case StlReader::Damaged:
        break;
    }
    mesh.clear();
    return false;
}

// A file whose size is exactly that of the binary records its header
// announces is binary STL, as the library decides too; any other file is
// tried as ASCII first. Binary is tried only when the file holds every
// record it announces, ASCII only once.
bool readStl(const QString& path, OMesh& mesh)
{
    const FileData file(path);
    if (!file.isOpen())
        return false;
    const bool exactBinary = StlReader::hasExactSize(file.data(), file.size());
    if (exactBinary && readBinaryStl(path, file, mesh))
        return true;
    if (readStlWithLibrary(path, mesh, false))
        return true;
    if (!exactBinary && StlReader::holdsTriangles(file.data(), file.size())
        && readBinaryStl(path, file, mesh))
        return true;
    mesh.clear();
    return false;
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
        const bool keyword = text.compare(p, 6, "mtllib") == 0
                             && (p + 6 == text.size() || std::isspace(static_cast<unsigned char>(text[p + 6])));
        if (keyword)
            text[p] = '#';
        const std::size_t end = text.find('\n', p);
        line = end == std::string::npos ? text.size() : end + 1;
    }
    return text;
}

bool readWithLibrary(const QString& path, const QString& suffix, OMesh& mesh)
{
    OpenMesh::IO::Options options;
    if (suffix == QLatin1String("obj")) {
        std::istringstream in;
        {
            const FileData file(path);
            if (!file.isOpen())
                return false;
            in.str(withoutMaterialLibraries(file.chars(), file.size()));
        }
        return OpenMesh::IO::read_mesh(mesh, in, ".obj", options, true);
    }
    {
        const FileData file(path);
        if (!file.isOpen() || !MeshFileCheck::plausible(suffix, file.chars(), file.size()))
            return false;
    }
    if (suffix == QLatin1String("om") || suffix == QLatin1String("omw")) {
        std::ifstream in(localName(path), std::ios::in | std::ios::binary);
        return in && OpenMesh::IO::read_mesh(mesh, in, ".om", options, true)
               && MeshFileCheck::soundConnectivity(mesh);
    }
    return OpenMesh::IO::read_mesh(mesh, localName(path), options, true);
}

// True when some face has more than three corners: the halfedges inside
// faces then outnumber three per face.
bool hasPolygons(const OMesh& mesh)
{
    std::size_t inner = 0;
    const int n = static_cast<int>(mesh.n_halfedges());
    for (int h = 0; h < n; ++h)
        if (mesh.face_handle(OMesh::HalfedgeHandle(h)).is_valid())
            ++inner;
    return inner > 3 * mesh.n_faces();
}

// World position of vertex v of the model's mesh: rotation, then per-axis
// scale, then translation, as the model is drawn.
Vec3 toWorld(const Model3D& model, const Vec3& v)
{
    const Vec3 r = model.rotation.rotateVector(v);
    return Vec3(model.translation.raw(0) + model.scale.raw(0) * r.raw(0),
                model.translation.raw(1) + model.scale.raw(1) * r.raw(1),
                model.translation.raw(2) + model.scale.raw(2) * r.raw(2));
}

}  // namespace

ParserOpenMeshIO::ParserOpenMeshIO(QObject* scene) : Parser(scene) {}

bool ParserOpenMeshIO::canRead(const QString& path) const
{
    const QString suffix = suffixOf(path);
    return suffix == QLatin1String("stl") || suffix == QLatin1String("obj")
           || suffix == QLatin1String("ply") || suffix == QLatin1String("off")
           || suffix == QLatin1String("om") || suffix == QLatin1String("omw");
}

bool ParserOpenMeshIO::readMesh(const QString& path, OMesh& mesh)
{
    mesh.clear();
    if (!QFileInfo(path).isFile())
        return false;  // a folder, a device or a pipe behind the name
    const QString suffix = suffixOf(path);
    bool ok = false;
    try {
        ok = suffix == QLatin1String("stl") ? readStl(path, mesh) : readWithLibrary(path, suffix, mesh);
        if (ok && hasPolygons(mesh))
            mesh.triangulate();
    } catch (const std::exception&) {
        ok = false;  // out of memory in the library, or a throwing conversion
    }
    if (!ok || mesh.n_faces() == 0) {
        mesh.clear();
        return false;
    }
    return true;
}

bool ParserOpenMeshIO::read(const QString& path, QList<Model3D*>& out)
{
    if (!canRead(path))
        return false;
    auto mesh = std::make_shared<OMesh>();
    if (!readMesh(path, *mesh))
        return false;
    auto* model = new Model3D(scene);
    model->setMesh(mesh, -1.0);
    out.append(model);
    return true;
}

bool ParserOpenMeshIO::write(const QString& path, const QList<Model3D*>& models)
{
    if (!canRead(path))
        return false;

    OMesh merged;
    std::vector<OMesh::VertexHandle> map;
    for (Model3D* model : models) {
        if (!model || !model->getMesh())
            continue;
        std::shared_ptr<const OMesh> source = model->getMesh();
        if (hasPolygons(*source)) {
            auto copy = std::make_shared<OMesh>(*source);
            copy->triangulate();
            source = copy;
        }
        const int nv = static_cast<int>(source->n_vertices());
        map.assign(static_cast<std::size_t>(nv), OMesh::VertexHandle());
        for (int i = 0; i < nv; ++i)
            map[i] = merged.add_vertex(toWorld(*model, source->point(OMesh::VertexHandle(i))));
        const int nf = static_cast<int>(source->n_faces());
        for (int f = 0; f < nf; ++f) {
            if (source->status(OMesh::FaceHandle(f)).deleted())
                continue;
            const Vec<3, int> c = source->faceVertexIndices(f);
            merged.add_face(map[c.raw(0)], map[c.raw(1)], map[c.raw(2)]);
        }
    }

    OpenMesh::IO::Options options;
    try {
        if (suffixOf(path) == QLatin1String("omw")) {
            std::ofstream file(localName(path), std::ios::out | std::ios::binary | std::ios::trunc);
            return file && OpenMesh::IO::write_mesh(merged, file, ".om", options, 6) && file.flush();
        }
        return OpenMesh::IO::write_mesh(merged, localName(path), options, 6);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ZEL
