#pragma once

namespace ZEL {
class QMesh;
}

namespace ZEL {
namespace CageModeling {

// One of the two points of a free face split: where it lies, the face it
// belongs to, the position of its half-edge in that face's loop (counted
// from the face's own half-edge), that half-edge, and whether the point is
// the half-edge's from-vertex rather than a point on it.
struct CageSplitPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int element = -1;
    int facePosition = -1;
    int halfedge = -1;
    bool onVertex = false;
};

// The split point on face `face` at loop position `position`: the side's
// from-vertex when onVertex, otherwise the point at fraction t along the
// side. A position outside the loop gives a point with no half-edge
// (halfedge -1), which a free split refuses.
CageSplitPoint splitPointOnSide(const QMesh& cage, int face, int position, bool onVertex,
                                double t = 0.5);

}  // namespace CageModeling
}  // namespace ZEL
