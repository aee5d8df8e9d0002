#pragma once

#include "common/Vec.h"

namespace ZEL {
namespace BMesh {

// One finished edit of the skeleton, replayed by undo and by the replay.
// Nodes are named by id (their list index).
struct OperationRecord {
    enum Type { Add = 1, Move = 2, Scale = 3, SymmetryRoot = 4 };

    // The symmetry switch when the edit was made.
    bool symmetric = false;
    // Add: the node the new node grew from; -1 otherwise.
    int parentId = -1;
    // The node the edit produced or changed.
    int nodeId = -1;
    int reserved = -1;
    int type = 0;
    // Add and move: the final centre; scale: the centre; symmetry root: the
    // plane normal.
    Vec3 position;
    // Add, move, scale: the radius at the end; symmetry root: 1.0.
    double value = 0.0;
};

}  // namespace BMesh
}  // namespace ZEL
