#pragma once

#include "common/OMesh.h"

#include <memory>
#include <vector>

namespace ZEL {

// Makes the mesh of a closed triangle surface in one go: every element and
// property array is sized once and the connectivity is written directly,
// instead of growing the mesh face by face.
class ClosedMesh {
public:
    // points are the vertices, in order; corners holds three vertex indices
    // per triangle, counter-clockwise seen from outside. The faces keep the
    // order of the triangles. Returns null, making nothing, unless the
    // triangles form a closed two-manifold surface: no triangle repeats a
    // corner or names a missing point, every edge is shared by exactly two
    // triangles that run along it opposite ways, and the triangles round
    // each vertex form a single fan. Points no triangle uses are refused too.
    // The mesh has normals (not computed) and status, but no colours nor
    // texture coordinates (see makeGeometryOnlyMesh).
    static std::shared_ptr<OMesh> build(const std::vector<Vec3>& points,
                                        const std::vector<int>& corners);
};

}  // namespace ZEL
