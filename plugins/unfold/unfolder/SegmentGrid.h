#pragma once

#include "common/Vec.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEL {

// The outline segments of one net in a uniform grid, so that a new segment
// is compared only with the segments near it. Segments are named by their
// net half-edge. The grid counts how many outline lists hold a segment; it
// takes part in queries while the count is above zero.
class SegmentGrid {
public:
    // cell: side of a grid cell in net units.
    explicit SegmentGrid(double cell = 2.0);

    // One more list holds half-edge h, running from a to b. The end points
    // given the first time stay until forgetFrom.
    void add(int h, const Vec3& a, const Vec3& b);
    // One list fewer holds h.
    void remove(int h);
    // Forgets every half-edge from index first on.
    void forgetFrom(int first);

    // Whether p-q crosses a held segment (segmentsIntersect).
    bool crosses(const Vec3& p, const Vec3& q) const;

private:
    struct Cells {
        int x0, y0, x1, y1;
    };
    struct Segment {
        Vec3 a, b;
        Cells cells;
        int count = 0;
        bool filed = false;
    };

    Cells cellsOf(const Vec3& a, const Vec3& b) const;
    static uint64_t key(int x, int y);
    void unlink(int h);

    double cell;
    std::unordered_map<uint64_t, std::vector<int>> grid;
    std::vector<Segment> segments;
};

}  // namespace ZEL
