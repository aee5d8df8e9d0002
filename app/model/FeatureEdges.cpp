#include "app/model/FeatureEdges.h"

#include <cmath>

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

void featureEdges(const OMesh& mesh, double angle, const CornerNormalSink& sink,
                  std::vector<int>& edges)
{
    using HH = OMesh::HalfedgeHandle;
    using FH = OMesh::FaceHandle;

    const int nf = static_cast<int>(mesh.n_faces());
    if (nf == 0)
        return;

    const double c = std::cos(angle * M_PI / 360.0);

    // Unit face normals, computed once instead of once per fan visit. A face
    // with a zero stored normal keeps a zero unit normal, so its dot products
    // are 0 and creases separate it from its neighbours.
    std::vector<Vec3> unit(static_cast<size_t>(nf));
    const bool stored = mesh.has_face_normals();
    for (int f = 0; f < nf; ++f)
        unit[static_cast<size_t>(f)] =
            (stored ? mesh.normal(FH(f)) : mesh.calc_face_normal(FH(f))).normalized();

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

    const int nv = static_cast<int>(mesh.n_vertices());
    for (int v = 0; v < nv; ++v) {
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

        first.start(t.idx(), unit[static_cast<size_t>(t.idx())]);
        Vec3 p = unit[static_cast<size_t>(t.idx())];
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
                const Vec3& n = unit[static_cast<size_t>(face.idx())];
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
            if (dot(p, unit[static_cast<size_t>(t.idx())]) < c) {
                edges.push_back(mesh.edge_handle(f).idx());
            } else if (secondOpen) {
                for (const int g : second.faces)
                    first.add(g, unit[static_cast<size_t>(g)]);
                secondOpen = false;
            }
        }
        if (secondOpen)
            assign(second, v);
        assign(first, v);
    }
}

}  // namespace ZEL
