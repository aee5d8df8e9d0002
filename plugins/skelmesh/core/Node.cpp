/*
 * Keeps a node's edge list free of duplicates and keeps mirror partners in step: pairing and
 * unpairing always change both nodes.
 */
#include "plugins/skelmesh/core/Node.h"

#include <algorithm>

namespace ZEL {
namespace BMesh {

Node::Node(int id_, const Vec3& position_, double radius_)
    : id(id_), radius(radius_), position(position_)
{
}

Node::~Node() = default;

bool Node::addEdgeRef(Edge* edge)
{
    if (!edge || std::find(edges.begin(), edges.end(), edge) != edges.end())
        return false;
    edges.push_back(edge);
    return true;
}

bool Node::updateMirror()
{
    if (!mirror)
        return false;
    // Subtracting twice the projection onto planeNormal reflects the point, and it is the true
    // mirror image for a unit-length normal.
    const double d = dot(position - planePoint, planeNormal);
    mirror->position = position - planeNormal * (2.0 * d);
    mirror->radius = radius;
    return true;
}

void Node::unpair()
{
    if (mirror)
        mirror->mirror = nullptr;
    mirror = nullptr;
}

void Node::pair(Node* a, Node* b)
{
    a->mirror = b;
    b->mirror = a;
}

}  // namespace BMesh
}  // namespace ZEL
