#pragma once

#include "plugins/skelmesh/core/Edge.h"
#include "plugins/skelmesh/core/InnerNode.h"
#include "plugins/skelmesh/core/Node.h"

#include <memory>
#include <vector>

namespace ZEL {
namespace BMesh {

// A skeleton of balls joined by edges. The lists own their elements; every
// cross reference is a plain pointer into them, so the lists are only ever
// cleared as a whole. Invariants: a node's / edge's id equals its index;
// mirror partners point at each other; inner balls are derived from the
// edges by refresh().
class SkeletonBalls {
public:
    SkeletonBalls() = default;
    SkeletonBalls(const SkeletonBalls&) = delete;
    SkeletonBalls& operator=(const SkeletonBalls&) = delete;
    // Releases the inner balls, then the edges, then the nodes.
    virtual ~SkeletonBalls();

    // A new node with id = node count, appended.
    Node* addNode(const Vec3& position, double radius);
    // A new edge with id = edge count, appended and attached to both ends.
    Edge* addEdge(Node* a, Node* b);

    // updateNodeColours() then rebuildInnerBalls(); called after every change.
    void refresh();
    // Green for 0 or 1 edges, blue for 2, red for 3 or more.
    void updateNodeColours();
    // Rebuilds the inner balls of every edge; builds none when the balls
    // would be more than maxBalls (see withinBallLimit).
    void rebuildInnerBalls();
    // Appends the inner balls of one edge: equal radii (difference below
    // 0.01) give balls of the mean radius one radius apart; otherwise the
    // balls follow the cone from the smaller end, each step one local radius.
    // Appends nothing when the edge alone would give more than maxBalls.
    void buildInnerBalls(Edge* edge);

    // The balls bound the work of a surface: each ball, a node or an inner
    // ball, is sampled on the grid and adds its own piece of surface, and
    // the inner balls grow with an edge's length over its smallest radius.
    // A skeleton whose nodes and inner balls together would be more than
    // this is refused. Drawn skeletons have tens of balls, a few thousand
    // with long thin edges; 100,000 balls apart from each other made a
    // surface of 44 million triangles in 12 GB.
    static constexpr double maxBalls = 10000;
    // How many inner balls buildInnerBalls gives the edge (within one),
    // worked out without building them; infinity when the edge's numbers are
    // not finite.
    static double innerBallCount(const Edge* edge);
    // The sum over all edges.
    double innerBallCount() const;
    // Every ball the surface samples: the nodes and the inner balls of all
    // edges (innerBallCount()).
    double ballCount() const;
    // Whether ballCount() stays within maxBalls.
    bool withinBallLimit() const;

    // Empties all three lists.
    void clear();
    // Moves the lists of other into this skeleton (other ends empty).
    void takeFrom(SkeletonBalls& other);

    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<std::shared_ptr<Edge>> edges;
    std::vector<std::shared_ptr<InnerNode>> innerBalls;
};

}  // namespace BMesh
}  // namespace ZEL
