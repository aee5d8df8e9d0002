#pragma once

#include "plugins/skelmesh/core/IsoSurfaceGrid.h"

#include <cstddef>

namespace ZEL {
class OMesh;
namespace BMesh {

class SkeletonBalls;

// What one surface generation did.
struct SurfaceResult {
    // TooDetailed: more balls, nodes and inner balls together, than
    // SkeletonBalls::maxBalls (too many nodes, or edges too long for their
    // balls), or a surface of more triangles than the bound
    // (IsoSurfaceGrid::maxTriangles), by the estimate or by the count of
    // those made; nothing was built.
    enum Status { Ok, EmptySkeleton, OutOfMemory, EmptySurface, TooDetailed };
    Status status = EmptySkeleton;
    // The cell used and the samples per axis.
    double cellSize = 0.0;
    int cellCount[3] = {0, 0, 0};
    // The cell was enlarged to keep the grid within the memory budget.
    bool cellEnlarged = false;
    bool ok() const { return status == Ok; }
};

// Builds the closed surface of a skeleton into mesh: samples the metaball
// field (IsoSurfaceGrid, which also rebuilds the inner balls and reports
// progress), polygonises it, adds the triangles with outward winding, moves
// every vertex 0.3 of the way to its neighbours' average (one pass, in
// vertex order, later vertices seeing earlier moves) and computes face and
// vertex normals. The mesh is cleared first; after a failure it stays
// empty. Allocation failures are caught and reported as OutOfMemory. A
// skeleton beyond the ball limit is refused as TooDetailed before any work,
// one whose surface the estimate puts over maxTriangles before its field is
// sampled, and one whose surface passes maxTriangles all the same as soon
// as the polygoniser has made that many, before the mesh is filled; so the
// triangles made, and the memory they take, stay within the bound. The
// bound is IsoSurfaceGrid::maxTriangles unless given (tests give a small
// one).
SurfaceResult buildSkeletonSurface(SkeletonBalls& skeleton, OMesh& mesh, size_t budgetBytes,
                                   size_t maxTriangles = IsoSurfaceGrid::maxTriangles);
SurfaceResult buildSkeletonSurface(SkeletonBalls& skeleton, OMesh& mesh);

// Fills mesh from polygoniser output (vertices as three coordinate lists,
// triangles wound clockwise seen from outside): one vertex per entry and
// each triangle (a, b, c) added as (a, c, b). Triangles naming a missing
// vertex, and faces the mesh refuses, are left out. No smoothing, no normals.
void assembleSurface(const double* xs, const double* ys, const double* zs, size_t vertexCount, const int* indices,
                     size_t triangleCount, OMesh& mesh);

// One pass of the neighbour-average smoothing described above.
void smoothOnce(OMesh& mesh, double factor);

}  // namespace BMesh
}  // namespace ZEL
