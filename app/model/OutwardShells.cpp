#include "app/model/OutwardShells.h"

#include "common/ParallelRanges.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace ZEL {

namespace {

// Union-find over the faces that several threads may join at once: a root
// is only ever linked under a smaller index (by compare-and-swap, so two
// threads never link the same root), and finding halves the path. A face's
// ancestors stay its ancestors, so a shortcut written from a value another
// thread has since moved past is still right, only shorter by less.
class FaceSets {
public:
    // Every face must be made a set of its own (single) before joining.
    explicit FaceSets(std::size_t n) : parent(new std::atomic<std::uint32_t>[n]) {}

    void single(std::uint32_t f) { parent[f].store(f, std::memory_order_relaxed); }

    std::uint32_t find(std::uint32_t f)
    {
        for (;;) {
            const std::uint32_t p = parent[f].load(std::memory_order_relaxed);
            if (p == f)
                return f;
            const std::uint32_t up = parent[p].load(std::memory_order_relaxed);
            if (up != p)
                parent[f].store(up, std::memory_order_relaxed);
            f = up;
        }
    }

    void join(std::uint32_t a, std::uint32_t b)
    {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            std::uint32_t root = a;
            if (parent[a].compare_exchange_strong(root, b, std::memory_order_acq_rel))
                return;
        }
    }

private:
    std::unique_ptr<std::atomic<std::uint32_t>[]> parent;
};

}  // namespace

bool OutwardShells::check(const OMesh& mesh)
{
    const std::size_t nf = mesh.n_faces();
    if (nf == 0 || nf > UINT32_MAX)
        return false;

    // Per face six times the volume of the tetrahedron it spans with the
    // first vertex (a point near the mesh, so the numbers stay small for a
    // model far from the origin). Triangles only (a larger face is drawn as
    // its first triangle, which leaves a hole), none deleted.
    const Vec3 origin = mesh.point(OMesh::VertexHandle(0));
    std::unique_ptr<double[]> term(new double[nf]);
    FaceSets parts(nf);
    std::atomic<bool> triangles {true};
    parallelRanges(nf, [&](std::size_t begin, std::size_t end) {
        for (std::size_t f = begin; f < end; ++f) {
            parts.single(static_cast<std::uint32_t>(f));
            const OMesh::FaceHandle fh(static_cast<int>(f));
            const OMesh::HalfedgeHandle h0 = mesh.halfedge_handle(fh);
            const OMesh::HalfedgeHandle h1 = mesh.next_halfedge_handle(h0);
            const OMesh::HalfedgeHandle h2 = mesh.next_halfedge_handle(h1);
            if (mesh.status(fh).deleted() || mesh.next_halfedge_handle(h2) != h0) {
                triangles = false;
                return;
            }
            const Vec3 a = mesh.point(mesh.from_vertex_handle(h0)) - origin;
            const Vec3 b = mesh.point(mesh.from_vertex_handle(h1)) - origin;
            const Vec3 c = mesh.point(mesh.from_vertex_handle(h2)) - origin;
            term[f] = dot(a, cross(b, c));
        }
    });
    if (!triangles)
        return false;

    // Faces joined across every edge; an edge with a side without a face
    // leaves the surface open.
    std::atomic<bool> closed {true};
    parallelRanges(mesh.n_edges(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            const OMesh::HalfedgeHandle h(static_cast<int>(2 * e));
            const OMesh::FaceHandle a = mesh.face_handle(h);
            const OMesh::FaceHandle b = mesh.face_handle(mesh.opposite_halfedge_handle(h));
            if (!a.is_valid() || !b.is_valid()) {
                closed = false;
                return;
            }
            parts.join(static_cast<std::uint32_t>(a.idx()), static_cast<std::uint32_t>(b.idx()));
        }
    });
    if (!closed)
        return false;

    // Each part's volume, summed in place at its root: the smallest face
    // of the part (roots are linked under smaller ones), so every face's
    // share goes to a place already past.
    for (std::size_t f = 0; f < nf; ++f) {
        const std::uint32_t r = parts.find(static_cast<std::uint32_t>(f));
        if (r != f)
            term[r] += term[f];
    }
    for (std::size_t f = 0; f < nf; ++f) {
        if (parts.find(static_cast<std::uint32_t>(f)) == f && !(term[f] > 0.0))
            return false;
    }
    return true;
}

}  // namespace ZEL
