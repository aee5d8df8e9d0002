#pragma once

#include <array>
#include <utility>
#include <vector>

namespace ZEL {

// Triangulates one triangle that other surfaces cut, in the plane it
// projects to, without adding or moving a single point: the pieces share
// their corners exactly with the neighbours that were cut by the same
// points.
class CutTriangulator {
public:
    // xy holds the points as x, y pairs. The first boundaryCount of them run
    // counter-clockwise round the outline, which is a convex polygon whose
    // extra corners lie on its sides (the points where cuts cross them).
    // segments join points the triangulation must keep as edges. Fills
    // triangles (counter-clockwise, indices into the points) and returns
    // true; returns false, leaving triangles empty, when the points do not
    // allow it without adding points: two points (nearly) coincide, a
    // point lies (nearly) on a segment it does not end, or segments cross.
    static bool triangulate(const std::vector<double>& xy, int boundaryCount,
                            const std::vector<std::pair<int, int>>& segments,
                            std::vector<std::array<int, 3>>& triangles);
};

}  // namespace ZEL
