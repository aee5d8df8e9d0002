/*
 * Builds one of six geometric shapes in code when the path names a built-in file, wraps it in a
 * new Model3D owned by parent and appends it to the caller's list, so the file never has to be
 * read.
 */
#include "app/model/MeshGenerate.h"

#include "app/model/Model3D.h"

#include <QObject>

namespace ZEL {

MeshGenerate::MeshGenerate(const QString& path, QList<Model3D*>& models, QObject* parent)
    : success(false), parent(parent)
{
    std::shared_ptr<OMesh> mesh;
    if (path == QLatin1String("data/Models/Geometric/0.stl"))
        mesh = cube(1);
    else if (path == QLatin1String("data/Models/Geometric/1.stl"))
        mesh = cylinder(64, 1, 10.0);
    else if (path == QLatin1String("data/Models/Geometric/5.stl"))
        mesh = sphere(64, 10.0);
    else if (path == QLatin1String("data/Models/Geometric/7.stl"))
        mesh = cone(64, 2, 10.0, 20.0);
    else if (path == QLatin1String("data/Models/Geometric/10.stl"))
        mesh = paraboloid(64, 20);
    else if (path == QLatin1String("data/Models/Geometric/12.stl"))
        mesh = torus(64, 32, 10.0);
    // A path matching none of the branches leaves mesh null, so success stays false and the list
    // is untouched.
    if (!mesh)
        return;

    auto* model = new Model3D(parent);
    model->recentre = false;
    // Since recentre is off and -1 is not above zero, setMesh passes the shape's own largest
    // extent to fitToSize and stands it on the plate.
    model->setMesh(mesh, -1.0);
    models.append(model);
    success = true;
}

MeshGenerate::~MeshGenerate() = default;

}  // namespace ZEL
