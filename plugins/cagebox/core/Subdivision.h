#pragma once

namespace ZEL {

class QMesh;

namespace CageModeling {

// Catmull-Clark subdivision that honours the cage's smooth flags: sharp
// edges stay creases (curve rule), vertices with two sharp edges follow the
// crease, three or more sharp edges or vertexSmooth <= 0 pin a vertex,
// open boundaries follow the curve rule. Each level numbers the new
// vertices face points first (old face order), then edge points (old edge
// order), then vertex points (old vertex order), and makes every old face
// of k corners into k quads; flags pass on to the new level (creases stay
// creases, pinned vertices stay pinned, everything else smooth).
//
// A level that meets an edge without faces ("Isolated Edge!") or a
// boundary vertex without a boundary edge ("ERROR"), both on standard
// output, is abandoned: the mesh keeps the previous level and no further
// level is made.
class Subdivision {
public:
    virtual ~Subdivision();

    // Replaces the mesh by `levels` levels of its subdivision; levels <= 0
    // leaves it unchanged. Deleted elements are skipped.
    void subdivide(QMesh* mesh, int levels);

    // The steps of one level from oldMesh into the empty newMesh, in the
    // order subdivide calls them; each returns false when the level cannot
    // be completed.
    bool calcAssociatedVertexOnFace(QMesh& oldMesh, QMesh& newMesh);
    bool calcAssociatedVertexOnEdge(QMesh& oldMesh, QMesh& newMesh);
    bool calcAssociatedVertexOnVertex(QMesh& oldMesh, QMesh& newMesh);
    bool connectSubdividedFaces(QMesh& oldMesh, QMesh& newMesh);
    void transferSmoothFlags(QMesh& oldMesh, QMesh& newMesh);

private:
    bool subdivideLevel(QMesh& oldMesh, QMesh& newMesh);
};

}  // namespace CageModeling
}  // namespace ZEL
