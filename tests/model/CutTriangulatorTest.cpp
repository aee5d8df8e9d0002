/*
 * Tests CutTriangulator::triangulate. It takes flat xy coordinates, the count of leading points
 * forming the outline, and cut segments given as point index pairs, and fills a triangle list or
 * reports failure. Each accepted case is the unit triangle with cut points inserted on its sides.
 * The triangles must turn counter-clockwise, cover the triangle once, use every point and contain
 * every cut as an edge. Refused cases must leave the list empty.
 */
#include "app/model/CutTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ZEL;

namespace {

struct Case {
    const char* name;
    std::vector<double> xy;
    // Number of leading points in xy that form the outline, in order.
    int boundary;
    std::vector<std::pair<int, int>> segments;
    // Whether triangulate should accept the case.
    bool ok;
};

double twiceArea(const std::vector<double>& xy, const std::array<int, 3>& t)
{
    const double* a = &xy[2 * t[0]];
    const double* b = &xy[2 * t[1]];
    const double* c = &xy[2 * t[2]];
    // Twice the signed area, positive for counter-clockwise. (0,0), (1,0), (0,1) gives 1.
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

}  // namespace

TEST(CutTriangulator, KeepsEveryPointAndCutOrRefuses)
{
    // The unit triangle (0,0), (1,0), (0,1), with the points where cuts
    // cross its sides inserted in the outline.
    const Case cases[] = {
        {"one straight cut", {0, 0, 0.5, 0, 1, 0, 0.5, 0.5, 0, 1}, 5, {{1, 3}}, true},
        {"a cut bending at an inner point",
         {0, 0, 0.5, 0, 1, 0, 0, 1, 0, 0.5, 0.4, 0.3},
         5,
         {{1, 5}, {5, 4}},
         true},
        {"two cuts and a closed inner loop",
         {0, 0, 0.2, 0, 0.8, 0, 1, 0, 0, 1, 0.1, 0.3, 0.3, 0.1, 0.2, 0.25},
         5,
         {{1, 6}, {6, 5}, {5, 7}, {7, 6}, {2, 4}},
         true},
        {"coinciding points", {0, 0, 0.5, 0, 1, 0, 0, 1, 0.5, 0}, 4, {{1, 3}}, false},
        {"a point on a cut it does not end",
         {0, 0, 0.5, 0, 1, 0, 0.5, 0.5, 0, 1, 0.5, 0.25},
         5,
         {{1, 3}},
         false},
        {"crossing cuts",
         {0, 0, 0.4, 0, 1, 0, 0, 1, 0, 0.4, 0.1, 0.1, 0.4, 0.4},
         5,
         {{1, 4}, {5, 6}},
         false},
        {"a cut to a point that does not exist", {0, 0, 1, 0, 0, 1}, 3, {{0, 7}}, false},
    };
    for (const Case& c : cases) {
        // A dummy entry shows the output is cleared, not appended to.
        std::vector<std::array<int, 3>> tris{{9, 9, 9}};
        const bool ok = CutTriangulator::triangulate(c.xy, c.boundary, c.segments, tris);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (!ok) {
            EXPECT_TRUE(tris.empty()) << c.name;
            continue;
        }
        const int n = static_cast<int>(c.xy.size() / 2);
        // With n points, b of them on the outline: 2n - b - 2 triangles. The first case gives 10 -
        // 5 - 2 = 3.
        EXPECT_EQ(static_cast<int>(tris.size()), 2 * n - c.boundary - 2) << c.name;
        double area = 0.0;
        std::set<int> used;
        std::set<std::pair<int, int>> edges;
        for (const auto& t : tris) {
            EXPECT_GT(twiceArea(c.xy, t), 0.0) << c.name << ": counter-clockwise";
            area += twiceArea(c.xy, t);
            for (int k = 0; k < 3; ++k) {
                used.insert(t[k]);
                edges.insert(std::minmax(t[k], t[(k + 1) % 3]));
            }
        }
        // Twice-areas add to 1, twice the unit triangle's 0.5, so there is no overlap or gap.
        EXPECT_NEAR(area, 1.0, 1e-12) << c.name << ": the triangle, covered once";
        EXPECT_EQ(static_cast<int>(used.size()), n) << c.name;
        for (const auto& s : c.segments)
            EXPECT_TRUE(edges.count(std::minmax(s.first, s.second))) << c.name;
    }
}
