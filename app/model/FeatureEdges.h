#pragma once

#include "common/OMesh.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace ZEL {

// Crease-aware corner normals and crease edges of a mesh.
//
// Around every vertex the fan of faces is split at creases: two neighbouring
// faces are on different sides of a crease when the angle between their unit
// normals exceeds angle / 2 degrees (dot < cos(angle * pi / 360)). The unit
// normals of the faces in each piece are averaged and written to the corners
// of those faces at the vertex.
//
// cornerNormals is cleared and resized to 3 * n_faces zero vectors; entry
// 3f + k belongs to corner k of face f, the from-vertex of the k-th halfedge
// counted from the face's own halfedge. Corners that no fan reaches (for
// instance around isolated or non-manifold vertices) stay zero.
//
// The crease edges are appended to edges as edge indices, in the order they
// are found. An edge is usually reported once from each of its two end
// vertices.
void featureEdges(const OMesh& mesh, double angle, std::vector<Vec3>& cornerNormals,
                  std::vector<int>& edges);

// Receives a corner normal: slot 3f + k as above. A corner may be handed
// over more than once (the last one counts); corners that no fan reaches
// are never handed over.
using CornerNormalSink = std::function<void(std::size_t slot, const Vec3& normal)>;

// The same walk, with every corner normal handed to sink instead of stored
// in an array (no array of 3 * n_faces vectors is made); an empty sink
// takes only the edges. The edges are appended as above. Taking only the
// edges, the walk runs on a few threads over ranges of vertices and gives
// the same list, in the same order.
void featureEdges(const OMesh& mesh, double angle, const CornerNormalSink& sink,
                  std::vector<int>& edges);

// Averages the normal sum over the faces of one fan piece (normalSum is
// overwritten with the unit mean) and writes it to the corner of each of
// these faces that sits at vertex. An empty list writes nothing.
void assignCornerNormal(const OMesh& mesh, const std::vector<int>& faces, Vec3& normalSum,
                        int vertex, std::vector<Vec3>& cornerNormals);

}  // namespace ZEL
