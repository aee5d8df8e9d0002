/*
 * Takes the plane from the first three corners when there are that many; with fewer, the default
 * zero-normal plane stays.
 */
#include "app/model/Polygon.h"

#include <algorithm>

namespace ZEL {
namespace CSG {

Polygon::Polygon(const std::vector<Vec3>& vertices) : vertices(vertices)
{
    if (vertices.size() >= 3)
        plane = Plane::fromPoints(vertices[0], vertices[1], vertices[2]);
}

void Polygon::flip()
{
    std::reverse(vertices.begin(), vertices.end());
    plane.flip();
}

}  // namespace CSG
}  // namespace ZEL
