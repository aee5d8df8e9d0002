/*
 * Copies a mesh's positions, flags and half-edge links into the level's flat arrays, and writes
 * such arrays back into a mesh. Indices are kept as the mesh numbers them, so the level relies on
 * half-edges 2e and 2e + 1 being the halves of edge e.
 */
#include "plugins/cagebox/core/SubdivisionLevel.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

void SubdivisionLevel::read(const QMesh& mesh)
{
    const int nv = static_cast<int>(mesh.n_vertices());
    const int ne = static_cast<int>(mesh.n_edges());
    const int nf = static_cast<int>(mesh.n_faces());
    position.resize(nv);
    vertexSmooth.resize(nv);
    vertexHalfedge.resize(nv);
    for (int v = 0; v < nv; ++v) {
        position[v] = mesh.point(VH(v));
        vertexSmooth[v] = mesh.vertexSmooth(v);
        vertexHalfedge[v] = mesh.halfedge_handle(VH(v)).idx();
    }
    to.resize(2 * ne);
    next.resize(2 * ne);
    face.resize(2 * ne);
    edgeSmooth.resize(ne);
    // All 2 * ne half-edges are copied, boundary ones included, whose face index comes out as -1.
    for (int h = 0; h < 2 * ne; ++h) {
        to[h] = mesh.to_vertex_handle(HH(h)).idx();
        next[h] = mesh.next_halfedge_handle(HH(h)).idx();
        face[h] = mesh.face_handle(HH(h)).idx();
    }
    // The edge flag is read, and written in moveInto, through the edge's first half-edge, 2e.
    for (int e = 0; e < ne; ++e)
        edgeSmooth[e] = mesh.edgeSmooth(2 * e);
    faceHalfedge.resize(nf);
    for (int f = 0; f < nf; ++f)
        faceHalfedge[f] = mesh.halfedge_handle(FH(f)).idx();
}

void SubdivisionLevel::moveInto(QMesh& mesh)
{
    const int nv = vertexCount();
    const int ne = edgeCount();
    const int nf = faceCount();
    // Resizes the mesh to this level's counts and takes its positions and vertex flags, so every
    // handle set below falls inside the new mesh.
    mesh.resetToSizeTaking(position, vertexSmooth, ne, nf);
    for (int v = 0; v < nv; ++v)
        mesh.set_halfedge_handle(VH(v), HH(vertexHalfedge[v]));
    for (int h = 0; h < 2 * ne; ++h) {
        mesh.set_vertex_handle(HH(h), VH(to[h]));
        mesh.set_face_handle(HH(h), FH(face[h]));
    }
    // Separately: setting a next half-edge also sets that one's previous.
    for (int h = 0; h < 2 * ne; ++h)
        mesh.set_next_halfedge_handle(HH(h), HH(next[h]));
    for (int e = 0; e < ne; ++e)
        mesh.setEdgeSmooth(2 * e, edgeSmooth[e]);
    for (int f = 0; f < nf; ++f) {
        mesh.set_halfedge_handle(FH(f), HH(faceHalfedge[f]));
        mesh.setFaceSmooth(f, 1);
    }
}

}  // namespace CageModeling
}  // namespace ZEL
