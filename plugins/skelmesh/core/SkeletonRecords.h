#pragma once

#include <QStringList>

namespace ZEL {
namespace BMesh {

class SkeletonBalls;

// A skeleton as the list of strings stored with a model. Layout: N, E, I;
// per node: id, radius, x, y, z, k, then k edge ids; per node again: root
// flag 0/1 (with the plane normal x, y, z when 1), then 1, mirror id, plane
// point x, y, z, plane normal x, y, z when it has a mirror, else 0; per
// edge: id, nodeA id, nodeB id; per inner ball: id, radius, x, y, z, edge
// id. Integers in base 10, doubles with six significant digits.
class SkeletonRecords {
public:
    static QStringList write(const SkeletonBalls& skeleton);

    // Rebuilds a skeleton from a list. The whole list is checked first:
    // the counts against its length, node and edge ids equal to their
    // positions, every referenced node, edge and mirror id present, mirror
    // pairs mutual. On any fault returns false and leaves out untouched.
    // Entries that are not numbers read as 0, as they always have.
    static bool read(const QStringList& list, SkeletonBalls& out);
};

}  // namespace BMesh
}  // namespace ZEL
