/*
 * Files each outline segment under every grid cell its padded bounding box touches and keeps, per
 * net half-edge, a count of how many outline lists hold it. add and remove only move that count,
 * so a dropped segment stays filed but is skipped by crosses; only forgetFrom takes entries out of
 * the cells. A later query therefore compares p-q only with held segments that share a cell with
 * it.
 */
#include "plugins/unfold/unfolder/SegmentGrid.h"

#include "plugins/unfold/unfolder/PlanarSegments.h"

#include <algorithm>
#include <cmath>

namespace ZEL {

namespace {

// Cells are widened by this much so that segments that meet within the
// crossing test's tolerance share a cell.
constexpr double kPad = 1e-5;

}  // namespace

SegmentGrid::SegmentGrid(double cell) : cell(cell) {}

// Each index is cast to 32 bits before shifting, so negative cells get distinct keys: x = -1, y =
// 2 gives high word 0xFFFFFFFF and low word 2.
uint64_t SegmentGrid::key(int x, int y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

SegmentGrid::Cells SegmentGrid::cellsOf(const Vec3& a, const Vec3& b) const
{
    auto index = [this](double v) {
        // Clamping keeps the quotient inside int range before the cast.
        return static_cast<int>(std::floor(std::clamp(v / cell, -1e8, 1e8)));
    };
    // With cell 2, the segment (0.5, 1) to (3, 1) gets x0 = floor((0.5 - 1e-5) / 2) = 0, x1 =
    // floor((3 + 1e-5) / 2) = 1, and y0 = y1 = 0, so it is filed in cells (0, 0) and (1, 0).
    return {index(std::min(a.raw(0), b.raw(0)) - kPad), index(std::min(a.raw(1), b.raw(1)) - kPad),
            index(std::max(a.raw(0), b.raw(0)) + kPad), index(std::max(a.raw(1), b.raw(1)) + kPad)};
}

void SegmentGrid::add(int h, const Vec3& a, const Vec3& b)
{
    if (h >= static_cast<int>(segments.size()))
        segments.resize(h + 1);
    Segment& s = segments[h];
    // A segment that is already held, or is still filed from an earlier hold, keeps its old end
    // points and cells; only the count rises.
    if (s.count++ > 0 || s.filed)
        return;
    s.a = a;
    s.b = b;
    s.cells = cellsOf(a, b);
    s.filed = true;
    for (int x = s.cells.x0; x <= s.cells.x1; ++x)
        for (int y = s.cells.y0; y <= s.cells.y1; ++y)
            grid[key(x, y)].push_back(h);
}

void SegmentGrid::remove(int h)
{
    // The count never goes below zero, and the entry stays in its cells.
    if (h < static_cast<int>(segments.size()) && segments[h].count > 0)
        --segments[h].count;
}

void SegmentGrid::unlink(int h)
{
    Segment& s = segments[h];
    if (!s.filed)
        return;
    for (int x = s.cells.x0; x <= s.cells.x1; ++x)
        for (int y = s.cells.y0; y <= s.cells.y1; ++y) {
            // Cells are looked up rather than indexed, so a cell without a list is skipped instead
            // of being created.
            const auto it = grid.find(key(x, y));
            if (it == grid.end())
                continue;
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
        }
    s.filed = false;
}

void SegmentGrid::forgetFrom(int first)
{
    if (first >= static_cast<int>(segments.size()))
        return;
    for (int h = first; h < static_cast<int>(segments.size()); ++h)
        unlink(h);
    // Truncating after unlinking lets a later add with these indices file fresh end points.
    segments.resize(first);
}

bool SegmentGrid::crosses(const Vec3& p, const Vec3& q) const
{
    const Cells c = cellsOf(p, q);
    for (int x = c.x0; x <= c.x1; ++x)
        for (int y = c.y0; y <= c.y1; ++y) {
            const auto it = grid.find(key(x, y));
            if (it == grid.end())
                continue;
            // A segment filed in several cells can be tested more than once; the first hit ends
            // the search.
            for (const int h : it->second) {
                const Segment& s = segments[h];
                if (s.count > 0 && segmentsIntersect(p, q, s.a, s.b))
                    return true;
            }
        }
    return false;
}

}  // namespace ZEL
