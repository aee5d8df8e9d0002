#include "plugins/cagebox/core/BoxCageGenerator.h"
#include "plugins/cagebox/core/CylinderCageGenerator.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

namespace {

// The same flag on every vertex, edge and face, after resetting the maps.
void setAllFlags(QMesh* mesh, int value)
{
    mesh->resetAssoc();
    mesh->resetSmoothFlags();
    for (auto v : mesh->vertices())
        mesh->setVertexSmooth(v.idx(), value);
    for (auto f : mesh->faces())
        mesh->setFaceSmooth(f.idx(), value);
    for (auto h : mesh->halfedges())
        mesh->setEdgeSmooth(h.idx(), value);
}

}  // namespace

void BoxCageGenerator::setFlags(QMesh* mesh)
{
    setAllFlags(mesh, 0);
}

void SphereCageGenerator::setFlags(QMesh* mesh)
{
    setAllFlags(mesh, 1);
}

void CylinderCageGenerator::setFlags(QMesh* mesh)
{
    mesh->resetAssoc();
    mesh->resetSmoothFlags();
    for (auto v : mesh->vertices())
        mesh->setVertexSmooth(v.idx(), 1);
    for (auto f : mesh->faces())
        mesh->setFaceSmooth(f.idx(), 1);
    // The rims of the top (0) and bottom (1) faces are creases.
    for (int f : {0, 1})
        for (auto h : mesh->fh_range(QMesh::FaceHandle(f)))
            mesh->setEdgeSmooth(h.idx(), 0);
    for (auto h : mesh->halfedges())
        if (mesh->edgeSmooth(h.idx()) == -1)
            mesh->setEdgeSmooth(h.idx(), 1);
}

}  // namespace CageModeling
}  // namespace ZEL
