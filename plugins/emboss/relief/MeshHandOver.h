#pragma once

#include "common/OMesh.h"

namespace ZEL {

// Largest of the three extents of the box of all vertices (the box starts
// at vertex 0); 0 for a mesh without vertices.
double largestExtent(const OMesh& mesh);

// Centres the box of the non-deleted vertices at the origin and scales
// uniformly so that half its diagonal equals size. A mesh without extent is
// left unchanged.
void scaleToSize(OMesh& mesh, double size);

// Replaces target's contents (the object itself stays) by source's
// triangles as a binary STL file would carry them: positions rounded to
// float, coincident positions one vertex (numbered in order of first use,
// faces in order, each face's corners from its first half-edge on), faces
// with a repeated vertex dropped and faces the mesh kernel refuses left
// out. Face normals are recomputed. Faces that are not triangles are not
// carried, as the STL format has none.
void moveAsStlInto(const OMesh& source, OMesh& target);

}  // namespace ZEL
