#pragma once

#include "common/OMesh.h"

namespace ZEL {

// Whether a mesh's triangles close round what they enclose, all facing out:
// seen from a point outside every part of such a mesh, a ray meets a
// triangle that faces the eye before any that faces away, so the ones
// facing away never show.
class OutwardShells {
public:
    // True when the mesh has faces, every face is a triangle, every edge has
    // a face on both sides (no boundary), and each part of faces joined
    // across edges encloses a positive volume (its triangles run
    // counter-clockwise seen from outside). A part that encloses a negative
    // volume (turned inside out, or the inner wall of a hollow) makes it
    // false, as does a mesh that is not closed. Reads the mesh only.
    static bool check(const OMesh& mesh);
};

}  // namespace ZEL
