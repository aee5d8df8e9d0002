#pragma once

#include <QList>

namespace ZEL {

class QMesh;

namespace CageModeling {

// Merges in the cage, the undoing of splits: an edge between two faces
// (the faces become one) or a vertex with two edges (the edges become
// one). With smart, the vertices a merge leaves with two edges are merged
// in turn. Every merge compacts the cage (each freed slot takes the last
// live element) and recomputes the normals.
class MergeCage {
public:
    virtual ~MergeCage();

    // Joins the two faces of edge e into one face (the loop of the first
    // face from after e, then that of the second) and removes e. Refused
    // (false, nothing changed) for an index outside the edges, an edge on a
    // hole, an end with two edges or fewer, or faces that share another
    // corner. With smart, then tries both ends.
    bool mergeEdge(QMesh* cage, int e, bool smart);

    // Collapses vertex v, which must have exactly two edges, into the end
    // of its first edge. When its two neighbours are joined already they
    // need more than two edges each and one of v's faces must be a
    // triangle. Refused (false) otherwise, for an index outside the
    // vertices, and where the collapse would break the cage's connectivity.
    // With smart, then tries both neighbours (by their indices from before
    // the compaction).
    bool mergeVertex(QMesh* cage, int v, bool smart);

private:
    // One collapse; d and w receive v's two neighbours.
    bool collapseVertex(QMesh& cage, int v, int& d, int& w);
    // Sorts the targets, blanks the earlier of equal neighbours, then
    // merges from the back until none is left.
    void workOffTargets(QMesh& cage);

    QList<int> smartTargets;
};

}  // namespace CageModeling
}  // namespace ZEL
