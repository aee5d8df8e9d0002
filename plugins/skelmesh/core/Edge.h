#pragma once

namespace ZEL {
namespace BMesh {

class Node;

// A bone between two nodes; nodeA is the node the edge grew from. The id is
// the edge's index in the skeleton's edge list.
class Edge {
public:
    Edge(int id_, Node* a, Node* b) : id(id_), nodeA(a), nodeB(b) {}
    virtual ~Edge() = default;

    int id = 0;
    Node* nodeA = nullptr;
    Node* nodeB = nullptr;
};

}  // namespace BMesh
}  // namespace ZEL
