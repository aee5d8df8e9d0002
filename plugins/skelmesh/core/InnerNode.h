#pragma once

#include "common/Vec.h"

namespace ZEL {
namespace BMesh {

class Edge;

// An interpolated ball on an edge; derived data, rebuilt after every change.
class InnerNode {
public:
    InnerNode(int id_, double radius_, const Vec3& position_, Edge* edge_)
        : id(id_), radius(radius_), position(position_), edge(edge_)
    {
    }

    int id = 0;
    double radius = 0.0;
    Vec3 position;
    Edge* edge = nullptr;
};

}  // namespace BMesh
}  // namespace ZEL
