#include "plugins/triwrap/PlanarTriangulator.h"

#include <QByteArray>

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Triangle's header defines macros and globals with short common names;
// keep it last and in this file only.
extern "C" {
#include <triangle.h>
}

namespace ZEL {

QString PlanarTriangulator::switchString() const
{
    QString s = QStringLiteral("pz");
    if (options.noBoundarySteiner)
        s += QLatin1Char('Y');
    if (options.minAngle > 0)
        s += QLatin1Char('q') + QString::number(options.minAngle, 'g', 6);
    if (options.maxArea > 0)
        s += QLatin1Char('a') + QString::number(options.maxArea, 'g', 6);
    if (options.convexHull)
        s += QLatin1Char('c');
    if (options.conformingDelaunay)
        s += QLatin1Char('D');
    if (options.steinerLimit > 0)
        s += QLatin1Char('S') + QString::number(options.steinerLimit, 10);
    if (options.quiet)
        s += QLatin1Char('Q');
    return s;
}

bool PlanarTriangulator::fitPlane(const PointList& points)
{
    if (points.size() < 2)
        return false;
    origin = points[0];
    u = (points[1] - points[0]).normalize();
    if (points.size() < 4)
        return false;
    for (int i = 3; i < points.size(); ++i) {
        Vec3 d = points[i] - origin;
        d.normalize();
        const Vec3 n = cross(d, u);
        const double len = n.length();
        if (len > 1e-7) {
            normal = n / len;
            v = cross(u, normal).normalize();
            return true;
        }
    }
    return false;
}

namespace {

// Frees what Triangle allocated into a record; arrays that still point at
// the caller's input must have been cleared first.
void freeOutput(triangulateio& io)
{
    void* arrays[] = {io.pointlist, io.pointattributelist, io.pointmarkerlist, io.trianglelist,
                      io.triangleattributelist, io.trianglearealist, io.neighborlist,
                      io.segmentlist, io.segmentmarkerlist, io.holelist, io.regionlist,
                      io.edgelist, io.edgemarkerlist, io.normlist};
    for (void* p : arrays)
        if (p)
            trifree(p);
}

bool finite(const Vec3& p)
{
    return std::isfinite(p.raw(0)) && std::isfinite(p.raw(1)) && std::isfinite(p.raw(2));
}

using Point2 = std::pair<double, double>;

// Removes repeated points from the coordinate pairs, keeping the first copy
// of each in order; returns for every old index its new one. sorted receives
// the remaining points in increasing (x, y) order.
std::vector<int> mergeRepeatedPoints(std::vector<double>& xy, std::vector<Point2>& sorted)
{
    struct Key {
        double x;
        double y;
        int index;
    };
    const int n = static_cast<int>(xy.size() / 2);
    std::vector<Key> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = Key{xy[2 * i], xy[2 * i + 1], i};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.index < b.index;
    });
    // first[i]: the first copy of point i.
    std::vector<int> first(n);
    sorted.clear();
    sorted.reserve(n);
    for (int k = 0; k < n; ++k) {
        const Key& key = keys[k];
        const bool same = k > 0 && keys[k - 1].x == key.x && keys[k - 1].y == key.y;
        first[key.index] = same ? first[keys[k - 1].index] : key.index;
        if (!same)
            sorted.emplace_back(key.x, key.y);
    }
    std::vector<int> remap(n);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (first[i] != i) {
            remap[i] = remap[first[i]];
            continue;
        }
        remap[i] = kept;
        xy[2 * kept] = xy[2 * i];
        xy[2 * kept + 1] = xy[2 * i + 1];
        ++kept;
    }
    xy.resize(2 * static_cast<size_t>(kept));
    return remap;
}

// Convex hull, anticlockwise, without collinear points (monotone chain) of
// distinct points given in increasing (x, y) order.
std::vector<Point2> convexHull(const std::vector<Point2>& p)
{
    if (p.size() < 3)
        return p;
    auto turn = [](const Point2& o, const Point2& a, const Point2& b) {
        return (a.first - o.first) * (b.second - o.second)
               - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<Point2> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p[i - 1]) <= 0)
            --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

