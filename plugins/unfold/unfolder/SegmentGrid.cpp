#include "plugins/unfold/unfolder/SegmentGrid.h"

#include "plugins/unfold/unfolder/PlanarSegments.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZEL {

namespace {

// Cells are widened by this much so that segments that meet within the
// crossing test's tolerance share a cell.
constexpr double kPad = 1e-5;

}  // namespace

SegmentGrid::SegmentGrid(double cell) : cell(cell) {}

SegmentGrid::Cells SegmentGrid::unfiled()
{
    return {INT_MIN, 0, 0, 0};
}

uint64_t SegmentGrid::key(int x, int y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

SegmentGrid::Cells SegmentGrid::cellsOf(const Vec3& a, const Vec3& b) const
{
    auto index = [this](double v) {
        return static_cast<int>(std::floor(std::clamp(v / cell, -1e9, 1e9)));
    };
    return {index(std::min(a.raw(0), b.raw(0)) - kPad), index(std::min(a.raw(1), b.raw(1)) - kPad),
            index(std::max(a.raw(0), b.raw(0)) + kPad), index(std::max(a.raw(1), b.raw(1)) + kPad)};
}

void SegmentGrid::add(const OMesh& net, int h)
{
    if (h >= static_cast<int>(count.size())) {
        count.resize(h + 1, 0);
        filed.resize(h + 1, unfiled());
    }
    if (count[h]++ > 0 || filed[h].x0 != INT_MIN)
        return;
    const OMesh::HalfedgeHandle he(h);
    const Cells c = cellsOf(net.point(net.from_vertex_handle(he)), net.point(net.to_vertex_handle(he)));
    filed[h] = c;
    for (int x = c.x0; x <= c.x1; ++x)
        for (int y = c.y0; y <= c.y1; ++y)
            grid[key(x, y)].push_back(h);
}

void SegmentGrid::remove(int h)
{
    if (h < static_cast<int>(count.size()) && count[h] > 0)
        --count[h];
}

void SegmentGrid::unlink(int h)
{
    const Cells c = filed[h];
    if (c.x0 == INT_MIN)
        return;
    for (int x = c.x0; x <= c.x1; ++x)
        for (int y = c.y0; y <= c.y1; ++y) {
            auto it = grid.find(key(x, y));
            if (it == grid.end())
                continue;
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
        }
    filed[h] = unfiled();
}

void SegmentGrid::forgetFrom(int first)
{
    for (int h = first; h < static_cast<int>(count.size()); ++h)
        unlink(h);
    if (first < static_cast<int>(count.size())) {
        count.resize(first);
        filed.resize(first);
    }
}

bool SegmentGrid::crosses(const OMesh& net, const Vec3& p, const Vec3& q) const
{
    const Cells c = cellsOf(p, q);
    for (int x = c.x0; x <= c.x1; ++x)
        for (int y = c.y0; y <= c.y1; ++y) {
            const auto it = grid.find(key(x, y));
            if (it == grid.end())
                continue;
            for (const int h : it->second) {
                if (count[h] == 0)
                    continue;
                const OMesh::HalfedgeHandle he(h);
                if (segmentsIntersect(p, q, net.point(net.from_vertex_handle(he)),
                                      net.point(net.to_vertex_handle(he))))
                    return true;
            }
        }
    return false;
}

}  // namespace ZEL
