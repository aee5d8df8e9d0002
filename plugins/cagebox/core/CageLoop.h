#pragma once

#include "plugins/cagebox/core/QMesh.h"

#include <cstddef>
#include <vector>

namespace ZEL {
namespace CageModeling {

// A face of the cage as its corners in order, each with the edgeSmooth
// value of the edge that leaves it towards the next corner. The cage
// algorithms read faces into loops before they delete them and add the
// loops they build afterwards, so no half-edge handle has to outlive a
// garbage collection.
struct CageLoop {
    std::vector<QMesh::VertexHandle> corners;
    std::vector<int> edgeFlags;

    // Room for this many corners comes with the first one: cage faces
    // rarely have more, and each loop then costs one allocation per list.
    static constexpr std::size_t typicalCorners = 8;

    void add(QMesh::VertexHandle corner, int edgeFlag)
    {
        if (corners.empty()) {
            corners.reserve(typicalCorners);
            edgeFlags.reserve(typicalCorners);
        }
        corners.push_back(corner);
        edgeFlags.push_back(edgeFlag);
    }
    int size() const { return static_cast<int>(corners.size()); }
};

// The loop of face f, from the face's own half-edge.
CageLoop faceLoop(const QMesh& cage, int f);

// Adds the loop as a face (the checking add) with the faceSmooth value and
// sets every edge of it to its loop flag. The invalid handle when the face
// was refused.
QMesh::FaceHandle addCageLoop(QMesh& cage, const CageLoop& loop, int faceSmooth);

// The loop with `inserted` put between the consecutive corners a and b
// (in either order), its two halves taking the flag of the edge it cuts.
// Unchanged when a and b do not follow each other in the loop.
CageLoop insertIntoLoop(const CageLoop& loop, QMesh::VertexHandle a, QMesh::VertexHandle b,
                        QMesh::VertexHandle inserted);

}  // namespace CageModeling
}  // namespace ZEL
