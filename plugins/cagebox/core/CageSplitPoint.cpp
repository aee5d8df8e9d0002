/*
 * Builds a free-split point on one side of a face, picked by its position in the face's half-edge
 * loop.
 */
#include "CageSplitPoint.h"

#include "QMesh.h"

namespace ZEL {
namespace CageModeling {

CageSplitPoint splitPointOnSide(const QMesh& cage, int face, int position, bool onVertex, double t)
{
    CageSplitPoint s;
    int i = 0;
    for (auto h : cage.fh_range(QMesh::FaceHandle(face))) {
        // Positions count from the face's own half-edge, which is position 0; a position past the
        // last side ends the loop and leaves s at its defaults.
        if (i++ != position)
            continue;
        const Vec3 a = cage.point(cage.from_vertex_handle(h));
        const Vec3 b = cage.point(cage.to_vertex_handle(h));
        // t runs from the from-vertex to the to-vertex: 0 gives a, 0.5 the midpoint, 1 gives b.
        const Vec3 p = onVertex ? a : a + (b - a) * t;
        s.x = p[0];
        s.y = p[1];
        s.z = p[2];
        s.element = face;
        s.facePosition = position;
        s.halfedge = h.idx();
        s.onVertex = onVertex;
        break;
    }
    return s;
}

}  // namespace CageModeling
}  // namespace ZEL
