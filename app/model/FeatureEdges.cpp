#include "app/model/FeatureEdges.h"

#include "common/ParallelRanges.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace ZEL {

namespace {

// The unit mean of the sum over the faces of one fan piece, handed to sink
// for the corner of each of these faces that sits at vertex.
void handCornerNormal(const OMesh& mesh, const std::vector<int>& faces, Vec3& normalSum,
                      int vertex, const CornerNormalSink& sink)
{
    if (faces.empty() || !sink)
        return;
    normalSum = (normalSum / static_cast<double>(faces.size())).normalized();
    for (const int g : faces) {
        OMesh::HalfedgeHandle h = mesh.halfedge_handle(OMesh::FaceHandle(g));
        for (int i = 0; i < 3; ++i) {
            if (mesh.from_vertex_handle(h).idx() == vertex) {
                sink(3 * static_cast<size_t>(g) + static_cast<size_t>(i), normalSum);
                break;
            }
            h = mesh.next_halfedge_handle(h);
        }
    }
}

// A sink that stores into the array, within its bounds.
CornerNormalSink storeInto(std::vector<Vec3>& cornerNormals)
{
    return [&cornerNormals](std::size_t slot, const Vec3& n) {
        if (slot < cornerNormals.size())
            cornerNormals[slot] = n;
    };
}

}  // namespace

void assignCornerNormal(const OMesh& mesh, const std::vector<int>& faces, Vec3& normalSum,
                        int vertex, std::vector<Vec3>& cornerNormals)
{
    handCornerNormal(mesh, faces, normalSum, vertex, storeInto(cornerNormals));
}

namespace {

// One piece of a vertex fan between two creases. Without corner normals to
// hand over (kept false) the walk only finds the edges, and the pieces
// stay empty.
struct FanPiece {
    std::vector<int> faces;
    Vec3 sum;
    bool kept = true;

    void start(int face, const Vec3& n)
    {
        if (!kept)
            return;
        faces.clear();
        faces.push_back(face);
        sum = n;
    }
    void add(int face, const Vec3& n)
    {
        if (!kept)
            return;
        faces.push_back(face);
        sum += n;
    }
};

}  // namespace

void featureEdges(const OMesh& mesh, double angle, std::vector<Vec3>& cornerNormals,
                  std::vector<int>& edges)
{
    cornerNormals.assign(3 * mesh.n_faces(), Vec3());
    featureEdges(mesh, angle, storeInto(cornerNormals), edges);
}

namespace {

// The unit normal of a face, from its stored normal when the mesh keeps
// them. A face with a zero stored normal keeps a zero unit normal, so its
// dot products are 0 and creases separate it from its neighbours. Taken at
// each visit rather than kept in an array of every face's: for a large
// mesh the array costs more to fill than the few visits to normalise.
inline Vec3 unitNormal(const OMesh& mesh, bool stored, OMesh::FaceHandle f)
{
    return (stored ? mesh.normal(f) : mesh.calc_face_normal(f)).normalized();
}

// The walk around the vertices [begin, end): crease edges appended to
// edges, corner normals handed to sink (none when it is empty).
void walkVertices(const OMesh& mesh, double c, const CornerNormalSink& sink, int begin,
                  int end, std::vector<int>& edges)
{
    using HH = OMesh::HalfedgeHandle;
    using FH = OMesh::FaceHandle;

    const bool stored = mesh.has_face_normals();
    auto unit = [&](FH f) { return unitNormal(mesh, stored, f); };

    // A broken connectivity must not make the fan walk run forever.
    const size_t maxSteps = mesh.n_halfedges() + 1;

    FanPiece first;
    FanPiece second;
    first.kept = second.kept = static_cast<bool>(sink);
    Vec3 scratch;
    auto assign = [&](const FanPiece& piece, int v) {
        scratch = piece.sum;
        handCornerNormal(mesh, piece.faces, scratch, v, sink);
    };

    for (int v = begin; v < end; ++v) {
        const HH f = mesh.halfedge_handle(OMesh::VertexHandle(v));
        if (!f.is_valid())
            continue;
        const FH t = mesh.face_handle(mesh.opposite_halfedge_handle(f));
        if (!t.is_valid())
            continue;
        const HH m = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(f));
        if (!m.is_valid() || m == f)
            continue;
        if (!mesh.face_handle(mesh.opposite_halfedge_handle(m)).is_valid())
            continue;

        const Vec3 startNormal = unit(t);
        first.start(t.idx(), startNormal);
        Vec3 p = startNormal;
        bool secondOpen = false;
        bool afterGap = false;
        bool closed = false;

        HH h = m;
        for (size_t steps = 0; h.is_valid() && steps < maxSteps; ++steps) {
            if (h == f) {
                closed = true;
                break;
            }
            const FH face = mesh.face_handle(mesh.opposite_halfedge_handle(h));
            if (!face.is_valid()) {
                // A boundary of the fan: the piece before it ends here.
                if (secondOpen)
                    assign(second, v);
                secondOpen = false;
                afterGap = true;
            } else {
                const Vec3 n = unit(face);
                if (afterGap) {
                    // Faces on the two sides of a gap share no edge, so there
                    // is nothing to compare: a new piece starts.
                    second.start(face.idx(), n);
                    secondOpen = true;
                    afterGap = false;
                } else if (dot(p, n) < c) {
                    edges.push_back(mesh.edge_handle(h).idx());
                    if (secondOpen)
                        assign(second, v);
                    second.start(face.idx(), n);
                    secondOpen = true;
                } else if (secondOpen) {
                    second.add(face.idx(), n);
                } else {
                    first.add(face.idx(), n);
                }
                p = n;
            }
            h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
        }

        // A closed fan ends at the face of f, which shares the edge of f with
        // the first face t. That edge is tested like the others, so the last
        // piece either gets its own normal (a crease) or joins the first.
        if (closed && !afterGap && mesh.face_handle(f).is_valid()) {
            if (dot(p, startNormal) < c) {
                edges.push_back(mesh.edge_handle(f).idx());
            } else if (secondOpen) {
                for (const int g : second.faces)
                    first.add(g, unit(FH(g)));
                secondOpen = false;
            }
        }
        if (secondOpen)
            assign(second, v);
        assign(first, v);
    }
}

}  // namespace

void featureEdges(const OMesh& mesh, double angle, const CornerNormalSink& sink,
                  std::vector<int>& edges)
{
    if (mesh.n_faces() == 0)
        return;
    const double c = std::cos(angle * M_PI / 360.0);
    const int nv = static_cast<int>(mesh.n_vertices());
    if (sink) {
        walkVertices(mesh, c, sink, 0, nv, edges);
        return;
    }
    // Only the edges: the vertices are walked in ranges on a few threads,
    // each range's edges kept apart and appended in the order of the
    // ranges, so the list is the one a single walk gives.
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::vector<int>>> found;
    parallelRanges(static_cast<std::size_t>(nv), [&](std::size_t begin, std::size_t end) {
        std::vector<int> own;
        walkVertices(mesh, c, sink, static_cast<int>(begin), static_cast<int>(end), own);
        const std::lock_guard<std::mutex> guard(lock);
        found.emplace_back(begin, std::move(own));
    });
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& range : found)
        edges.insert(edges.end(), range.second.begin(), range.second.end());
}

}  // namespace ZEL
