#pragma once

#include "common/OMesh.h"

#include <vector>

namespace ZEL {

// A net as it will be once planned faces are added to it, without touching
// its mesh: reads the net's own points and half-edges, and numbers the
// planned corners and half-edges as the mesh library will hand them out
// when the faces are added in plan order. Every planned face (b, a, x)
// rests on an outline half-edge a->b and brings a new corner x, so face k
// adds vertex V + k and the edges a-x (half-edges a->x, x->a) and x-b
// (x->b, b->x), where V is the net's vertex count.
class NetPlan {
public:
    struct Face {
        int a, b;
        Vec3 corner;
        // The mesh face placed, the mesh half-edge across which it was
        // placed, and the mesh half-edges along a-x and x-b.
        int meshFace, across, toCorner, fromCorner;
    };

    explicit NetPlan(const OMesh& net);

    Vec3 point(int v) const;
    int from(int h) const;
    int to(int h) const;
    // The corner of h's face that is not on h (h inside a face).
    int cornerOpposite(int h) const;

    // Plans face (b, a, new corner) resting on the half-edge a->b; returns
    // the numbers of the new half-edges a->x and x->b.
    std::pair<int, int> addFace(const Face& face);

    const std::vector<Face>& faces() const { return planned; }
    // Half-edge count of the net before the plan.
    int firstNewHalfedge() const { return halfedges; }

private:
    const OMesh& net;
    int vertices;
    int halfedges;
    std::vector<Face> planned;
};

}  // namespace ZEL
