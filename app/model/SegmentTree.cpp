/*
 * Builds a bounding volume hierarchy over widened segment boxes. lo_ and hi_ hold each segment's
 * box, and order_ is a list of segment indices that the build reorders so each leaf owns one
 * contiguous run of it. nodes_ holds the tree with node 0 as root, and an inner node's two
 * children sit side by side at nodes_[first] and nodes_[first + 1], which is how query reaches
 * them.
 */
#include "app/model/SegmentTree.h"

#include <algorithm>

namespace ZEL {

SegmentTree::SegmentTree(const std::vector<Vec3>& from, const std::vector<Vec3>& to, double margin)
{
    const size_t n = from.size();
    lo_.resize(n);
    hi_.resize(n);
    order_.resize(n);
    // Each box spans the two ends and is pushed out by margin on every side: ends (0,0,0) and
    // (2,1,0) with margin 0.1 give (-0.1,-0.1,-0.1) to (2.1,1.1,0.1).
    for (size_t i = 0; i < n; ++i) {
        Vec3 l = from[i];
        Vec3 h = from[i];
        l.minimize(to[i]);
        h.maximize(to[i]);
        const Vec3 m(margin, margin, margin);
        lo_[i] = l - m;
        hi_[i] = h + m;
        order_[i] = static_cast<int>(i);
    }
    if (n == 0)
        return;
    struct Task {
        int node;
        int begin;
        int end;
    };
    // Each task fills a slot pushed before it runs, and nodes are written by index because
    // push_back can move nodes_.
    nodes_.push_back(Node());
    std::vector<Task> stack{{0, 0, static_cast<int>(n)}};
    while (!stack.empty()) {
        const Task t = stack.back();
        stack.pop_back();
        Node node;
        node.lo = lo_[static_cast<size_t>(order_[static_cast<size_t>(t.begin)])];
        node.hi = hi_[static_cast<size_t>(order_[static_cast<size_t>(t.begin)])];
        Vec3 clo = centre(order_[static_cast<size_t>(t.begin)]);
        Vec3 chi = clo;
        for (int i = t.begin; i < t.end; ++i) {
            const int item = order_[static_cast<size_t>(i)];
            node.lo.minimize(lo_[static_cast<size_t>(item)]);
            node.hi.maximize(hi_[static_cast<size_t>(item)]);
            const Vec3 c = centre(item);
            clo.minimize(c);
            chi.maximize(c);
        }
        const Vec3 extent = chi - clo;
        int axis = 0;
        if (extent.raw(1) > extent.raw(axis))
            axis = 1;
        if (extent.raw(2) > extent.raw(axis))
            axis = 2;
        // A run of at most kLeafSize items becomes a leaf. So does a run whose centres all
        // coincide, since the widest centre extent is then zero.
        if (t.end - t.begin <= kLeafSize || extent.raw(axis) <= 0.0) {
            node.first = t.begin;
            node.count = t.end - t.begin;
            nodes_[static_cast<size_t>(t.node)] = node;
            continue;
        }
        // The split is at the median by count along the widest axis: 10 items split into [0,5) and
        // [5,10), and [0,5) splits again into [0,2) and [2,5).
        const int mid = (t.begin + t.end) / 2;
        std::nth_element(order_.begin() + t.begin, order_.begin() + mid,
                         order_.begin() + t.end, [&](int a, int b) {
                             return centre(a).raw(axis) < centre(b).raw(axis);
                         });
        node.first = static_cast<int>(nodes_.size());
        node.count = 0;
        nodes_[static_cast<size_t>(t.node)] = node;
        nodes_.push_back(Node());
        nodes_.push_back(Node());
        stack.push_back({node.first, t.begin, mid});
        stack.push_back({node.first + 1, mid, t.end});
    }
}

}  // namespace ZEL
