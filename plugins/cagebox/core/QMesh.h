#pragma once

#include "common/OMesh.h"

#include <memory>
#include <vector>

namespace ZEL {

// The mesh of the cage plug-in, for the editable cage and its subdivided
// surface: an OMesh with six int properties.
//
// Nothing of the plug-in colours a cage or a surface, maps a texture on it
// or reads a vertex normal (extrusion reads face normals; drawing and the
// handed-over mesh make their own), so a QMesh gives back the per-element
// colours (vertex, edge, face), the vertex texture coordinates and the
// vertex normals that OMesh's traits request: every element is that much
// smaller. Whoever needs them requests them again (request_vertex_colors()
// and so on); copies keep what the source has.
//
// Flags, read by the subdivision and set by the cage operations:
// - vertexSmooth: > 0 the vertex moves under subdivision; <= 0 it is pinned;
// - edgeSmooth (per half-edge, both halves always equal): 1 smooth,
//   0 sharp (a crease), -1 unset;
// - faceSmooth: 1 smooth, 0 not (kept for the operations only).
// Scratch maps filled by the subdivision while it builds the next level
// (-1 unset): vertexAssoc, edgeAssoc (per half-edge, both halves equal),
// faceAssoc: the index of the new vertex made for the element.
//
// Elements added by plain mesh calls start with 0 in all six properties;
// whoever adds elements sets their flags. Getters and setters take raw
// indices and do not check them.
class QMesh : public OMesh {
public:
    QMesh();
    // Copies keep the six properties (their handles stay valid).
    QMesh(const QMesh& other) = default;
    QMesh& operator=(const QMesh& other) = default;
    ~QMesh() override;

    int vertexAssoc(int v) const { return property(vertexAssocH, VertexHandle(v)); }
    int edgeAssoc(int h) const { return property(edgeAssocH, HalfedgeHandle(h)); }
    int faceAssoc(int f) const { return property(faceAssocH, FaceHandle(f)); }
    int vertexSmooth(int v) const { return property(vertexSmoothH, VertexHandle(v)); }
    int edgeSmooth(int h) const { return property(edgeSmoothH, HalfedgeHandle(h)); }
    int faceSmooth(int f) const { return property(faceSmoothH, FaceHandle(f)); }

    void setVertexAssoc(int v, int value) { property(vertexAssocH, VertexHandle(v)) = value; }
    // Writes h and its opposite half-edge.
    void setEdgeAssoc(int h, int value)
    {
        property(edgeAssocH, HalfedgeHandle(h)) = value;
        property(edgeAssocH, HalfedgeHandle(h ^ 1)) = value;
    }
    void setFaceAssoc(int f, int value) { property(faceAssocH, FaceHandle(f)) = value; }
    void setVertexSmooth(int v, int value) { property(vertexSmoothH, VertexHandle(v)) = value; }
    // Writes h and its opposite half-edge.
    void setEdgeSmooth(int h, int value)
    {
        property(edgeSmoothH, HalfedgeHandle(h)) = value;
        property(edgeSmoothH, HalfedgeHandle(h ^ 1)) = value;
    }
    void setFaceSmooth(int f, int value) { property(faceSmoothH, FaceHandle(f)) = value; }

    // The three maps of every live element to -1.
    void resetAssoc();
    // The three flags of every live element to -1.
    void resetSmoothFlags();

    // Makes this mesh a copy of source: live elements in index order with
    // positions, connectivity, the three flags and the vertex and face maps
    // (edgeAssoc is scratch and not copied). With a garbage-free source the
    // numbering is the same; a mismatch is written to standard output.
    void copy_mesh(const QMesh& source);

    // Average position of the face's corners; zero for a face without any.
    Vec3 faceCentroid(int f) const;
    // Midpoint of the edge of half-edge h.
    Vec3 edgeMidpoint(int h) const;
    // Average position of the one-ring neighbours; zero without any.
    Vec3 neighbourAverage(int v) const;
    // Whether some outgoing half-edge of v ends at w.
    bool hasNeighbour(int v, int w) const;
    // Moves vertex v; an index outside the mesh is ignored.
    void setVertexPosition(int v, const Vec3& p);

    // OpenMesh's add_face with checks: fewer than three corners, an
    // invalid vertex index (reported on standard output) or a repeated
    // vertex add nothing and give the invalid handle.
    FaceHandle addFaceChecked(const std::vector<VertexHandle>& corners);

    // Empties the mesh as clear() does (no elements, every property
    // empty) but keeps the memory of the kernel and of every property for
    // what is added next.
    void clearKeepingMemory();

    // Makes the mesh nv vertices, ne edges and nf faces with unset
    // connectivity and every property at its default (positions and
    // normals zero, no status bits, the six int properties 0), reusing the
    // memory the mesh already holds. Covers every property the mesh has
    // (colours too when someone requested them).
    void resetToSize(std::size_t nv, std::size_t ne, std::size_t nf);
    // As resetToSize(positions.size(), ne, nf), but the positions and the
    // vertexSmooth flags are taken from the two lists (vertexSmooth the
    // same size) without a copy: the lists and the mesh swap memory, and
    // the lists come back with the mesh's old memory, contents unspecified.
    void resetToSizeTaking(std::vector<Point>& positions, std::vector<int>& vertexSmooth,
                           std::size_t ne, std::size_t nf);

