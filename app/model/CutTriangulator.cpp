#include "app/model/CutTriangulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

// Triangle's header leaks names and macros: included here only.
#include <triangle.h>

namespace ZEL {

namespace {

// Relative to the extent of the points: closer than this counts as touching.
constexpr double kTouching = 1e-12;

// Whether point p lies within tol of the segment a-b.
bool nearSegment(const double* p, const double* a, const double* b, double tol)
{
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a[0] + t * dx - p[0];
    const double ey = a[1] + t * dy - p[1];
    return ex * ex + ey * ey <= tol * tol;
}

}  // namespace

bool CutTriangulator::triangulate(const std::vector<double>& xy, int boundaryCount,
                                  const std::vector<std::pair<int, int>>& segments,
                                  std::vector<std::array<int, 3>>& triangles)
{
    triangles.clear();
    const int n = static_cast<int>(xy.size() / 2);
    if (n < 3 || boundaryCount < 3 || boundaryCount > n)
        return false;

    std::vector<int> segs;
    segs.reserve(2 * (boundaryCount + segments.size()));
    for (int i = 0; i < boundaryCount; ++i) {
        segs.push_back(i);
        segs.push_back((i + 1) % boundaryCount);
    }
    for (const auto& s : segments) {
        if (s.first < 0 || s.first >= n || s.second < 0 || s.second >= n || s.first == s.second)
            return false;
        segs.push_back(s.first);
        segs.push_back(s.second);
    }

    // Coinciding points and points on segments they do not end would make
    // the triangulation drop or add points.
    double lo[2] = {xy[0], xy[1]};
    double hi[2] = {xy[0], xy[1]};
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], xy[2 * i + k]);
            hi[k] = std::max(hi[k], xy[2 * i + k]);
        }
    const double tol = kTouching * std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(tol > 0.0))
        return false;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(xy[2 * i] - xy[2 * j]) <= tol && std::fabs(xy[2 * i + 1] - xy[2 * j + 1]) <= tol)
                return false;
    const int segCount = static_cast<int>(segs.size() / 2);
    for (int s = 0; s < segCount; ++s) {
        const int a = segs[2 * s];
        const int b = segs[2 * s + 1];
        for (int i = 0; i < n; ++i)
            if (i != a && i != b && nearSegment(&xy[2 * i], &xy[2 * a], &xy[2 * b], tol))
                return false;
    }

    triangulateio in;
    triangulateio out;
    std::memset(&in, 0, sizeof in);
    std::memset(&out, 0, sizeof out);
    std::vector<double> points(xy);
    in.pointlist = points.data();
    in.numberofpoints = n;
    in.segmentlist = segs.data();
    in.numberofsegments = segCount;
    char switches[] = "pzQB";
    ::triangulate(switches, &in, &out, nullptr);

    // A triangulation of a polygon with h outline corners and n points in
    // all has 2n - h - 2 triangles; fewer means points were left out.
    bool ok = out.numberofpoints == n && out.numberoftriangles == 2 * n - boundaryCount - 2
              && out.trianglelist && out.numberofcorners == 3;
    if (ok) {
        triangles.reserve(static_cast<size_t>(out.numberoftriangles));
        std::set<std::pair<int, int>> edges;
        for (int t = 0; t < out.numberoftriangles; ++t) {
            const int* c = out.trianglelist + 3 * t;
            triangles.push_back({c[0], c[1], c[2]});
            for (int k = 0; k < 3; ++k)
                edges.insert(std::minmax(c[k], c[(k + 1) % 3]));
        }
        for (int s = 0; s < segCount && ok; ++s)
            ok = edges.count(std::minmax(segs[2 * s], segs[2 * s + 1])) > 0;
    }
    trifree(out.pointlist);
    trifree(out.pointmarkerlist);
    trifree(out.trianglelist);
    trifree(out.segmentlist);
    trifree(out.segmentmarkerlist);
    if (!ok)
        triangles.clear();
    return ok;
}

}  // namespace ZEL
