/*
 * Computes face normals, then vertex normals, in two passes over the mesh's raw property arrays.
 * faceNormal walks a face's half-edges and adds one newellStep per edge, and unitOrZero scales the
 * sum. updateMeshNormals writes each face's result to that face's own slot. The vertex pass then
 * sums those stored face normals, so it relies on parallelRanges having returned only after every
 * face range is done.
 */
#include "common/MeshNormals.h"

#include "common/ParallelRanges.h"

namespace ZEL {

namespace {

using HH = OMesh::HalfedgeHandle;
using Point = OMesh::Point;
using Normal = OMesh::Normal;

// One step of Newell's method, from corner c to the next corner d.
inline void newellStep(const Point& c, const Point& d, Normal& n)
{
    // Newell's x term is (cy − dy)(cz + dz), with the axes rotated for y and z; summed over a
    // closed walk it gives a vector along the face normal whose length grows with the face's area.
    const Point a = c - d;
    const Point b = c + d;
    n[0] += a[1] * b[2];
    n[1] += a[2] * b[0];
    n[2] += a[0] * b[1];
}

// n scaled to unit length; zero when it has no length.
inline Normal unitOrZero(Normal n)
{
    const double length = norm(n);
    // Exact zero test, unlike Vec::normalize's 1e-7 guard: a tiny face with some area still gets a
    // unit normal.
    if (length == 0.0)
        return Normal(0, 0, 0);
    n *= 1.0 / length;
    return n;
}

Normal faceNormal(const OMesh& mesh, const Point* p, OMesh::FaceHandle f, int limit)
{
    const HH h0 = mesh.halfedge_handle(f);
    if (!h0.is_valid())
        return Normal(0, 0, 0);
    // A walk that is back at h0 after one or two steps means fewer than three corners.
    const HH h1 = mesh.next_halfedge_handle(h0);
    if (h1 == h0)
        return Normal(0, 0, 0);
    const HH h2 = mesh.next_halfedge_handle(h1);
    if (h2 == h0)
        return Normal(0, 0, 0);
    const Point& p0 = p[mesh.to_vertex_handle(h0).idx()];
    const Point& p1 = p[mesh.to_vertex_handle(h1).idx()];
    Normal n(0, 0, 0);
    // The triangle path takes p0→p1, p1→p2, p2→p0, the same steps in the same order as the polygon
    // loop, so both paths give identical bits.
    if (mesh.next_halfedge_handle(h2) == h0) {
        const Point& p2 = p[mesh.to_vertex_handle(h2).idx()];
        newellStep(p0, p1, n);
        newellStep(p1, p2, n);
        newellStep(p2, p0, n);
        return unitOrZero(n);
    }
    // A polygon: corner after corner until the walk is back at h0.
    const Point* current = &p0;
    HH h = h0;
    // The limit and the invalid-handle test end a walk that never closes; either one closes the
    // polygon with a step back to p0.
    for (int k = 0; k <= limit; ++k) {
        h = mesh.next_halfedge_handle(h);
        const bool last = h == h0 || !h.is_valid();
        const Point* following = last ? &p0 : &p[mesh.to_vertex_handle(h).idx()];
        newellStep(*current, *following, n);
        if (last)
            break;
        current = following;
    }
    return unitOrZero(n);
}

}  // namespace

void updateMeshNormals(OMesh& mesh)
{
    if (!mesh.has_face_normals())
        return;
    const Point* p = mesh.points();
    // Raw pointer into the property array; each index is written by exactly one range, so the
    // threads need no locking.
    Normal* faceNormals = mesh.property(mesh.face_normals_pph()).data_vector().data();
    const int limit = static_cast<int>(mesh.n_halfedges());
    const bool status = mesh.has_face_status();

    parallelRanges(mesh.n_faces(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const OMesh::FaceHandle f(static_cast<int>(i));
            if (status) {
                const OpenMesh::Attributes::StatusInfo& s = mesh.status(f);
                // Skipped faces keep whatever normal they already had.
                if (s.deleted() || s.hidden())
                    continue;
            }
            faceNormals[i] = faceNormal(mesh, p, f, limit);
        }
    });

    if (!mesh.has_vertex_normals())
        return;
    Normal* vertexNormals = mesh.property(mesh.vertex_normals_pph()).data_vector().data();
    parallelRanges(mesh.n_vertices(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Normal n(0, 0, 0);
            // An isolated vertex has an invalid half-edge, so the loop never runs and its normal
            // stays zero.
            const HH start = mesh.halfedge_handle(OMesh::VertexHandle(static_cast<int>(i)));
            HH h = start;
            for (int k = 0; k <= limit && h.is_valid(); ++k) {
                const OMesh::FaceHandle f = mesh.face_handle(h);
                // Boundary half-edges have no face and add nothing.
                if (f.is_valid())
                    n += faceNormals[f.idx()];
                // The opposite of an outgoing half-edge comes into the vertex, and the half-edge
                // after it leaves the vertex again, so this steps to the next outgoing half-edge.
                h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
                if (h == start)
                    break;
            }
            // As OpenMesh: a sum without length is kept as it is.
            const double length = norm(n);
            if (length != 0.0)
                n *= 1.0 / length;
            vertexNormals[i] = n;
        }
    });
}

}  // namespace ZEL
