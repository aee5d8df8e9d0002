#pragma once

#include "common/Vec.h"

namespace ZEL {

class QMesh;

namespace CageModeling {

// The extrusion step of the cage, used by the extrude operation and by the
// replay of its records. Element order is part of stored designs: only the
// extruded face is removed (its slot taken by the last face), then the side
// quads and the top face are added, in that order.
class ExtrudeCage {
public:
    virtual ~ExtrudeCage();

    // Replaces face f by a ring of side quads and a top face 1e-5 along
    // f's normal; the side edges are sharp where the ring's vertices are
    // pinned, the top takes f's edge flags. Returns the top face's index
    // (the last), or -1 for no cage or a face index outside the cage.
    int extrude(QMesh* cage, int f);

    // Adds v to every vertex of face f (normals are left as they are).
    void moveFace(QMesh* cage, int f, const Vec3& v);
};

// Move every vertex of the face, both ends of the edge, or the vertex by v,
// then update the normals. An index outside the cage does nothing.
void translateCageFace(QMesh* cage, int f, const Vec3& v);
void translateCageEdge(QMesh* cage, int e, const Vec3& v);
void translateCageVertex(QMesh* cage, int vertex, const Vec3& v);

}  // namespace CageModeling
}  // namespace ZEL
