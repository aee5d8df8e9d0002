#pragma once

#include "common/Vec.h"

#include <vector>

namespace ZEL {

// Fold class of an edge: where two faces placed side by side in a net meet
// flat (below 0.1 degree), softly (below 8 degrees) or at a fold; every other
// edge is cut.
enum FoldClass { FoldFlat = 1, FoldSoft = 2, FoldFold = 3, FoldCut = 4 };

// One net as the sheet draws it. Indices are the net's own vertex, face and
// edge numbers.
struct NetRecord {
    // Per net vertex, z = 0, in the units of the unfolded mesh.
    std::vector<Vec3> points;
    // Three net-vertex indices per net face, in the face's vertex order.
    std::vector<int> triangles;
    // Per net face: the mesh face it shows.
    std::vector<int> faces;
    // Two net-vertex indices per net edge (start and end of its first
    // half-edge).
    std::vector<int> edges;
    // Per net edge: the mesh edge it shows.
    std::vector<int> edgeSources;
    // Per net edge: its FoldClass.
    std::vector<int> classes;
};

}  // namespace ZEL
