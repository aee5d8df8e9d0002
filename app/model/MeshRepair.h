#pragma once

#include "common/OMesh.h"

#include <vector>

namespace ZEL {

// Repair of cracks caused by T-junctions: a triangle whose edge has other
// mesh vertices lying on it is split at them, so that it meets the
// triangles on the far side of the crack vertex to vertex.
//
// The repair command runs findBoundaryHalfedges, then up to ten passes of
// resolveTJunctions + findBoundaryHalfedges until the list is empty or stops
// shrinking, and updates the normals afterwards.

// Clears out and appends, in increasing order, every halfedge index whose
// face is absent (halfedges of deleted edges are left out). Returns the
// number of edges (n_halfedges / 2).
int findBoundaryHalfedges(const OMesh& mesh, std::vector<int>& out);

// For every boundary halfedge of the list that still is one and has a
// triangle on its other side, re-makes that triangle as a fan from its apex
// through the vertices lying on the halfedge (closer than 5e-5 to its line,
// more than 1e-4 from both ends), sorted along it. Vertex indices never
// change; halfedge and face indices do, so each entry is checked against the
// current mesh before use. Normals are not updated. Returns true.
bool resolveTJunctions(OMesh& mesh, const std::vector<int>& boundary);

}  // namespace ZEL
