#include "plugins/cagebox/core/Subdivision.h"

#include "plugins/cagebox/core/QMesh.h"

#include <iostream>
#include <memory>
#include <utility>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

Subdivision::~Subdivision() = default;

void Subdivision::subdivide(QMesh* mesh, int levels)
{
    if (!mesh || levels <= 0)
        return;
    // Two meshes take turns as old and new level, so each level costs no
    // copy; only an odd number of levels ends with one copy back.
    auto scratch = std::make_shared<QMesh>();
    QMesh* current = mesh;
    QMesh* next = scratch.get();
    for (int level = 0; level < levels; ++level) {
        current->resetAssoc();
        if (!subdivideLevel(*current, *next)) {
            next->clear();
            break;
        }
        std::swap(current, next);
        next->clear();
    }
    if (current != mesh)
        *mesh = *current;
}

bool Subdivision::subdivideLevel(QMesh& oldMesh, QMesh& newMesh)
{
    newMesh.clear();
    const std::size_t nv = oldMesh.n_vertices() + oldMesh.n_edges() + oldMesh.n_faces();
    const std::size_t nf = 4 * oldMesh.n_faces() + 2 * oldMesh.n_edges();
    newMesh.reserve(nv, 2 * oldMesh.n_edges() + 4 * oldMesh.n_faces() + 4, nf);
    if (!calcAssociatedVertexOnFace(oldMesh, newMesh)
        || !calcAssociatedVertexOnEdge(oldMesh, newMesh)
        || !calcAssociatedVertexOnVertex(oldMesh, newMesh)
        || !connectSubdividedFaces(oldMesh, newMesh))
        return false;
    transferSmoothFlags(oldMesh, newMesh);
    return true;
}

bool Subdivision::calcAssociatedVertexOnFace(QMesh& oldMesh, QMesh& newMesh)
{
    for (auto f : oldMesh.faces()) {
        const VH v = newMesh.add_vertex(oldMesh.faceCentroid(f.idx()));
        oldMesh.setFaceAssoc(f.idx(), v.idx());
        newMesh.setVertexSmooth(v.idx(), 1);
    }
    return true;
}

bool Subdivision::calcAssociatedVertexOnEdge(QMesh& oldMesh, QMesh& newMesh)
{
    for (auto h : oldMesh.halfedges()) {
        if (oldMesh.edgeAssoc(h.idx()) != -1)
            continue;
        const Vec3 m = oldMesh.edgeMidpoint(h.idx());
        const FH f1 = oldMesh.face_handle(h);
        const FH f2 = oldMesh.face_handle(oldMesh.opposite_halfedge_handle(h));
        Vec3 g = m;
        if (!f1.is_valid() && !f2.is_valid()) {
            std::cout << "Isolated Edge!" << std::endl;
            return false;
        }
        if (f1.is_valid() && f2.is_valid())
            g = (newMesh.point(VH(oldMesh.faceAssoc(f1.idx())))
                 + newMesh.point(VH(oldMesh.faceAssoc(f2.idx()))))
                * 0.5;
        const Vec3 e = oldMesh.edgeSmooth(h.idx()) == 1 ? (g + m) * 0.5 : m;
        const VH v = newMesh.add_vertex(e);
        newMesh.setVertexSmooth(v.idx(), 1);
        oldMesh.setEdgeAssoc(h.idx(), v.idx());
    }
    return true;
}

