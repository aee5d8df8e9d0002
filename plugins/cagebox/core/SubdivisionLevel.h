#pragma once

#include "common/Vec.h"

#include <vector>

namespace ZEL {

class QMesh;

namespace CageModeling {

// One level of the subdivision as a compact half-edge table: half-edges
// 2e and 2e + 1 are the two halves of edge e (opposite = h ^ 1), -1 marks
// a missing face, next half-edge or vertex half-edge. Indices are those of
// the mesh it was read from.
struct SubdivisionLevel {
    std::vector<Vec3> position;
    std::vector<int> vertexSmooth;
    std::vector<int> vertexHalfedge;  // an outgoing half-edge; a boundary one on the boundary
    std::vector<int> to;  // per half-edge: its end vertex
    std::vector<int> next;  // per half-edge
    std::vector<int> face;  // per half-edge, -1 on the boundary
    std::vector<int> edgeSmooth;  // per edge
    std::vector<int> faceHalfedge;  // per face: the half-edge ending at its first corner

    int vertexCount() const { return static_cast<int>(position.size()); }
    int edgeCount() const { return static_cast<int>(edgeSmooth.size()); }
    int faceCount() const { return static_cast<int>(faceHalfedge.size()); }
    int from(int h) const { return to[h ^ 1]; }

    // Reads a mesh without deleted elements.
    void read(const QMesh& mesh);
    // Replaces the mesh's contents by this level: positions, connectivity,
    // vertex and edge flags, every face smooth, scratch maps 0. Positions
    // and vertex flags move into the mesh without a copy: this level
    // keeps the mesh's old memory for them and is no level afterwards.
    void moveInto(QMesh& mesh);
};

}  // namespace CageModeling
}  // namespace ZEL