    // For a mesh that is only drawn and handed over (the subdivided
    // surface): gives back the status bits of every element, the face
    // normals and the three scratch maps, so that a large surface costs
    // that much less memory. Nothing that deletes, selects or skips
    // elements by status, or reads a map or a normal may run on it
    // afterwards; the subdivision, copy_mesh, resetToSize and the normal
    // update below work on it (the update asks for face normals again).
    void keepGeometryOnly();

    // Face normals (requested first when the mesh has none, as a
    // subdivided surface starts), then vertex normals when the mesh has
    // them (see above), bit for bit as OpenMesh's update_normals() computes them:
    // each face not deleted or hidden gets its Newell normal (zero for a
    // face of fewer than three corners or without area), each vertex the
    // normalised sum of the normals stored for its faces, taken clockwise
    // from its outgoing half-edge (zero without faces). Walks the mesh
    // once per element kind.
    void updateNormalsAsOpenMesh();
    // The same normals for a mesh without vertex normals, recomputing only
    // the faces changed since the last update: faces around a vertex moved
    // by set_point, faces added at the end and faces whose loops collapse
    // changed (collectNotedGarbage keeps track of all of these). Anything
    // else since then (a full garbage collection, clearKeepingMemory,
    // copy_mesh, a reset) makes it a full update; so does a change the mesh cannot see (positions or loops
    // changed through OMesh's own functions: call invalidateNormals after
    // those). So an edit that touches a few elements costs as much, not a
    // walk over the whole mesh.
    void updateChangedNormals();
    // The next updateChangedNormals is a full update.
    void invalidateNormals();
    // One face's normal as updateNormalsAsOpenMesh computes it.
    Normal faceNormalAsOpenMesh(FaceHandle fh) const;

    // OpenMesh's, noting the vertex for updateChangedNormals.
    void set_point(VertexHandle v, const Point& p);
    // OpenMesh's; the next updateChangedNormals is a full update. Forgets
    // the deletions noted for collectNotedGarbage.
    void garbage_collection(bool vertices = true, bool edges = true, bool faces = true);

    // OpenMesh's, noting every element they mark deleted for
    // collectNotedGarbage (collapse also notes the faces whose loops it
    // changed, for updateChangedNormals). Each costs as much as the
    // elements around the ones it removes.
    void delete_vertex(VertexHandle v, bool deleteIsolatedVertices = true);
    void delete_face(FaceHandle f, bool deleteIsolatedVertices = true);
    void delete_edge(EdgeHandle e, bool deleteIsolatedVertices = true);
    void collapse(HalfedgeHandle h);
    // The same result as garbage_collection(true, true, true), element for
    // element: the same indices for every surviving vertex, edge and face,
    // the same connectivity, properties and status bits, and handles to a
    // removed element pointing where the full collection leaves them. It
    // costs in proportion to the elements removed, not the mesh, and keeps
    // the normals tracked (moved faces take their normals along).
    // Contract: every mark of deletion since the last collection was made
    // through the four functions above on this mesh; a mark set through
    // OMesh's own functions or a status bit is not seen (call
    // garbage_collection after those). Falls back to the full collection on
    // a mesh without status bits, or when collectLocally is off.
    void collectNotedGarbage();
    // Off, collectNotedGarbage always runs the full collection, for
    // comparing the two. On by default.
    void setCollectLocally(bool on) { collectLocally = on; }
    // Removes face f, which must be the only element marked deleted, with
    // the same result as garbage_collection (the last face takes f's slot
    // and index, with its properties), without a walk over the mesh.
    void removeOnlyDeletedFace(FaceHandle f);

private:
    void registerProperties();
    // resetToSize; with positions and flags given, those are swapped in
    // before anything is sized, so their memory is never touched here.
    void resetTo(std::size_t nv, std::size_t ne, std::size_t nf, std::vector<Point>* positions,
                 std::vector<int>* vertexSmooth);

    OpenMesh::VPropHandleT<int> vertexAssocH;
    OpenMesh::HPropHandleT<int> edgeAssocH;
    OpenMesh::FPropHandleT<int> faceAssocH;
    OpenMesh::VPropHandleT<int> vertexSmoothH;
    OpenMesh::HPropHandleT<int> edgeSmoothH;
    OpenMesh::FPropHandleT<int> faceSmoothH;
    // What updateChangedNormals needs: whether every change since the last
    // update was seen, the vertices moved since, and the face count then.
    bool normalsTracked = false;
    std::vector<int> movedVertices;
    std::size_t facesAtNormals = 0;
    // Faces whose loops changed since the last update (by collapse, or
    // faces added since then that a collection moved below facesAtNormals).
    std::vector<int> changedFaces;
    // The elements the noting functions marked deleted since the last
    // collection (unsorted, maybe repeated).
    std::vector<int> deletedVertices;
    std::vector<int> deletedEdges;
    std::vector<int> deletedFaces;
    bool collectLocally = true;

    // Notes the elements of the lists that are now marked deleted.
    void noteDeleted(const std::vector<VertexHandle>& vertices,
                     const std::vector<EdgeHandle>& edges, const std::vector<FaceHandle>& faces);
    void forgetNoted();
};

using QMeshPtr = std::shared_ptr<QMesh>;

}  // namespace ZEL