bool Subdivision::calcAssociatedVertexOnVertex(QMesh& oldMesh, QMesh& newMesh)
{
    HH sharp[2];
    for (auto v : oldMesh.vertices()) {
        const Vec3& p = oldMesh.point(v);
        Vec3 moved = p;
        const int smooth = oldMesh.vertexSmooth(v.idx());
        if (smooth > 0) {
            auto edgePoint = [&](HH h) { return newMesh.point(VH(oldMesh.edgeAssoc(h.idx()))); };
            int nSharp = 0;
            int valence = 0;
            int nBoundary = 0;
            Vec3 boundarySum;
            Vec3 neighbourSum;
            HH first[2];
            for (auto h : oldMesh.voh_range(v)) {
                if (valence < 2)
                    first[valence] = h;
                ++valence;
                neighbourSum += oldMesh.point(oldMesh.to_vertex_handle(h));
                if (oldMesh.edgeSmooth(h.idx()) == 0) {
                    if (nSharp < 2)
                        sharp[nSharp] = h;
                    ++nSharp;
                }
                if (!oldMesh.face_handle(h).is_valid()
                    || !oldMesh.face_handle(oldMesh.opposite_halfedge_handle(h)).is_valid()) {
                    boundarySum += edgePoint(h);
                    ++nBoundary;
                }
            }
            const HH start = oldMesh.halfedge_handle(v);
            const bool onBoundary = !start.is_valid() || !oldMesh.face_handle(start).is_valid();
            auto boundaryRule = [&](Vec3& out) {
                if (nBoundary == 0) {
                    std::cout << "ERROR" << std::endl;
                    return false;
                }
                out = (p + boundarySum / nBoundary) * 0.5;
                return true;
            };
            if (nSharp == 2) {
                if (onBoundary) {
                    if (!boundaryRule(moved))
                        return false;
                } else {
                    moved = ((edgePoint(sharp[0]) + edgePoint(sharp[1])) * 0.5 + p) * 0.5;
                }
            } else if (nSharp >= 3) {
                moved = p;
            } else if (valence == 0) {
                std::cout << "Error:calcAssociatedVertexOnVertex: mesh->valence(vh) == 0"
                          << std::endl;
            } else if (onBoundary) {
                if (!boundaryRule(moved))
                    return false;
            } else if (valence == 2) {
                moved = (edgePoint(first[0]) + edgePoint(first[1])) * 0.5;
            } else {
                const double k = 2.0 / valence;
                moved = p * (1.0 - k) + (neighbourSum / valence) * k;
            }
        }
        const VH nv = newMesh.add_vertex(moved);
        oldMesh.setVertexAssoc(v.idx(), nv.idx());
        newMesh.setVertexSmooth(nv.idx(), smooth);
    }
    return true;
}

bool Subdivision::connectSubdividedFaces(QMesh& oldMesh, QMesh& newMesh)
{
    std::vector<VH> quad(4);
    for (auto v : oldMesh.vertices()) {
        const int vertexPoint = oldMesh.vertexAssoc(v.idx());
        for (auto h : oldMesh.voh_range(v)) {
            const HH g = oldMesh.opposite_halfedge_handle(h);
            const FH f = oldMesh.face_handle(g);
            if (!f.is_valid())
                continue;
            const int corners[4]
                = {vertexPoint, oldMesh.edgeAssoc(oldMesh.next_halfedge_handle(g).idx()),
                   oldMesh.faceAssoc(f.idx()), oldMesh.edgeAssoc(g.idx())};
            for (int k = 0; k < 4; ++k) {
                // Never build a face from an unset entry.
                if (corners[k] < 0)
                    return false;
                quad[k] = VH(corners[k]);
            }
            newMesh.add_face(quad);
        }
    }
    return true;
}

void Subdivision::transferSmoothFlags(QMesh& oldMesh, QMesh& newMesh)
{
    for (auto h : newMesh.halfedges())
        newMesh.setEdgeSmooth(h.idx(), -1);
    for (auto f : oldMesh.faces())
        for (auto h : newMesh.voh_range(VH(oldMesh.faceAssoc(f.idx()))))
            newMesh.setEdgeSmooth(h.idx(), 1);
    for (auto h : oldMesh.halfedges()) {
        const int flag = oldMesh.edgeSmooth(h.idx());
        for (auto nh : newMesh.voh_range(VH(oldMesh.edgeAssoc(h.idx()))))
            if (newMesh.edgeSmooth(nh.idx()) == -1)
                newMesh.setEdgeSmooth(nh.idx(), flag);
    }
    for (auto f : newMesh.faces())
        newMesh.setFaceSmooth(f.idx(), 1);
}

}  // namespace CageModeling
}  // namespace ZEL
