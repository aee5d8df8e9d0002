#pragma once

// The repair passes that turn the welded polygon soup of a boolean into a
// closed mesh (used by PolygonSoupMesher only). Each pass works on the
// loops or triangles in place and keeps the order the mesher relies on.

#include "app/model/PolygonLoops.h"
#include "common/OMesh.h"
#include "common/Vec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZEL::SoupRepair {

// PolygonLoops up to this size are looked at for being doubled slivers, and open
// holes up to this size are filled. It is far below what a printer
// resolves.
constexpr double kSliverSize = 0.05;

// Hash of an integer grid cell.
inline uint64_t cellKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return h;
}

// A corner of an open edge that lies on another open edge.
struct Insert {
    size_t open;  // index into the open edge list
    double along;
    int vertex;
};

// Joins corners of open edges that lie within reach of each other, the
// lower index (the earlier weld) winning. Returns true when any were
// joined; the loops are then rewritten and compacted.
bool joinCloseOpenCorners(PolygonLoops& loops, const std::vector<size_t>& openEdges,
                          const std::vector<Vec3>& pos, double reach);

// Corners of open edges lying on another open edge, strictly between its
// ends, sorted by edge and by distance along it.
std::vector<Insert> findTJunctions(const PolygonLoops& loops, const std::vector<size_t>& openEdges,
                                   const std::vector<Vec3>& pos, double reach);

// Drops loops no larger than size (or cracks, see isCrack) whose every edge
// is in surplus: used more often in its own direction than in the other.
// On a closed surface every edge is balanced, so such loops are doubled or
// stray slivers. A loop two in surplus on every edge is turned round
// instead. Returns true when any loop was dropped or turned; the loops are
// then compacted.
bool dropSurplusSlivers(PolygonLoops& loops, const std::vector<Vec3>& pos, double size);

// Gives every fan of triangles around a vertex its own copy of the vertex.
// Two triangles belong to one fan at a shared corner when they meet at an
// edge through it that is used exactly once in each direction, or when they
// are neighbours around an edge that more triangles share (sheets touching
// along it) and enclose the same solid.
void splitPinchedVertices(std::vector<int>& tris, OMesh& m);

// Removes flat bubbles: small triangles that close up among themselves
// around no volume, joined to the rest only at edges more triangles share
// (left where the two computations of the cut curve cross each other).
// They bound nothing, and the sheet they hang on is closed without them;
// kept, they pinch it in a way no mesh can hold. A bubble is a set of small
// triangles joined through edges used exactly once each way, whose every
// edge has its partner inside the set.
void dropFlatBubbles(std::vector<int>& tris, const std::vector<Vec3>& points);

// Closes holes no larger than size, and cracks (see isCrack): every such
// cycle of open edges gets a loop running the other way round it. Such
// holes are slivers the passes above could not zip up. Returns true when
// any hole was closed.
bool fillSmallHoles(PolygonLoops& loops, const OMesh& m, double size);

// Adds the points found by findTJunctions to their loops, as flat points.
void applyInserts(PolygonLoops& loops, const std::vector<size_t>& openEdges,
                  const std::vector<Insert>& inserts);

}  // namespace ZEL::SoupRepair
