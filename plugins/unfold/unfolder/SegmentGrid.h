#pragma once

#include "common/OMesh.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEL {

// The outline segments of one net in a uniform grid, so that a new segment
// is compared only with the segments near it. A segment is a net half-edge
// (from its start to its end point in the net); the grid counts how many
// outline lists hold it and takes part in queries while the count is above
// zero.
class SegmentGrid {
public:
    // cell: side of a grid cell in net units.
    explicit SegmentGrid(double cell = 2.0);

    // One more list holds half-edge h of net.
    void add(const OMesh& net, int h);
    // One list fewer holds h.
    void remove(int h);
    // Forgets every half-edge from index first on (the net lost them).
    void forgetFrom(int first);

    // Whether p-q crosses a held segment (segmentsIntersect).
    bool crosses(const OMesh& net, const Vec3& p, const Vec3& q) const;

private:
    // Cell range x0..x1, y0..y1; x0 is INT_MIN for a half-edge not filed.
    struct Cells {
        int x0, y0, x1, y1;
    };
    static Cells unfiled();

    Cells cellsOf(const Vec3& a, const Vec3& b) const;
    static uint64_t key(int x, int y);
    void unlink(int h);

    double cell;
    std::unordered_map<uint64_t, std::vector<int>> grid;
    // Per half-edge: how many lists hold it, and where it was filed.
    std::vector<int> count;
    std::vector<Cells> filed;
};

}  // namespace ZEL
