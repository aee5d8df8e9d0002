#pragma once

namespace ZEL {

class QMesh;

namespace CageModeling {

struct SubdivisionLevel;

// Catmull-Clark subdivision that honours the cage's smooth flags: sharp
// edges stay creases (curve rule), vertices with two sharp edges follow the
// crease, three or more sharp edges or vertexSmooth <= 0 pin a vertex,
// open boundaries follow the curve rule. Each level numbers the new
// vertices face points first (old face order), then edge points (old edge
// order), then vertex points (old vertex order), and makes every old face
// of k corners into k quads, made vertex by vertex in index order around
// each vertex; flags pass on to the new level (creases stay creases,
// pinned vertices stay pinned, everything else smooth; every face smooth).
// The scratch maps of the result are 0 and no normals are computed.
//
// The levels run on a compact half-edge table and the last one is written
// straight into the mesh, so a level costs no mesh-library face insertion
// and the last one no table of its own.
//
// A level that meets an edge without faces ("Isolated Edge!") or a
// boundary vertex without a boundary edge ("ERROR"), both on standard
// output, is abandoned: the mesh keeps the previous level and no further
// level is made.
class Subdivision {
public:
    virtual ~Subdivision();

    // Replaces the mesh by `levels` levels of its subdivision; levels <= 0
    // leaves it unchanged. Deleted elements are left out.
    void subdivide(QMesh* mesh, int levels);

    // target becomes source subdivided `levels` times: the same as a copy
    // of source (QMesh::copy_mesh) subdivided in place, without making the
    // copy. target keeps its memory for the next rebuild.
    void subdivideInto(const QMesh& source, QMesh& target, int levels);

private:
    // Runs up to `levels` (> 0) levels from `current`, the last one written
    // straight into target. Returns how many levels were made; when fewer
    // than `levels`, target is untouched and `current` holds the last level
    // made.
    int run(SubdivisionLevel& current, SubdivisionLevel& next, int levels, QMesh& target);
    // One level from oldLevel into newLevel; false when it cannot be
    // completed.
    bool subdivideLevel(const SubdivisionLevel& oldLevel, SubdivisionLevel& newLevel);
    // One level from oldLevel into mesh, with newLevel's positions and
    // vertex flags as the room the vertices are placed in (newLevel is no
    // level afterwards). False when it cannot be completed; mesh is then
    // untouched.
    bool subdivideLastLevel(const SubdivisionLevel& oldLevel, SubdivisionLevel& newLevel,
                            QMesh& mesh);
    // The new level's positions and vertex flags; false when they cannot
    // be completed.
    bool placeVertices(const SubdivisionLevel& o, SubdivisionLevel& n);
    void calcAssociatedVertexOnFace(const SubdivisionLevel& o, SubdivisionLevel& n);
    bool calcAssociatedVertexOnEdge(const SubdivisionLevel& o, SubdivisionLevel& n);
    bool calcAssociatedVertexOnVertex(const SubdivisionLevel& o, SubdivisionLevel& n);
    // The new level's connectivity into n's tables, or (connectInto) into
    // mesh after checking that it can be completed, with n's positions and
    // vertex flags moved into mesh.
    bool connectSubdividedFaces(const SubdivisionLevel& o, SubdivisionLevel& n);
    bool connectInto(const SubdivisionLevel& o, SubdivisionLevel& n, QMesh& mesh);
};

}  // namespace CageModeling
}  // namespace ZEL