bool strictlyInside(const std::vector<Point2>& hull, double x, double y)
{
    if (hull.size() < 3)
        return false;
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        if ((b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first) <= 0)
            return false;
    }
    return true;
}

}  // namespace

bool PlanarTriangulator::projectInput(const PointList& points, const SegmentList& segments,
                                      const PointList& holes, ProjectedInput& projected)
{
    projected = ProjectedInput();
    if (!fitPlane(points))
        return false;

    const int n = points.size();
    std::vector<double>& xy = projected.points;
    xy.resize(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        if (!finite(p)) {
            projected = ProjectedInput();
            return false;
        }
        const Vec3 d = p - origin;
        xy[2 * i] = dot(d, u);
        xy[2 * i + 1] = dot(d, v);
    }
    // Triangle leaves a repeated point out of its triangulation, and a
    // segment ending at the left-out copy can make it crash: every point is
    // handed over once, and segments refer to its first copy.
    std::vector<Point2> sorted;
    const std::vector<int> remap = mergeRepeatedPoints(xy, sorted);
    if (xy.size() < 6) {
        projected = ProjectedInput();
        return false;
    }

    std::vector<int>& segs = projected.segments;
    segs.reserve(2 * static_cast<size_t>(segments.size()));
    for (const auto& s : segments) {
        if (s.first < 0 || s.first >= n || s.second < 0 || s.second >= n)
            continue;
        const int a = remap[s.first];
        const int b = remap[s.second];
        if (a == b)
            continue;
        segs.push_back(a);
        segs.push_back(b);
    }

    // A marker outside the convex hull of the points lies in no triangle and
    // carves nothing; Triangle's point location can loop forever on some of
    // them, so they are not handed over.
    std::vector<double>& holeXY = projected.holes;
    if (!holes.isEmpty()) {
        const auto hull = convexHull(sorted);
        holeXY.reserve(2 * static_cast<size_t>(holes.size()));
        for (const Vec3& h : holes) {
            if (!finite(h))
                continue;
            const Vec3 d = h - origin;
            const double x = dot(d, u);
            const double y = dot(d, v);
            if (!strictlyInside(hull, x, y))
                continue;
            holeXY.push_back(x);
            holeXY.push_back(y);
        }
    }

    return true;
}

void PlanarTriangulator::triangulate(const PointList& points, const SegmentList& segments,
                                     const PointList& holes, PointList& outPoints,
                                     TriangleList& outTriangles)
{
    outPoints.clear();
    outTriangles.clear();
    ProjectedInput projected;
    if (!projectInput(points, segments, holes, projected))
        return;
    std::vector<double>& xy = projected.points;
    std::vector<int>& segs = projected.segments;
    std::vector<double>& holeXY = projected.holes;

    triangulateio in;
    triangulateio out;
    std::memset(&in, 0, sizeof in);
    std::memset(&out, 0, sizeof out);
    in.pointlist = xy.data();
    in.numberofpoints = static_cast<int>(xy.size() / 2);
    in.segmentlist = segs.empty() ? nullptr : segs.data();
    in.numberofsegments = static_cast<int>(segs.size() / 2);
    in.holelist = holeXY.empty() ? nullptr : holeXY.data();
    in.numberofholes = static_cast<int>(holeXY.size() / 2);

    QByteArray switches = switchString().toLatin1();
    ::triangulate(switches.data(), &in, &out, nullptr);

    outPoints.reserve(out.numberofpoints);
    for (int i = 0; i < out.numberofpoints; ++i)
        outPoints.append(planeToSpace(out.pointlist[2 * i], out.pointlist[2 * i + 1]));
    const int corners = std::max(out.numberofcorners, 3);
    outTriangles.reserve(out.numberoftriangles);
    for (int t = 0; t < out.numberoftriangles; ++t) {
        const int* c = out.trianglelist + static_cast<size_t>(corners) * t;
        outTriangles.append(Vec3i(c[0], c[1], c[2]));
    }

    // The output's hole and region lists are the input's own arrays.
    out.holelist = nullptr;
    out.numberofholes = 0;
    out.regionlist = nullptr;
    out.numberofregions = 0;
    freeOutput(out);
}

}  // namespace ZEL
