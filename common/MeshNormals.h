#pragma once

#include "common/OMesh.h"

namespace ZEL {

// Face normals, then vertex normals of the mesh, bit for bit as OpenMesh's
// update_normals() gives them (the same arithmetic in the same order):
// - every face that is neither deleted nor hidden gets its Newell normal
//   over its corners from the face's half-edge on, scaled to unit length
//   (zero for a face of fewer than three corners or without area);
// - every vertex gets the sum of the stored normals of its faces, taken
//   clockwise from its outgoing half-edge, scaled to unit length (zero
//   without faces).
// A mesh without face normals is left as it is; vertex normals are written
// when the mesh has them.
//
// Unlike OpenMesh's update it reads a triangle's corners straight from its
// three half-edges, needs no circulators, and splits faces and vertices
// over a few threads (parallelRanges), each element written by one of
// them: the result is the same on any machine. Connectivity that does not
// close (a broken mesh) ends a walk after as many steps as the mesh has
// half-edges.
void updateMeshNormals(OMesh& mesh);

}  // namespace ZEL
