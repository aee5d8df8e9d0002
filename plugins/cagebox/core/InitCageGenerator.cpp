/*
 * Builds the start cage from a fixed table of corners and quads, then has the subclass's setFlags
 * mark its elements; generate runs these two in that order and does nothing for a null mesh.
 */
#include "plugins/cagebox/core/InitCageGenerator.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

InitCageGenerator::~InitCageGenerator() = default;

void InitCageGenerator::generate(QMesh* mesh)
{
    if (!mesh)
        return;
    buildUnitCubeCage(mesh);
    setFlags(mesh);
}

void buildUnitCubeCage(QMesh* mesh)
{
    static const double corners[8][3] = {
        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    };
    // Each quad lists corner indices in the order the corners are added below, counter-clockwise
    // seen from outside, so its normal points outward; face 0 at z = +1 yields +Z.
    static const int faces[6][4] = {
        {0, 1, 2, 3}, {7, 6, 5, 4}, {1, 0, 4, 5}, {2, 1, 5, 6}, {3, 2, 6, 7}, {0, 3, 7, 4},
    };
    // Undo rebuilds the cage from here: its memory serves again.
    mesh->clearKeepingMemory();
    // A cube has 8 vertices, 12 edges and 6 faces.
    mesh->reserve(8, 12, 6);
    for (const auto& c : corners)
        mesh->add_vertex(Vec3(c[0], c[1], c[2]));
    std::vector<QMesh::VertexHandle> quad(4);
    for (const auto& f : faces) {
        for (int k = 0; k < 4; ++k)
            quad[k] = QMesh::VertexHandle(f[k]);
        mesh->addFaceChecked(quad);
    }
    // Scales the table's -1..1 cube down to the edge of 1 stated for this cage.
    mesh->fitToSize(1.0);
    mesh->updateNormalsAsOpenMesh();
}

}  // namespace CageModeling
}  // namespace ZEL
