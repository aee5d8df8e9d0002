/*
 * Undoes splits in the cage: mergeEdge joins the two faces of an edge into one, and mergeVertex
 * collapses a vertex with two edges into a neighbour. Both refuse changes that would give a face a
 * repeated corner or starve a neighbour of edges. With smart, the touched vertices go into
 * smartTargets, and workOffTargets keeps calling collapseVertex on them, and on the neighbours
 * each collapse reports, until the list is empty. Every accepted change ends with a compaction and
 * a normal update.
 */
#include "plugins/cagebox/core/MergeCage.h"

#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/QMesh.h"

#include <algorithm>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

MergeCage::~MergeCage() = default;

bool MergeCage::mergeEdge(QMesh* cage, int e, bool smart)
{
    if (!cage || e < 0 || e >= static_cast<int>(cage->n_edges()))
        return false;
    // The mesh numbers the two halfedges of edge e as 2e and 2e + 1.
    const HH h0(2 * e);
    const HH h1(2 * e + 1);
    const FH f0 = cage->face_handle(h0);
    const FH f1 = cage->face_handle(h1);
    // An edge on a hole has only one face to join.
    if (!f0.is_valid() || !f1.is_valid())
        return false;
    const VH a = cage->from_vertex_handle(h0);
    const VH b = cage->to_vertex_handle(h0);
    if (cage->valence(a) <= 2 || cage->valence(b) <= 2)
        return false;
    // Walks each face from the halfedge after e. For quads a-b-c-d and b-a-e-f sharing a-b, this
    // gives the corners b, c, d, a, e, f, one hexagon.
    CageLoop joined;
    for (HH start : {h0, h1})
        for (HH h = cage->next_halfedge_handle(start); h != start;
             h = cage->next_halfedge_handle(h))
            joined.add(cage->from_vertex_handle(h), cage->edgeSmooth(h.idx()));
    // A corner that appears twice means the faces also touch elsewhere; the joined loop would then
    // pass that vertex twice.
    for (int i = 0; i < joined.size(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (joined.corners[i] == joined.corners[j]) {
                qCDebug(cageLog) << "MergeEdge:shared other edge";
                return false;
            }
        }
    }
    // The joined face is smooth if either face was.
    const int smooth = cage->faceSmooth(f0.idx()) != 0 || cage->faceSmooth(f1.idx()) != 0 ? 1 : 0;
    // The edge goes with its two faces but keeps its vertices (false), so no vertex slot is freed
    // and the corners in joined keep their indices through the compaction.
    cage->delete_edge(cage->edge_handle(h0), false);
    cage->collectNotedGarbage();
    addCageLoop(*cage, joined, smooth);
    if (smart) {
        // Each end lost an edge and may now have only two; workOffTargets sorts the list, so the
        // order here does not matter.
        smartTargets << b.idx() << a.idx();
        workOffTargets(*cage);
    }
    cage->updateChangedNormals();
    return true;
}

bool MergeCage::collapseVertex(QMesh& cage, int vIndex, int& d, int& w)
{
    if (vIndex < 0 || vIndex >= static_cast<int>(cage.n_vertices()))
        return false;
    const VH v(vIndex);
    // A vertex without edges has nothing to collapse along, and one with a
    // single edge none to keep.
    if (cage.valence(v) != 2)
        return false;
    // With only two edges, the halfedge after the one arriving from dv leaves v along its other
    // edge, which ends at wv.
    const HH h = cage.halfedge_handle(v);
    const HH back = cage.opposite_halfedge_handle(h);
    const VH dv = cage.to_vertex_handle(h);
    const VH wv = cage.to_vertex_handle(cage.next_halfedge_handle(back));
    // After the collapse, v's edge to wv would lie alongside the existing dv-wv edge.
    if (cage.hasNeighbour(dv.idx(), wv.idx())) {
        const FH f0 = cage.face_handle(h);
        const FH f1 = cage.face_handle(back);
        const bool triangle
            = (f0.is_valid() && cage.valence(f0) <= 3) || (f1.is_valid() && cage.valence(f1) <= 3);
        if (cage.valence(dv) <= 2 || cage.valence(wv) <= 2 || !triangle)
            return false;
    }
    if (!cage.is_collapse_ok(h))
        return false;
    qCDebug(cageLog) << "MergeVertex::collapse=" << cage.edge_handle(h).idx();
    // Removes v and keeps dv; the compaction that follows can move other vertices.
    cage.collapse(h);
    cage.collectNotedGarbage();
    d = dv.idx();
    w = wv.idx();
    return true;
}

void MergeCage::workOffTargets(QMesh& cage)
{
    auto tidy = [this] {
        std::sort(smartTargets.begin(), smartTargets.end());
        // Duplicates are blanked to -1 and not removed. {5, 5, 5} becomes {-1, -1, 5}, and the
        // loop below skips negatives.
        for (int i = 1; i < smartTargets.size(); ++i)
            if (smartTargets[i] == smartTargets[i - 1])
                smartTargets[i - 1] = -1;
    };
    tidy();
    while (!smartTargets.isEmpty()) {
        // The largest index goes first: its collapse frees that slot for the last vertex, so every
        // smaller index still waiting names the same vertex.
        const int m = smartTargets.takeLast();
        qCDebug(cageLog) << "smart_target_list_.back" << m;
        int d = -1;
        int w = -1;
        // A failed collapse adds no targets, so the loop ends once every entry has been taken.
        if (m >= 0 && m < static_cast<int>(cage.n_vertices()) && collapseVertex(cage, m, d, w)) {
            smartTargets << d << w;
            tidy();
        }
    }
}

bool MergeCage::mergeVertex(QMesh* cage, int v, bool smart)
{
    int d = -1;
    int w = -1;
    if (!cage || !collapseVertex(*cage, v, d, w))
        return false;
    if (smart) {
        smartTargets << d << w;
        workOffTargets(*cage);
    }
    cage->updateChangedNormals();
    return true;
}

}  // namespace CageModeling
}  // namespace ZEL
