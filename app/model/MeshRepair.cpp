/*
 * Closes T-junction cracks by re-making the triangle across each open halfedge as a fan through
 * the vertices lying on that edge. findBoundaryHalfedges produces the list and resolveTJunctions
 * consumes it. StatusGuard supplies the deletion status properties for the whole run, and
 * removeFace compacts edges and faces after each deletion. Garbage collection renumbers halfedges
 * and faces but never vertices, so vertex indices stay usable across splits while every list entry
 * is re-checked against the current mesh.
 */
#include "app/model/MeshRepair.h"

#include <algorithm>
#include <utility>

namespace ZEL {

namespace {

using HH = OMesh::HalfedgeHandle;
using VH = OMesh::VertexHandle;
using FH = OMesh::FaceHandle;

bool edgeDeleted(const OMesh& mesh, HH h)
{
    // Without edge status nothing counts as deleted, so every faceless halfedge is reported.
    return mesh.has_edge_status() && mesh.status(mesh.edge_handle(h)).deleted();
}

// Requests the status properties that deleting faces needs and gives back,
// on destruction, those that were not there before.
class StatusGuard {
public:
    // Records which properties were missing at construction; only those are released, so a caller
    // that already had them keeps them.
    explicit StatusGuard(OMesh& mesh)
        : mesh_(mesh), vertex_(!mesh.has_vertex_status()), edge_(!mesh.has_edge_status()),
          face_(!mesh.has_face_status())
    {
        if (vertex_)
            mesh_.request_vertex_status();
        if (edge_)
            mesh_.request_edge_status();
        if (face_)
            mesh_.request_face_status();
    }
    ~StatusGuard()
    {
        if (vertex_)
            mesh_.release_vertex_status();
        if (edge_)
            mesh_.release_edge_status();
        if (face_)
            mesh_.release_face_status();
    }
    StatusGuard(const StatusGuard&) = delete;
    StatusGuard& operator=(const StatusGuard&) = delete;

private:
    OMesh& mesh_;
    bool vertex_;
    bool edge_;
    bool face_;
};

// Deletes a face but keeps its vertices and their indices.
void removeFace(OMesh& mesh, FH f)
{
    // Passing false keeps the face's vertices even if they become isolated, and collection skips
    // vertices (first flag false), so the apex and chain indices stay valid.
    mesh.delete_face(f, false);
    mesh.garbage_collection(false, true, true);
}

}  // namespace

int findBoundaryHalfedges(const OMesh& mesh, std::vector<int>& out)
{
    out.clear();
    const int nh = static_cast<int>(mesh.n_halfedges());
    for (int h = 0; h < nh; ++h) {
        const HH hh(h);
        if (!mesh.face_handle(hh).is_valid() && !edgeDeleted(mesh, hh))
            out.push_back(h);
    }
    // Returns the edge count, not the number of halfedges found.
    return nh / 2;
}

bool resolveTJunctions(OMesh& mesh, const std::vector<int>& boundary)
{
    StatusGuard status(mesh);

    // Taken once: no step here adds vertices and collection never removes them, so the count stays
    // correct.
    const int vertexCount = static_cast<int>(mesh.n_vertices());
    std::vector<std::pair<double, int>> onEdge;
    std::vector<int> chain;
    std::vector<FH> added;

    for (const int b : boundary) {
        // Entries from an earlier list may now lie past the end after compaction, or name a
        // halfedge that a previous split gave a face.
        if (b < 0 || b >= 2 * static_cast<int>(mesh.n_edges()))
            continue;
        const HH bh(b);
        if (mesh.face_handle(bh).is_valid() || edgeDeleted(mesh, bh))
            continue;
        const HH o = mesh.opposite_halfedge_handle(bh);
        if (!o.is_valid())
            continue;
        const FH tri = mesh.face_handle(o);
        if (!tri.is_valid() || tri.idx() >= static_cast<int>(mesh.n_faces()))
            continue;
        const HH nx = mesh.next_halfedge_handle(o);
        if (!nx.is_valid())
            continue;
        // o runs to→from inside tri, so next(o) leaves from and ends at the triangle's third
        // corner.
        const VH apex = mesh.to_vertex_handle(nx);
        if (!apex.is_valid())
            continue;

        const VH from = mesh.from_vertex_handle(bh);
        const VH to = mesh.to_vertex_handle(bh);
        const Vec3 p0 = mesh.point(from);
        const Vec3 p1 = mesh.point(to);
        const Vec3 e = p1 - p0;
        const double len = e.length();
        // Written as a negation so that a NaN length is skipped too.
        if (!(len > 1e-7))
            continue;  // a zero-length edge has no inside to split at

        onEdge.clear();
        for (int n = 0; n < vertexCount; ++n) {
            if (n == from.idx() || n == to.idx())
                continue;
            if (mesh.status(VH(n)).deleted())
                continue;
            const Vec3 d = mesh.point(VH(n)) - p0;
            // s is the distance of n along the edge from p0, and k is its perpendicular offset.
            // Example: edge (0,0,0)→(2,0,0) and vertex (0.5,0.00001,0) give s=0.5 and |k|=1e-5, so
            // it is accepted.
            const double s = dot(d, e) / len;
            const Vec3 k = d - (s / len) * e;
            if (k.length() < 5e-5 && s > 1e-4 && s < len - 1e-4)
                onEdge.emplace_back(s, n);
        }
        // Nothing lies on the edge: the triangle would be re-made with the
        // same corners, so it is left as it is (keeping its face data).
        if (onEdge.empty())
            continue;
        // Stable, so vertices at equal distances keep index order.
        std::stable_sort(onEdge.begin(), onEdge.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

        chain.clear();
        chain.push_back(from.idx());
        for (const auto& hit : onEdge)
            chain.push_back(hit.second);
        chain.push_back(to.idx());

        // Read before removeFace, because tri's handle no longer names this face once faces are
        // compacted.
        const bool hasColor = mesh.has_face_colors();
        const OMesh::Color color = hasColor ? mesh.color(tri) : OMesh::Color();

        // The old face must go first, since its from→apex halfedge is the same one the first fan
        // face needs.
        removeFace(mesh, tri);

        added.clear();
        bool failed = false;
        // Face (apex, vj, vi) walks the chain backwards, as o does, so the fan keeps tri's
        // winding. Example: chain from,a,to gives (apex,a,from) and (apex,to,a).
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const int vi = chain[i];
            const int vj = chain[i + 1];
            // Skips a face that would use the apex twice.
            if (apex.idx() == vi || apex.idx() == vj)
                continue;
            const FH f = mesh.add_face(apex, VH(vj), VH(vi));
            if (!f.is_valid()) {
                failed = true;
                break;
            }
            added.push_back(f);
        }
        if (failed) {
            // The split does not fit the neighbourhood (a non-manifold edge
            // or vertex): put the original triangle back rather than leave a
            // hole.
            for (const FH f : added)
                mesh.delete_face(f, false);
            mesh.garbage_collection(false, true, true);
            added.clear();
            // (to, from, apex) is tri's original winding; if this also fails, added stays empty
            // and no colour is set.
            const FH f = mesh.add_face(to, from, apex);
            if (f.is_valid())
                added.push_back(f);
        }
        if (hasColor)
            for (const FH f : added)
                mesh.set_color(f, color);
    }
    return true;
}

}  // namespace ZEL
