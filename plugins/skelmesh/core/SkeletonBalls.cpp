/*
 * Owns a skeleton's nodes, edges and derived inner balls, and bounds the work a surface would
 * need. Nodes and edges are appended with ids equal to their index, and each edge registers itself
 * on its non-null end nodes. refresh recolours nodes by degree and rebuilds the inner balls, but
 * only when innerBallCount, which predicts each edge's balls without making them, keeps the total
 * within maxBalls. Along an edge of unequal radii the balls follow the cone from the smaller end,
 * each centre one local radius after the previous one.
 */
#include "plugins/skelmesh/core/SkeletonBalls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZEL {
namespace BMesh {

SkeletonBalls::~SkeletonBalls()
{
    clear();
}

Node* SkeletonBalls::addNode(const Vec3& position, double radius)
{
    // The id is read before push_back, so it equals the new node's index (0 for the first node).
    nodes.push_back(std::make_shared<Node>(int(nodes.size()), position, radius));
    return nodes.back().get();
}

Edge* SkeletonBalls::addEdge(Node* a, Node* b)
{
    edges.push_back(std::make_shared<Edge>(int(edges.size()), a, b));
    Edge* edge = edges.back().get();
    // A null end stays on the edge but gets no back reference.
    if (a)
        a->addEdgeRef(edge);
    if (b)
        b->addEdgeRef(edge);
    return edge;
}

void SkeletonBalls::refresh()
{
    updateNodeColours();
    rebuildInnerBalls();
}

void SkeletonBalls::updateNodeColours()
{
    for (auto& node : nodes) {
        const size_t n = node->edges.size();
        if (n <= 1)
            node->colour = Vec4(0.0, 1.0, 0.0, 1.0);
        else if (n == 2)
            node->colour = Vec4(0.0, 0.0, 1.0, 1.0);
        else
            node->colour = Vec4(1.0, 0.0, 0.0, 1.0);
    }
}

void SkeletonBalls::rebuildInnerBalls()
{
    innerBalls.clear();
    // The limit is checked on the predicted total before any ball is made, so a refused skeleton
    // ends with no inner balls at all.
    if (!withinBallLimit())
        return;
    for (auto& edge : edges)
        buildInnerBalls(edge.get());
}

double SkeletonBalls::innerBallCount(const Edge* edge)
{
    if (!edge || !edge->nodeA || !edge->nodeB)
        return 0.0;
    const double rA = edge->nodeA->radius;
    const double rB = edge->nodeB->radius;
    const double length = (edge->nodeB->position - edge->nodeA->position).length();
    if (!std::isfinite(rA) || !std::isfinite(rB) || !std::isfinite(length))
        return std::numeric_limits<double>::infinity();
    if (std::fabs(rB - rA) < 0.01) {
        const double r = (rA + rB) / 2.0;
        // Example: length 10 with radii 2 and 2.005 gives r = 2.0025 and trunc(4.99) = 4, the same
        // count the loop in buildInnerBalls makes.
        return r > 0.0 ? std::trunc(length / r) : 0.0;
    }
    const double r0 = std::min(rA, rB);
    const double r1 = std::max(rA, rB);
    // When the smaller radius already covers the whole edge, or is not positive (NaN included),
    // there is no room for an inner ball.
    if (length <= r0 || !(r0 > 0.0))
        return 0.0;
    // Each step grows the distance from the cone's apex by the factor
    // 1 + r1 / (apex + length), starting at apex + r0.
    const double apex = length * r0 / (r1 - r0);
    // Example: length 10 with radii 1 and 3 gives apex 5, ratio 15/6 = 2.5 and factor 1.2, so log
    // 2.5 / log 1.2 = 5.03 rounds up to 6, and the build loop places balls at t = 1, 2.2, 3.64,
    // 5.37, 7.44 and 9.93.
    const double steps = std::log((apex + length) / (apex + r0)) / std::log1p(r1 / (apex + length));
    return std::ceil(steps);
}

double SkeletonBalls::innerBallCount() const
{
    double total = 0.0;
    for (const auto& edge : edges)
        total += innerBallCount(edge.get());
    return total;
}

double SkeletonBalls::ballCount() const
{
    return double(nodes.size()) + innerBallCount();
}

bool SkeletonBalls::withinBallLimit() const
{
    return ballCount() <= maxBalls;
}

void SkeletonBalls::buildInnerBalls(Edge* edge)
{
    // An edge whose numbers are not finite gets an infinite count, which also fails this
    // comparison.
    if (!edge || !edge->nodeA || !edge->nodeB || !(innerBallCount(edge) <= maxBalls))
        return;
    Node* a = edge->nodeA;
    Node* b = edge->nodeB;
    const double rA = a->radius;
    const double rB = b->radius;
    Vec3 u = b->position - a->position;
    const double length = u.length();
    u.normalize();
    auto append = [&](double radius, const Vec3& centre) {
        innerBalls.push_back(std::make_shared<InnerNode>(int(innerBalls.size()), radius, centre, edge));
    };
    if (std::fabs(rB - rA) < 0.01) {
        const double r = (rA + rB) / 2.0;
        if (!(r > 0.0))
            return;
        const double count = std::trunc(length / r);
        // Centres sit at r, 2r, ... up to count * r, which never exceeds length, so the last ball
        // may sit exactly on b.
        for (int i = 1; i <= int(count); ++i)
            append(r, a->position + u * (i * r));
        return;
    }
    // From the smaller end S towards the larger end G.
    Node* s = a;
    double r0 = rA;
    double r1 = rB;
    if (rA > rB) {
        s = b;
        r0 = rB;
        r1 = rA;
        // Reversing u makes the walk run from b towards a when b is the smaller end.
        u = u * -1.0;
    }
    if (length <= r0 || !(r0 > 0.0))
        return;
    const double apex = length * r0 / (r1 - r0);
    // apex is the distance behind S where the cone's radius reaches zero, so radiusAt(0) = r0 and
    // radiusAt(length) = r1.
    auto radiusAt = [&](double t) { return r1 * (apex + t) / (apex + length); };
    // The first centre is one small radius from S; each step adds the current radius, which is at
    // least r0 > 0, so the loop ends.
    for (double t = r0; t < length;) {
        const double r = radiusAt(t);
        append(r, s->position + u * t);
        t += r;
    }
}

void SkeletonBalls::clear()
{
    // Inner balls and edges are released before the nodes they point at.
    innerBalls.clear();
    edges.clear();
    nodes.clear();
}

void SkeletonBalls::takeFrom(SkeletonBalls& other)
{
    // Clearing first releases this skeleton's own elements; the swaps then hand other the emptied
    // lists.
    clear();
    nodes.swap(other.nodes);
    edges.swap(other.edges);
    innerBalls.swap(other.innerBalls);
}

}  // namespace BMesh
}  // namespace ZEL
