#include "app/model/ParserOpenMeshIO.h"

#include "app/model/Model3D.h"
#include "common/meshfile/MeshFileReader.h"
#include "common/meshfile/MeshFileWriter.h"
#include "common/meshfile/OMeshColorCast.h"
#include "common/meshfile/QuietOpenMeshLog.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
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

// Whether a mesh format goes by the path's suffix: "omw" passes canRead,
// but no reader or writer knows it.
bool hasFormat(const QString& path)
{
    return suffixOf(path) != QLatin1String("omw");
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
           || suffix == QLatin1String("omw");
}

bool ParserOpenMeshIO::readMesh(const QString& path, OMesh& mesh)
{
    return readMesh(path, mesh, nullptr);
}

bool ParserOpenMeshIO::readMesh(const QString& path, OMesh& mesh, ReadProblem::Kind* problem)
{
    return MeshFileReader::read(path, mesh, problem);
}

bool ParserOpenMeshIO::read(const QString& path, QList<Model3D*>& out)
{
    if (!canRead(path) || !hasFormat(path)) {
        problem = ReadProblem::UnknownType;
        return false;
    }
    auto mesh = std::make_shared<OMesh>();
    if (!readMesh(path, *mesh, &problem))
        return false;
    auto* model = new Model3D(scene);
    model->recentre = keepPosition;
    model->setMesh(mesh, -1.0);
    out.append(model);
    return true;
}

bool ParserOpenMeshIO::write(const QString& path, const QList<Model3D*>& models)
{
    leftOut = 0;
    if (!canRead(path) || !hasFormat(path))
        return false;

    OMesh merged;
    std::vector<OMesh::VertexHandle> map;
    for (Model3D* model : models) {
        if (!model || !model->getMesh())
            continue;
        if (model->isHole()) {
            ++leftOut;  // a cutting tool, not a body to print
            continue;
        }
        std::shared_ptr<const OMesh> source = model->getMesh();
        if (MeshFileReader::hasPolygons(*source)) {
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

    // Real facet normals for STL; a degenerate facet keeps 0 0 0.
    merged.update_face_normals();
    for (const OMesh::FaceHandle f : merged.faces()) {
        const Vec3& n = merged.normal(f);
        if (!std::isfinite(n.raw(0)) || !std::isfinite(n.raw(1)) || !std::isfinite(n.raw(2)))
            merged.set_normal(f, Vec3(0, 0, 0));
    }
    // The facet normals go to STL files. The writers report every file on
    // the terminal; the caller tells the user what happened. A failed write
    // leaves an earlier file as it was.
    const QuietOpenMeshLog quiet;
    return MeshFileWriter::write(path, merged, suffixOf(path) == QLatin1String("stl"));
}

}  // namespace ZEL
