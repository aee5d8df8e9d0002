/*
 * Sets the smoothing flags of one face, edge or vertex to a given state, together with its
 * neighbours for a face or when smart is set. Each method checks the index against the cage, then
 * passes every affected element to a FlagWriter. The writer writes only flags that differ and
 * records whether any write happened, and that record is what the method returns.
 */
#include "plugins/cagebox/core/SmoothCage.h"

#include "plugins/cagebox/core/QMesh.h"

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

namespace {

// Each setter writes only where the value differs and reports a change.
struct FlagWriter {
    QMesh& cage;
    int state;
    bool changed = false;

    void vertex(VH v)
    {
        if (v.is_valid() && cage.vertexSmooth(v.idx()) != state) {
            cage.setVertexSmooth(v.idx(), state);
            changed = true;
        }
    }
    void edge(HH h)
    {
        // Edge flags are read and written by half-edge index.
        if (h.is_valid() && cage.edgeSmooth(h.idx()) != state) {
            cage.setEdgeSmooth(h.idx(), state);
            changed = true;
        }
    }
    void face(FH f)
    {
        if (f.is_valid() && cage.faceSmooth(f.idx()) != state) {
            cage.setFaceSmooth(f.idx(), state);
            changed = true;
        }
    }
};

}  // namespace

SmoothCage::~SmoothCage() = default;

bool SmoothCage::smoothFace(QMesh* cage, int f, int state)
{
    if (!cage || f < 0 || f >= static_cast<int>(cage->n_faces()))
        return false;
    FlagWriter w {*cage, state};
    w.face(FH(f));
    // Each half-edge of the face gives one corner (its start) and one edge, so every corner and
    // edge of the face is visited once.
    for (auto h : cage->fh_range(FH(f))) {
        w.vertex(cage->from_vertex_handle(h));
        w.edge(h);
    }
    return w.changed;
}

bool SmoothCage::smoothEdge(QMesh* cage, int e, int state, bool smart)
{
    if (!cage || e < 0 || e >= static_cast<int>(cage->n_edges()))
        return false;
    FlagWriter w {*cage, state};
    // Half-edge 2e is the first half of edge e.
    const HH h(2 * e);
    w.edge(h);
    if (smart) {
        w.vertex(cage->from_vertex_handle(h));
        w.vertex(cage->to_vertex_handle(h));
        w.face(cage->face_handle(h));
        // On a boundary edge one side has no face, and the writer skips that invalid handle.
        w.face(cage->face_handle(cage->opposite_halfedge_handle(h)));
    }
    return w.changed;
}

bool SmoothCage::smoothVertex(QMesh* cage, int v, int state, bool smart)
{
    if (!cage || v < 0 || v >= static_cast<int>(cage->n_vertices()))
        return false;
    FlagWriter w {*cage, state};
    w.vertex(VH(v));
    if (smart) {
        for (auto h : cage->voh_range(VH(v)))
            w.edge(h);
        for (auto f : cage->vf_range(VH(v)))
            w.face(f);
    }
    return w.changed;
}

}  // namespace CageModeling
}  // namespace ZEL
