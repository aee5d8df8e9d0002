// The deletions a QMesh notes and its collection of only those elements.

#include "plugins/cagebox/core/QMesh.h"

#include <algorithm>
#include <utility>

namespace ZEL {

namespace {

// Where OpenMesh's garbage collection puts the elements of one kind. It
// walks up from the first deleted index and down from the last kept one
// and swaps the two while the first lies below the last: so the deleted
// indices below the new size, ascending, take the kept indices at or above
// it, descending, and each of those deleted elements ends where its kept
// partner was. Every other element keeps its index.
class Compaction {
public:
    // deleted: sorted, without repeats, each below n.
    Compaction(std::vector<int> deleted, int n)
        : removed(std::move(deleted)), newSize(n - static_cast<int>(removed.size()))
    {
        int top = static_cast<int>(removed.size()) - 1;
        int kept = n - 1;
        for (int d : removed) {
            if (d >= newSize)
                break;
            while (top >= 0 && removed[top] == kept) {
                --top;
                --kept;
            }
            moves.emplace_back(d, kept);
            --kept;
        }
        for (const auto& m : moves) {
            map.emplace_back(m.second, m.first);
            map.emplace_back(m.first, m.second);
        }
        std::sort(map.begin(), map.end());
    }

    // The index element i has after the collection (for a deleted element,
    // where it ends beyond the new size).
    int operator()(int i) const
    {
        const auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(i, -1));
        return it != map.end() && it->first == i ? it->second : i;
    }
    bool isRemoved(int i) const { return std::binary_search(removed.begin(), removed.end(), i); }

