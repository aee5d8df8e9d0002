/*
 * Extrudes a cage face into side quads and a top face, and moves the vertices of a face, an edge
 * or a single vertex by a vector. To extrude, the face's half-edges are first turned into a
 * boundary and the ring is copied a little way along the normal. The old face is then removed, and
 * the quads and the top are added in a fixed order. Each translation refreshes the normals it
 * changes; moveFace does not.
 */
#include "plugins/cagebox/core/ExtrudeCage.h"

#include "plugins/cagebox/core/QMesh.h"

#include <vector>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

ExtrudeCage::~ExtrudeCage() = default;

int ExtrudeCage::extrude(QMesh* cage, int f)
{
    if (!cage || f < 0 || f >= static_cast<int>(cage->n_faces()))
        return -1;
    const FH face(f);
    const Vec3 normal = cage->normal(face);
    std::vector<VH> ring;
    std::vector<int> edgeFlags;
    std::vector<HH> loop;
    for (auto h : cage->fh_range(face))
        loop.push_back(h);
    // Each corner is pointed at its half-edge on f, and that half-edge loses its face, so the old
    // ring becomes a boundary with boundary half-edges at its vertices before the face is dropped.
    for (HH h : loop) {
        const VH from = cage->from_vertex_handle(h);
        ring.push_back(from);
        edgeFlags.push_back(cage->edgeSmooth(h.idx()));
        cage->set_halfedge_handle(from, h);
        cage->set_face_handle(h, FH());
    }
    const int n = static_cast<int>(ring.size());
    for (int k = 0; k < n; ++k) {
        // Copy k sits 1e-5 along the normal from corner k and takes that corner's vertexSmooth, so
        // ring[n+k] always pairs with ring[k].
        const VH v = cage->add_vertex(cage->point(ring[k]) + normal * 1e-5);
        cage->setVertexSmooth(v.idx(), cage->vertexSmooth(ring[k].idx()));
        ring.push_back(v);
    }
    cage->status(face).set_deleted(true);
    cage->removeOnlyDeletedFace(face);

    // Quad j joins old side j-1 to j with its copy; j=n wraps, e.g. n=4, j=4 gives ring[3],
    // ring[0], ring[4], ring[7].
    for (int j = 1; j <= n; ++j) {
        const FH quad
            = cage->addFaceChecked({ring[j - 1], ring[j % n], ring[n + (j % n)], ring[n + j - 1]});
        if (!quad.is_valid())
            continue;
        cage->setFaceSmooth(quad.idx(), 1);
        for (auto h : cage->fh_range(quad))
            cage->setEdgeSmooth(h.idx(), cage->vertexSmooth(cage->from_vertex_handle(h).idx()));
    }
    const FH top = cage->addFaceChecked(std::vector<VH>(ring.begin() + n, ring.end()));
    if (top.is_valid()) {
        cage->setFaceSmooth(top.idx(), 1);
        for (auto h : cage->fh_range(top)) {
            const VH from = cage->from_vertex_handle(h);
            // ring[n+l] copies ring[l], so the top side leaving it takes the flag of f's side
            // leaving corner l.
            for (int l = 0; l < n; ++l)
                if (ring[n + l] == from)
                    cage->setEdgeSmooth(h.idx(), edgeFlags[l]);
        }
    }
    cage->updateChangedNormals();
    // If the top face is refused, the result is -1 even though the side quads stay in the cage.
    return top.is_valid() ? top.idx() : -1;
}

void ExtrudeCage::moveFace(QMesh* cage, int f, const Vec3& v)
{
    if (!cage || f < 0 || f >= static_cast<int>(cage->n_faces()))
        return;
    for (auto vh : cage->fv_range(FH(f)))
        cage->set_point(vh, cage->point(vh) + v);
}

void translateCageFace(QMesh* cage, int f, const Vec3& v)
{
    if (!cage || f < 0 || f >= static_cast<int>(cage->n_faces()))
        return;
    for (auto vh : cage->fv_range(FH(f)))
        cage->set_point(vh, cage->point(vh) + v);
    cage->updateChangedNormals();
}

void translateCageEdge(QMesh* cage, int e, const Vec3& v)
{
    if (!cage || e < 0 || e >= static_cast<int>(cage->n_edges()))
        return;
    // Edge e owns half-edges 2e and 2e+1, so their to-vertices are the two ends of the edge.
    for (int h : {2 * e + 1, 2 * e}) {
        const VH vh = cage->to_vertex_handle(HH(h));
        cage->set_point(vh, cage->point(vh) + v);
    }
    cage->updateChangedNormals();
}

void translateCageVertex(QMesh* cage, int vertex, const Vec3& v)
{
    if (!cage || vertex < 0 || vertex >= static_cast<int>(cage->n_vertices()))
        return;
    const VH vh(vertex);
    cage->set_point(vh, cage->point(vh) + v);
    cage->updateChangedNormals();
}

}  // namespace CageModeling
}  // namespace ZEL
