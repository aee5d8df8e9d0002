#pragma once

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

}  // namespace CageModeling
}  // namespace ZEL
