#pragma once

#include "app/model/Plane.h"

#include "common/Vec.h"

#include <vector>

namespace ZEL {
namespace CSG {

// A convex planar polygon of the booleans: its corners in order and the
// plane they lie in. Polygons are shared between lists and trees through
// std::shared_ptr and carry nothing besides positions.
class Polygon {
public:
    Polygon() = default;

    // Copies the corners; the plane is taken from the first three.
    explicit Polygon(const std::vector<Vec3>& vertices);

    // A piece of a larger polygon: it lies in that polygon's plane, which
    // it keeps rather than recomputing it from corners that may be almost
    // collinear.
    Polygon(std::vector<Vec3>&& vertices, const Plane& plane)
        : vertices(std::move(vertices)), plane(plane)
    {
    }

    std::vector<Vec3> vertices;
    Plane plane;

    // Reverses the corner order and flips the plane.
    void flip();
};

}  // namespace CSG
}  // namespace ZEL
