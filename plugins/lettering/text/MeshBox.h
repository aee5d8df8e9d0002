#pragma once

#include "common/AABB.h"
#include "common/OMesh.h"

#include <algorithm>
#include <cmath>

namespace ZEL::Trelsim {

// Bounding box of the mesh's non-deleted vertices; empty without any.
inline AABB meshBox(const OMesh& mesh)
{
    AABB box;
    for (auto v : mesh.vertices())
        box.extendPoint(mesh.point(v));
    return box;
}

// The largest of the box's three extents; 0 for an empty box.
inline double largestExtent(const AABB& box)
{
    if (box.empty)
        return 0.0;
    const Vec3 e = box.size();
    return std::max({std::fabs(e.x()), std::fabs(e.y()), std::fabs(e.z())});
}

}  // namespace ZEL::Trelsim
