#pragma once

namespace ZEL {

class QMesh;

namespace CageModeling {

// Makes the start cage of a design: the unit cube cage (8 corners at
// +-0.5, 6 outward-facing quads: top, bottom, -Y, +X, +Y, -X), then the
// smooth flags that decide what the subdivision makes of it.
class InitCageGenerator {
public:
    virtual ~InitCageGenerator();

    // Replaces the mesh's contents by the cube cage and sets its flags;
    // nothing for a null mesh.
    virtual void generate(QMesh* mesh);
    // Resets the maps to -1 and gives every element a defined flag.
    virtual void setFlags(QMesh* mesh) = 0;
};

// The cube cage of edge 1 centred at the origin, with face normals (and
// vertex normals when the mesh has them); flags and maps as plain mesh
// calls leave them.
void buildUnitCubeCage(QMesh* mesh);

}  // namespace CageModeling
}  // namespace ZEL