    const std::vector<int> removed;
    const int newSize;
    // (deleted index, kept index it takes)
    std::vector<std::pair<int, int>> moves;

private:
    std::vector<std::pair<int, int>> map;
};

std::vector<int> sortedOnce(std::vector<int> list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Adds the corners and edges of f's loop: what deleting f may take with it.
void addLoop(const QMesh& mesh, QMesh::FaceHandle f, std::vector<QMesh::VertexHandle>& vertices,
             std::vector<QMesh::EdgeHandle>& edges)
{
    for (auto h : mesh.fh_range(f)) {
        vertices.push_back(mesh.to_vertex_handle(h));
        edges.push_back(mesh.edge_handle(h));
    }
}

}  // namespace

void QMesh::noteDeleted(const std::vector<VertexHandle>& vertices,
                        const std::vector<EdgeHandle>& edges, const std::vector<FaceHandle>& faces)
{
    for (VertexHandle v : vertices)
        if (status(v).deleted())
            deletedVertices.push_back(v.idx());
    for (EdgeHandle e : edges)
        if (status(e).deleted())
            deletedEdges.push_back(e.idx());
    for (FaceHandle f : faces)
        if (status(f).deleted())
            deletedFaces.push_back(f.idx());
}

void QMesh::forgetNoted()
{
    deletedVertices.clear();
    deletedEdges.clear();
    deletedFaces.clear();
}

void QMesh::delete_vertex(VertexHandle v, bool deleteIsolatedVertices)
{
    // The vertex goes with its faces and their edges and lone corners.
    std::vector<VertexHandle> vertices {v};
    std::vector<EdgeHandle> edges;
    std::vector<FaceHandle> faces;
    for (auto out : voh_range(v))
        edges.push_back(edge_handle(out));
    for (auto f : vf_range(v)) {
        faces.push_back(f);
        addLoop(*this, f, vertices, edges);
    }
    OMesh::delete_vertex(v, deleteIsolatedVertices);
    noteDeleted(vertices, edges, faces);
}

void QMesh::delete_face(FaceHandle f, bool deleteIsolatedVertices)
{
    std::vector<VertexHandle> vertices;
    std::vector<EdgeHandle> edges;
    addLoop(*this, f, vertices, edges);
    OMesh::delete_face(f, deleteIsolatedVertices);
    noteDeleted(vertices, edges, {f});
}

void QMesh::delete_edge(EdgeHandle e, bool deleteIsolatedVertices)
{
    std::vector<VertexHandle> vertices;
    std::vector<EdgeHandle> edges {e};
    std::vector<FaceHandle> faces;
    for (int side : {0, 1}) {
        const HalfedgeHandle h = halfedge_handle(e, side);
        vertices.push_back(to_vertex_handle(h));
        const FaceHandle f = face_handle(h);
        if (!f.is_valid())
            continue;
        faces.push_back(f);
        addLoop(*this, f, vertices, edges);
    }
    OMesh::delete_edge(e, deleteIsolatedVertices);
    noteDeleted(vertices, edges, faces);
}

void QMesh::collapse(HalfedgeHandle h)
{
    // The collapse removes the edge, its from-vertex and loops that become
    // degenerate, all at the two ends; the faces at the ends change loops.
    const std::vector<VertexHandle> vertices {from_vertex_handle(h), to_vertex_handle(h)};
    std::vector<EdgeHandle> edges;
    std::vector<FaceHandle> faces;
    for (VertexHandle v : vertices) {
        for (auto out : voh_range(v)) {
            edges.push_back(edge_handle(out));
            const FaceHandle f = face_handle(out);
            if (f.is_valid())
                faces.push_back(f);
        }
    }
    OMesh::collapse(h);
    noteDeleted(vertices, edges, faces);
    if (normalsTracked)
        for (FaceHandle f : faces)
            if (!status(f).deleted())
                changedFaces.push_back(f.idx());
}

void QMesh::collectNotedGarbage()
{
    if (!collectLocally || !has_vertex_status() || !has_edge_status() || !has_face_status()) {
        garbage_collection(true, true, true);
        return;
    }
    const Compaction vc(sortedOnce(deletedVertices), static_cast<int>(n_vertices()));
    const Compaction ec(sortedOnce(deletedEdges), static_cast<int>(n_edges()));
    const Compaction fc(sortedOnce(deletedFaces), static_cast<int>(n_faces()));
    forgetNoted();
    auto mapHalfedge = [&ec](HalfedgeHandle h) {
        return h.is_valid() ? HalfedgeHandle(2 * ec(h.idx() >> 1) + (h.idx() & 1)) : h;
    };
    auto keptHalfedge
        = [&ec](HalfedgeHandle h) { return h.is_valid() && !ec.isRemoved(h.idx() >> 1); };

    // What the full collection rewrites, by old index: the half-edge of
    // each vertex and face listed, and the to-vertex, next (with the prev
    // of that next) and face of each half-edge listed. Only those that name
    // a moved or removed element change.
    std::vector<int> vertices;
    std::vector<int> halfedges;
    std::vector<int> faces;
    const int limit = static_cast<int>(n_halfedges());
    for (const auto& move : vc.moves) {
        const VertexHandle v(move.second);
        vertices.push_back(v.idx());
        // The half-edges arriving at v.
        const HalfedgeHandle start = halfedge_handle(v);
        HalfedgeHandle h = start;
        for (int k = 0; k <= limit && h.is_valid(); ++k) {
            const HalfedgeHandle in = opposite_halfedge_handle(h);
            if (keptHalfedge(in))
                halfedges.push_back(in.idx());
            h = next_halfedge_handle(in);
            if (h == start)
                break;
        }
    }
    // Who names half-edge h: the half-edge before it, its from-vertex and
    // its face. A kept half-edge whose next is removed would leave the
    // full collection writing beyond the end: that mesh takes the full one.
    bool nextRemoved = false;
    auto namesOf = [&](HalfedgeHandle h, bool removed) {
        const HalfedgeHandle before = prev_halfedge_handle(h);
        if (keptHalfedge(before) && next_halfedge_handle(before) == h) {
            if (removed)
                nextRemoved = true;
            halfedges.push_back(before.idx());
        }
        const VertexHandle from = to_vertex_handle(opposite_halfedge_handle(h));
        if (from.is_valid() && !vc.isRemoved(from.idx()) && halfedge_handle(from) == h)
            vertices.push_back(from.idx());
        const FaceHandle f = face_handle(h);
        if (f.is_valid() && !fc.isRemoved(f.idx()) && halfedge_handle(f) == h)
            faces.push_back(f.idx());
    };
    for (const auto& move : ec.moves) {
        for (int side : {0, 1}) {
            const HalfedgeHandle h(2 * move.second + side);
            halfedges.push_back(h.idx());
            namesOf(h, false);
        }
    }
    for (int e : ec.removed)
        for (int side : {0, 1})
            namesOf(HalfedgeHandle(2 * e + side), true);
    for (const auto& move : fc.moves) {
        const FaceHandle f(move.second);
        faces.push_back(f.idx());
        const HalfedgeHandle start = halfedge_handle(f);
        HalfedgeHandle h = start;
        for (int k = 0; k <= limit && h.is_valid(); ++k) {
            if (keptHalfedge(h))
                halfedges.push_back(h.idx());
            h = next_halfedge_handle(h);
            if (h == start)
                break;
        }
    }
    if (nextRemoved) {
        garbage_collection(true, true, true);
        return;
    }
    // The same lists by new index, each element once: rewriting a handle
    // twice would map it back.
    for (int& v : vertices)
        v = vc(v);
    for (int& h : halfedges)
        h = mapHalfedge(HalfedgeHandle(h)).idx();
    for (int& f : faces)
        f = fc(f);
    vertices = sortedOnce(std::move(vertices));
    halfedges = sortedOnce(std::move(halfedges));
    faces = sortedOnce(std::move(faces));

    // The swaps of the full collection, properties with their elements.
    for (const auto& m : vc.moves) {
        std::swap(vertex(VertexHandle(m.first)), vertex(VertexHandle(m.second)));
        vprops_swap(static_cast<unsigned int>(m.first), static_cast<unsigned int>(m.second));
    }
    for (const auto& m : ec.moves) {
        std::swap(edge(EdgeHandle(m.first)), edge(EdgeHandle(m.second)));
        eprops_swap(static_cast<unsigned int>(m.first), static_cast<unsigned int>(m.second));
        for (unsigned int side : {0u, 1u})
            hprops_swap(2 * static_cast<unsigned int>(m.first) + side,
                        2 * static_cast<unsigned int>(m.second) + side);
    }
    for (const auto& m : fc.moves) {
        std::swap(face(FaceHandle(m.first)), face(FaceHandle(m.second)));
        fprops_swap(static_cast<unsigned int>(m.first), static_cast<unsigned int>(m.second));
    }
    resize(static_cast<std::size_t>(vc.newSize), static_cast<std::size_t>(ec.newSize),
           static_cast<std::size_t>(fc.newSize));

    // The handles, as the full collection maps them.
    for (int v : vertices) {
        const VertexHandle vh(v);
        const HalfedgeHandle h = halfedge_handle(vh);
        if (h.is_valid())
            set_halfedge_handle(vh, mapHalfedge(h));
    }
    for (int h : halfedges) {
        const HalfedgeHandle hh(h);
        set_vertex_handle(hh, VertexHandle(vc(to_vertex_handle(hh).idx())));
        const HalfedgeHandle next = next_halfedge_handle(hh);
        if (next.is_valid())
            set_next_halfedge_handle(hh, mapHalfedge(next));
        const FaceHandle f = face_handle(hh);
        if (f.is_valid())
            set_face_handle(hh, FaceHandle(fc(f.idx())));
    }
    for (int f : faces) {
        const FaceHandle fh(f);
        set_halfedge_handle(fh, mapHalfedge(halfedge_handle(fh)));
    }

    if (!normalsTracked)
        return;
    // Moved faces took their normals along; the vertices and faces still
    // to refresh get their new indices, and faces added since the last
    // update that moved below the seen ones are refreshed too.
    auto remap = [](std::vector<int>& list, const Compaction& c, int oldSize) {
        std::size_t kept = 0;
        for (int i : list)
            if (i >= 0 && i < oldSize && !c.isRemoved(i))
                list[kept++] = c(i);
        list.resize(kept);
    };
    remap(movedVertices, vc, vc.newSize + static_cast<int>(vc.removed.size()));
    remap(changedFaces, fc, fc.newSize + static_cast<int>(fc.removed.size()));
    const std::size_t seen = std::min(facesAtNormals, static_cast<std::size_t>(fc.newSize));
    for (const auto& m : fc.moves)
        if (static_cast<std::size_t>(m.second) >= facesAtNormals
            && static_cast<std::size_t>(m.first) < seen)
            changedFaces.push_back(m.first);
    facesAtNormals = seen;
}

}  // namespace ZEL
