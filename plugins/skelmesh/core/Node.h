#pragma once

#include "common/Vec.h"

#include <vector>

namespace ZEL {
namespace BMesh {

class Edge;

// One ball of a skeleton. The id equals the node's index in the skeleton's
// node list; nodes are never removed. Edge and mirror references are plain
// pointers into the owning SkeletonBalls' lists.
class Node {
public:
    Node(int id, const Vec3& position, double radius);
    virtual ~Node();

    // Appends edge to the edge list; false (and no change) for a null edge
    // or one already present.
    bool addEdgeRef(Edge* edge);

    // Places the mirror at this node's reflection in this node's plane and
    // gives it this node's radius; false when there is no mirror.
    bool updateMirror();

    // Clears the mirror pointers of this node and of its partner.
    void unpair();
    // Makes this node and other each other's mirror (both must be non-null).
    static void pair(Node* a, Node* b);

    int id = 0;
    double radius = 0.0;
    Vec3 position;
    // RGBA in 0..1; zero until the skeleton colours its nodes.
    Vec4 colour;
    std::vector<Edge*> edges;
    bool isSymmetryRoot = false;
    Node* mirror = nullptr;
    Vec3 planePoint;
    Vec3 planeNormal;
};

}  // namespace BMesh
}  // namespace ZEL
