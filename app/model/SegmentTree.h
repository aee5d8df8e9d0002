#pragma once

#include "common/Vec.h"

#include <vector>

namespace ZEL {

// Bounding volume hierarchy over the boxes of a set of segments, for
// finding the segments that pass near a point.
class SegmentTree {
public:
    // Boxes of the segments from[i] -> to[i], widened by margin on every side.
    SegmentTree(const std::vector<Vec3>& from, const std::vector<Vec3>& to, double margin);

    // Calls f(segment index) for every segment whose widened box holds p.
    template <typename F>
    void query(const Vec3& p, F&& f) const
    {
        if (nodes_.empty())
            return;
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[static_cast<size_t>(stack[--top])];
            if (!contains(node.lo, node.hi, p))
                continue;
            if (node.count > 0) {
                for (int i = node.first; i < node.first + node.count; ++i) {
                    const int item = order_[static_cast<size_t>(i)];
                    if (contains(lo_[static_cast<size_t>(item)], hi_[static_cast<size_t>(item)], p))
                        f(item);
                }
            } else if (top + 2 <= 128) {
                stack[top++] = node.first;
                stack[top++] = node.first + 1;
            }
        }
    }

private:
    static constexpr int kLeafSize = 4;

    struct Node {
        Vec3 lo;
        Vec3 hi;
        int first = 0;
        int count = 0;  // > 0: a leaf holding order_[first, first + count)
    };

    Vec3 centre(int item) const
    {
        return (lo_[static_cast<size_t>(item)] + hi_[static_cast<size_t>(item)]) * 0.5;
    }

    static bool contains(const Vec3& lo, const Vec3& hi, const Vec3& p)
    {
        for (int k = 0; k < 3; ++k)
            if (p.raw(k) < lo.raw(k) || p.raw(k) > hi.raw(k))
                return false;
        return true;
    }

    std::vector<Vec3> lo_;
    std::vector<Vec3> hi_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
};

}  // namespace ZEL
