#include "app/model/PolygonSoupMesher.h"

#include "app/model/PolygonLoops.h"
#include "app/model/SegmentTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEL {

namespace {

// Hash of an integer grid cell.
uint64_t cellKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return h;
}

// Disjoint sets of the indices 0 .. n - 1; a set is named by its lowest
// index.
struct DisjointSets {
    explicit DisjointSets(size_t n) : parent(n)
    {
        for (size_t i = 0; i < n; ++i)
            parent[i] = i;
    }

    size_t find(size_t i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }

    void unite(size_t x, size_t y)
    {
        x = find(x);
        y = find(y);
        if (x != y)
            parent[std::max(x, y)] = std::min(x, y);
    }

    std::vector<size_t> parent;
};

// Makes points that the clipping cannot tell apart (closer than its plane
// tolerance, 1e-5, in every coordinate) exactly equal, the first one's
// position winning. The same point computed along two paths (an edge cut by
// a plane, or the plane's own edge cut by the other surface) then always
// falls into the same weld cell, also where it lies right on a cell
// boundary (round coordinates are common).
class RoundingMerger {
public:
    explicit RoundingMerger(size_t expected)
    {
        heads_.reserve(expected);
        points_.reserve(expected);
        next_.reserve(expected);
    }

    // Index of the canonical point for p (a new one when none is close).
    int index(const Vec3& p)
    {
        int64_t cell[3];
        int lo[3];
        int hi[3];
        for (int k = 0; k < 3; ++k) {
            double s = p.raw(k) / kCell;
            if (!std::isfinite(s) || std::fabs(s) > 4e15)
                s = 0.0;  // such points are not merged with anything nearby
            const double f = std::floor(s);
            cell[k] = static_cast<int64_t>(f);
            const double frac = s - f;
            lo[k] = frac < kReach ? -1 : 0;
            hi[k] = frac > 1.0 - kReach ? 1 : 0;
        }
        for (int dx = lo[0]; dx <= hi[0]; ++dx)
            for (int dy = lo[1]; dy <= hi[1]; ++dy)
                for (int dz = lo[2]; dz <= hi[2]; ++dz) {
                    const auto it = heads_.find(cellKey(cell[0] + dx, cell[1] + dy, cell[2] + dz));
                    if (it == heads_.end())
                        continue;
                    for (int i = it->second; i >= 0; i = next_[static_cast<size_t>(i)]) {
                        const Vec3& q = points_[static_cast<size_t>(i)];
                        if (std::fabs(q.raw(0) - p.raw(0)) <= kTolerance
                            && std::fabs(q.raw(1) - p.raw(1)) <= kTolerance
                            && std::fabs(q.raw(2) - p.raw(2)) <= kTolerance)
                            return i;
                    }
                }
        const uint64_t k = cellKey(cell[0], cell[1], cell[2]);
        const int index = static_cast<int>(points_.size());
        auto it = heads_.find(k);
        if (it == heads_.end()) {
            next_.push_back(-1);
            heads_.emplace(k, index);
        } else {
            next_.push_back(it->second);
            it->second = index;
        }
        points_.push_back(p);
        return index;
    }

    const std::vector<Vec3>& points() const { return points_; }

private:
    static constexpr double kCell = 1e-4;
    static constexpr double kTolerance = CSG::kPlaneEpsilon;
    static constexpr double kReach = kTolerance / kCell;

    std::unordered_map<uint64_t, int> heads_;
    std::vector<Vec3> points_;
    std::vector<int> next_;
};

// Triangulates a convex loop some of whose points lie on its edges (flat
// points, corner == 0) by cutting off true corners, so that no triangle
// has zero area and every point of the loop is used. Triangles keep the
// loop's winding.
void triangulateLoop(const std::vector<int>& ids, std::vector<char> corner, std::vector<int>& tris)
{
    const int n = static_cast<int>(ids.size());
    std::vector<int> prev(static_cast<size_t>(n));
    std::vector<int> next(static_cast<size_t>(n));
    int corners = 0;
    for (int i = 0; i < n; ++i) {
        prev[static_cast<size_t>(i)] = (i + n - 1) % n;
        next[static_cast<size_t>(i)] = (i + 1) % n;
        corners += corner[static_cast<size_t>(i)] ? 1 : 0;
    }
    int remaining = n;
    int current = 0;
    auto isCorner = [&](int i) { return corner[static_cast<size_t>(i)] != 0; };
    while (remaining > 3) {
        // Cutting off a true corner next to a flat point never leaves a
        // remainder of collinear points; with four or more true corners any
        // corner will do.
        int pick = -1;
        int anyCorner = -1;
        int i = current;
        for (int step = 0; step < remaining; ++step, i = next[static_cast<size_t>(i)]) {
            if (!isCorner(i))
                continue;
            if (anyCorner < 0)
                anyCorner = i;
            if (!isCorner(prev[static_cast<size_t>(i)]) || !isCorner(next[static_cast<size_t>(i)])) {
                pick = i;
                break;
            }
        }
        if (pick < 0)
            pick = anyCorner >= 0 ? anyCorner : current;
        const int p = prev[static_cast<size_t>(pick)];
        const int q = next[static_cast<size_t>(pick)];
        tris.push_back(ids[static_cast<size_t>(p)]);
        tris.push_back(ids[static_cast<size_t>(pick)]);
        tris.push_back(ids[static_cast<size_t>(q)]);
        if (isCorner(pick))
            --corners;
        if (!isCorner(p)) {
            corner[static_cast<size_t>(p)] = 1;
            ++corners;
        }
        if (!isCorner(q)) {
            corner[static_cast<size_t>(q)] = 1;
            ++corners;
        }
        next[static_cast<size_t>(p)] = q;
        prev[static_cast<size_t>(q)] = p;
        --remaining;
        current = q;
    }
    const int a = current;
    const int b = next[static_cast<size_t>(a)];
    const int c = next[static_cast<size_t>(b)];
    tris.push_back(ids[static_cast<size_t>(a)]);
    tris.push_back(ids[static_cast<size_t>(b)]);
    tris.push_back(ids[static_cast<size_t>(c)]);
}

// Adds the triangle. Where a corner is already surrounded by faces, or an
// edge already has a face on this side, the triangle takes its own copy of
// the corner in the way; if the mesh still refuses it, of all three.
// Returns true when copies were needed.
bool addTriangle(OMesh& m, int a, int b, int c)
{
    OMesh::VertexHandle v[3] = {OMesh::VertexHandle(a), OMesh::VertexHandle(b),
                                OMesh::VertexHandle(c)};
    bool copy[3] = {false, false, false};
    for (int i = 0; i < 3; ++i)
        if (!m.is_boundary(v[i]))
            copy[i] = true;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (copy[i] || copy[j])
            continue;
        const OMesh::HalfedgeHandle h = m.find_halfedge(v[i], v[j]);
        if (h.is_valid() && !m.is_boundary(h))
            copy[j] = true;
    }
    const bool detached = copy[0] || copy[1] || copy[2];
    // add_vertex may move the point array: copy the position first.
    for (int i = 0; i < 3; ++i)
        if (copy[i]) {
            const Vec3 p = m.point(v[i]);
            v[i] = m.add_vertex(p);
        }
    if (m.add_face(v[0], v[1], v[2]).is_valid())
        return detached;
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = m.point(v[i]);
        v[i] = m.add_vertex(p);
    }
    m.add_face(v[0], v[1], v[2]);
    return true;
}


// How far apart two computations of one point of a cut may lie: the
// clipping decides sides with a tolerance of 1e-5, and where two planes
// meet at a small angle the same corner comes out a few times that apart.
// Open places are closed in up to three passes of growing reach: a corner
// of an open edge within reach of another open edge is put into it (from
// the second pass on, open corners within reach of each other are joined
// first). Starting tight keeps thin but genuine slivers apart.
constexpr double kCrackReach[3] = {3 * CSG::kPlaneEpsilon, 9 * CSG::kPlaneEpsilon,
                                   27 * CSG::kPlaneEpsilon};

// PolygonLoops up to this size are looked at for being doubled slivers, and open
// holes up to this size are filled. It is far below what a printer
// resolves.
constexpr double kSliverSize = 0.05;

// A crack is a hole narrower than the weld resolution (a thousandth of a
// millimetre) and at most this long: where two computations of the cut
// curve part for a stretch.
constexpr double kCrackWidth = 1e-3;
constexpr double kCrackLength = 1.0;

// Joins corners of open edges that lie within reach of each other, the
// lower index (the earlier weld) winning. Returns true when any were
// joined; the loops are then rewritten and compacted.
bool joinCloseOpenCorners(PolygonLoops& loops, const std::vector<size_t>& openEdges,
                          const std::vector<Vec3>& pos, double reach)
{
    const std::vector<size_t> edgeLoop = loops.loopsOf(openEdges);
    std::vector<int> corners;
    for (size_t i = 0; i < openEdges.size(); ++i) {
        corners.push_back(loops.ids[openEdges[i]]);
        corners.push_back(loops.edgeEnd(edgeLoop[i], openEdges[i]));
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

    // Union-find over the corners, close pairs found through a hash of
    // cells of the reach.
    std::vector<int> parent(corners.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto find = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i) {
            parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
            i = parent[static_cast<size_t>(i)];
        }
        return i;
    };
    auto cellOf = [reach](const Vec3& p, int k) {
        return static_cast<int64_t>(std::floor(p.raw(k) / reach));
    };
    std::unordered_multimap<uint64_t, int> grid;
    grid.reserve(corners.size());
    bool joined = false;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vec3& p = pos[static_cast<size_t>(corners[i])];
        const int64_t cx = cellOf(p, 0), cy = cellOf(p, 1), cz = cellOf(p, 2);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto range = grid.equal_range(cellKey(cx + dx, cy + dy, cz + dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const Vec3& q =
                            pos[static_cast<size_t>(corners[static_cast<size_t>(it->second)])];
                        if ((q - p).length() > reach)
                            continue;
                        const int a = find(static_cast<int>(i));
                        const int b = find(it->second);
                        if (a != b) {
                            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
                            joined = true;
                        }
                    }
                }
        grid.emplace(cellKey(cx, cy, cz), static_cast<int>(i));
    }
    if (!joined)
        return false;
    std::unordered_map<int, int> to;
    for (size_t i = 0; i < corners.size(); ++i) {
        const int root = find(static_cast<int>(i));
        if (root != static_cast<int>(i))
            to.emplace(corners[i], corners[static_cast<size_t>(root)]);
    }
    for (int& id : loops.ids) {
        const auto it = to.find(id);
        if (it != to.end())
            id = it->second;
    }
    loops.compact();
    return true;
}

struct Insert {
    size_t open;  // index into the open edge list
    double along;
    int vertex;
};

// Corners of open edges lying on another open edge, strictly between its
// ends, sorted by edge and by distance along it.
std::vector<Insert> findTJunctions(const PolygonLoops& loops, const std::vector<size_t>& openEdges,
                                   const std::vector<Vec3>& pos, double reach)
{
    std::vector<Insert> inserts;
    if (openEdges.empty())
        return inserts;
    const std::vector<size_t> edgeLoop = loops.loopsOf(openEdges);
    const size_t n = openEdges.size();
    std::vector<int> ends(n);
    std::vector<Vec3> p0(n);
    std::vector<Vec3> p1(n);
    std::vector<int> corners;
    for (size_t i = 0; i < n; ++i) {
        const int a = loops.ids[openEdges[i]];
        const int b = loops.edgeEnd(edgeLoop[i], openEdges[i]);
        ends[i] = b;
        p0[i] = pos[static_cast<size_t>(a)];
        p1[i] = pos[static_cast<size_t>(b)];
        corners.push_back(a);
        corners.push_back(b);
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

    const SegmentTree tree(p0, p1, reach);
    for (int y : corners) {
        const Vec3& q = pos[static_cast<size_t>(y)];
        tree.query(q, [&](int i) {
            const size_t k = static_cast<size_t>(i);
            if (loops.ids[openEdges[k]] == y || ends[k] == y)
                return;
            // A corner of the edge's own loop is never put into it again.
            const size_t l = edgeLoop[k];
            for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e)
                if (loops.ids[e] == y)
                    return;
            const Vec3 d = p1[k] - p0[k];
            const double length = d.length();
            if (!(length > 0.0))
                return;
            const Vec3 dir = d / length;
            const Vec3 r = q - p0[k];
            const double s = dot(r, dir);
            const double off = (r - dir * s).length();
            // Close to the line, and clearly between the ends for its
            // distance from the line.
            if (off <= reach && off <= 0.5 * std::min(s, length - s))
                inserts.push_back({k, s, y});
        });
    }
    std::sort(inserts.begin(), inserts.end(), [](const Insert& x, const Insert& y) {
        if (x.open != y.open)
            return x.open < y.open;
        if (x.along != y.along)
            return x.along < y.along;
        return x.vertex < y.vertex;
    });
    inserts.erase(std::unique(inserts.begin(), inserts.end(),
                              [](const Insert& x, const Insert& y) {
                                  return x.open == y.open && x.vertex == y.vertex;
                              }),
                  inserts.end());
    return inserts;
}

// Key of the directed edge a -> b in a hash map.
uint64_t edgeKey(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Whether the loop of points ids[0 .. n) is a crack: no wider than the
// weld resolution (its area over half its perimeter) and no longer than
// kCrackLength. point(id) gives a position.
template <typename PointOf>
bool isCrack(const int* ids, size_t n, PointOf point)
{
    Vec3 twiceArea;
    double perimeter = 0.0;
    const Vec3 origin = point(ids[0]);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = point(ids[i]) - origin;
        const Vec3 q = point(ids[(i + 1) % n]) - origin;
        twiceArea += cross(p, q);
        perimeter += (q - p).length();
    }
    return perimeter <= 2.0 * kCrackLength && twiceArea.length() <= kCrackWidth * perimeter;
}

// Drops loops no larger than size (or cracks, see isCrack) whose every edge
// is in surplus: used more often in its own direction than in the other.
// On a closed surface every edge is balanced, so such loops are doubled or
// stray slivers. A loop two in surplus on every edge is turned round
// instead. Returns true when any loop was dropped or turned; the loops are
// then compacted.
bool dropSurplusSlivers(PolygonLoops& loops, const std::vector<Vec3>& pos, double size)
{
    const std::vector<PolygonLoops::Surplus> surplusEdges = loops.surplusEdges(pos.size());
    if (surplusEdges.empty())
        return false;
    // Uses in an edge's direction minus uses the other way, for the edges
    // in surplus and their reverses (0 for all others).
    std::unordered_map<uint64_t, int> balance;
    for (const PolygonLoops::Surplus& e : surplusEdges) {
        balance[edgeKey(e.from, e.to)] = e.surplus;
        balance[edgeKey(e.to, e.from)] = -e.surplus;
    }
    auto balanceOf = [&](int a, int b) {
        const auto it = balance.find(edgeKey(a, b));
        return it == balance.end() ? 0 : it->second;
    };

    std::vector<char> dropped(loops.count(), 0);
    bool any = false;
    for (size_t l = 0; l < loops.count(); ++l) {
        int surplus = INT_MAX;
        for (size_t e = loops.start[l]; e < loops.start[l + 1] && surplus > 0; ++e)
            surplus = std::min(surplus, balanceOf(loops.ids[e], loops.edgeEnd(l, e)));
        if (surplus <= 0)
            continue;
        Vec3 lo = pos[static_cast<size_t>(loops.ids[loops.start[l]])];
        Vec3 hi = lo;
        for (size_t e = loops.start[l] + 1; e < loops.start[l + 1]; ++e) {
            lo.minimize(pos[static_cast<size_t>(loops.ids[e])]);
            hi.maximize(pos[static_cast<size_t>(loops.ids[e])]);
        }
        const size_t n = loops.start[l + 1] - loops.start[l];
        if ((hi - lo).length() > size
            && !isCrack(&loops.ids[loops.start[l]], n,
                        [&](int v) { return pos[static_cast<size_t>(v)]; }))
            continue;
        // Dropping takes one use off each edge; turning the loop round
        // (two in surplus everywhere: wound the wrong way round, its
        // corners too close to tell) also adds one the other way.
        const int change = surplus >= 2 ? 2 : 1;
        for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e) {
            const int a = loops.ids[e];
            const int b = loops.edgeEnd(l, e);
            balance[edgeKey(a, b)] -= change;
            balance[edgeKey(b, a)] += change;
        }
        any = true;
        if (change == 2) {
            std::reverse(loops.ids.begin() + static_cast<std::ptrdiff_t>(loops.start[l]),
                         loops.ids.begin() + static_cast<std::ptrdiff_t>(loops.start[l + 1]));
            std::reverse(loops.flat.begin() + static_cast<std::ptrdiff_t>(loops.start[l]),
                         loops.flat.begin() + static_cast<std::ptrdiff_t>(loops.start[l + 1]));
        } else {
            dropped[l] = 1;
        }
    }
    if (!any)
        return false;
    // A dropped loop keeps a single corner, which compact() then removes.
    for (size_t l = 0; l < loops.count(); ++l)
        if (dropped[l])
            for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e)
                loops.ids[e] = loops.ids[loops.start[l]];
    loops.compact();
    return true;
}

// Gives every fan of triangles around a vertex its own copy of the vertex.
// Two triangles belong to one fan at a shared corner when they meet at an
// edge through it that is used exactly once in each direction, or when they
// are neighbours around an edge that more triangles share (sheets touching
// along it) and enclose the same solid.
void splitPinchedVertices(std::vector<int>& tris, OMesh& m)
{
    const size_t corners = tris.size();
    const size_t vertexCount = m.n_vertices();
    // Outgoing edges per vertex: corner index c, the edge tris[c] -> next.
    auto nextCorner = [](size_t c) { return c % 3 == 2 ? c - 2 : c + 1; };
    std::vector<size_t> outStart(vertexCount + 1, 0);
    for (size_t c = 0; c < corners; ++c)
        ++outStart[static_cast<size_t>(tris[c]) + 1];
    for (size_t v = 0; v < vertexCount; ++v)
        outStart[v + 1] += outStart[v];
    std::vector<size_t> outCorner(corners);
    {
        std::vector<size_t> cursor(outStart.begin(), outStart.end() - 1);
        for (size_t c = 0; c < corners; ++c)
            outCorner[cursor[static_cast<size_t>(tris[c])]++] = c;
    }
    // The single corner whose edge runs from -> to, or npos when there is
    // none or more than one.
    const size_t npos = static_cast<size_t>(-1);
    auto uniqueEdge = [&](int from, int to) {
        size_t found = npos;
        for (size_t i = outStart[static_cast<size_t>(from)];
             i < outStart[static_cast<size_t>(from) + 1]; ++i) {
            const size_t c = outCorner[i];
            if (tris[nextCorner(c)] != to)
                continue;
            if (found != npos)
                return npos;
            found = c;
        }
        return found;
    };

    DisjointSets fans(corners);
    auto find = [&](size_t c) { return fans.find(c); };
    auto unite = [&](size_t x, size_t y) { fans.unite(x, y); };
    std::vector<std::pair<int, int>> crowded;  // edges with more than two triangles
    for (size_t c = 0; c < corners; ++c) {
        const size_t n = nextCorner(c);
        const int a = tris[c];
        const int b = tris[n];
        if (a > b)
            continue;  // each undirected edge once
        const size_t forward = uniqueEdge(a, b);
        const size_t backward = uniqueEdge(b, a);
        if (forward == c && backward != npos) {
            // The triangle across holds b -> a at corner backward: its
            // corner of b is backward, its corner of a the next one.
            unite(c, nextCorner(backward));
            unite(n, backward);
        } else if (forward == npos || forward == c) {
            crowded.emplace_back(a, b);
        }
    }

    // At an edge with more than two triangles, each triangle is joined to
    // the next one met when turning from it into the solid behind it, if
    // that one runs along the edge the other way: the two bound the same
    // piece of solid.
    std::sort(crowded.begin(), crowded.end());
    crowded.erase(std::unique(crowded.begin(), crowded.end()), crowded.end());
    std::vector<std::pair<double, size_t>> around;
    std::vector<char> matched;
    for (const auto& edge : crowded) {
        const int a = edge.first;
        const int b = edge.second;
        const Vec3 pa = m.point(OMesh::VertexHandle(a));
        const Vec3 axis = (m.point(OMesh::VertexHandle(b)) - pa).normalized();
        Vec3 u = cross(axis, Vec3(1, 0, 0));
        if (u.length() < 0.5)
            u = cross(axis, Vec3(0, 1, 0));
        u.normalize();
        const Vec3 v = cross(axis, u);
        around.clear();
        for (int from : {a, b}) {
            const int to = from == a ? b : a;
            for (size_t i = outStart[static_cast<size_t>(from)];
                 i < outStart[static_cast<size_t>(from) + 1]; ++i) {
                const size_t c = outCorner[i];
                if (tris[nextCorner(c)] != to)
                    continue;
                const Vec3 w = m.point(OMesh::VertexHandle(tris[nextCorner(nextCorner(c))])) - pa;
                around.emplace_back(std::atan2(dot(w, v), dot(w, u)), c);
            }
        }
        std::sort(around.begin(), around.end());
        const size_t k = around.size();
        matched.assign(k, 0);
        auto join = [&](size_t i, size_t j) {
            const size_t c = around[i].second;
            const size_t other = around[j].second;
            unite(c, nextCorner(other));
            unite(nextCorner(c), other);
            matched[i] = matched[j] = 1;
        };
        for (size_t i = 0; i < k; ++i) {
            if (tris[around[i].second] != a)
                continue;  // start from the triangles running a -> b
            // The solid behind a triangle lies towards smaller angles.
            const size_t j = (i + k - 1) % k;
            if (tris[around[j].second] == b && !matched[j])
                join(i, j);
        }
        // Slivers whose angles around the edge are too close to order may
        // leave triangles without a partner: each is joined to the nearest
        // free one running the other way, so that no edge is left open.
        for (size_t i = 0; i < k; ++i) {
            if (matched[i] || tris[around[i].second] != a)
                continue;
            for (size_t step = 1; step < k; ++step) {
                const size_t j = (i + k - step) % k;
                if (!matched[j] && tris[around[j].second] == b) {
                    join(i, j);
                    break;
                }
            }
        }
    }

    // The first fan of a vertex keeps it; every further fan gets a copy.
    std::vector<size_t> fanOf(vertexCount, npos);
    std::unordered_map<size_t, int> copyOf;
    for (size_t c = 0; c < corners; ++c) {
        const size_t v = static_cast<size_t>(tris[c]);
        const size_t root = find(c);
        if (fanOf[v] == npos)
            fanOf[v] = root;
        if (fanOf[v] == root)
            continue;
        auto it = copyOf.find(root);
        if (it == copyOf.end()) {
            const Vec3 p = m.point(OMesh::VertexHandle(static_cast<int>(v)));
            it = copyOf.emplace(root, m.add_vertex(p).idx()).first;
        }
        tris[c] = it->second;
    }
}

// Removes flat bubbles: small triangles that close up among themselves
// around no volume, joined to the rest only at edges more triangles share
// (left where the two computations of the cut curve cross each other).
// They bound nothing, and the sheet they hang on is closed without them;
// kept, they pinch it in a way no mesh can hold. A bubble is a set of small
// triangles joined through edges used exactly once each way, whose every
// edge has its partner inside the set.
void dropFlatBubbles(std::vector<int>& tris, const std::vector<Vec3>& points)
{
    const size_t count = tris.size() / 3;
    auto corner = [&](size_t t, int k) { return points[static_cast<size_t>(tris[3 * t + k])]; };
    std::vector<size_t> small;
    for (size_t t = 0; t < count; ++t) {
        Vec3 lo = corner(t, 0);
        Vec3 hi = lo;
        for (int k = 1; k < 3; ++k) {
            lo.minimize(corner(t, k));
            hi.maximize(corner(t, k));
        }
        if ((hi - lo).length() <= kSliverSize
            || isCrack(&tris[3 * t], 3, [&](int v) { return points[static_cast<size_t>(v)]; }))
            small.push_back(t);
    }
    if (small.empty())
        return;
    // Uses of the small triangles' edges by all triangles, each direction.
    std::unordered_map<uint64_t, int> uses;
    for (size_t t : small)
        for (int k = 0; k < 3; ++k) {
            const int a = tris[3 * t + k];
            const int b = tris[3 * t + (k + 1) % 3];
            uses.emplace(edgeKey(a, b), 0);
            uses.emplace(edgeKey(b, a), 0);
        }
    for (size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const auto it = uses.find(edgeKey(tris[3 * t + k], tris[3 * t + (k + 1) % 3]));
            if (it != uses.end())
                ++it->second;
        }
    // Small triangles joined through plain edges (one use each way).
    std::unordered_map<uint64_t, size_t> holder;  // directed edge -> index into small
    for (size_t i = 0; i < small.size(); ++i)
        for (int k = 0; k < 3; ++k)
            holder[edgeKey(tris[3 * small[i] + k], tris[3 * small[i] + (k + 1) % 3])] = i;
    DisjointSets joined(small.size());
    for (size_t i = 0; i < small.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int a = tris[3 * small[i] + k];
            const int b = tris[3 * small[i] + (k + 1) % 3];
            if (uses[edgeKey(a, b)] != 1 || uses[edgeKey(b, a)] != 1)
                continue;
            const auto it = holder.find(edgeKey(b, a));
            if (it == holder.end())
                continue;
            joined.unite(i, it->second);
        }
    std::unordered_map<size_t, std::vector<size_t>> groups;
    for (size_t i = 0; i < small.size(); ++i)
        groups[joined.find(i)].push_back(i);
    std::vector<char> gone(count, 0);
    bool any = false;
    std::unordered_map<uint64_t, int> balance;
    for (const auto& entry : groups) {
        const std::vector<size_t>& g = entry.second;
        if (g.size() < 4)
            continue;
        balance.clear();
        Vec3 lo = corner(small[g[0]], 0);
        Vec3 hi = lo;
        double volume = 0.0;
        double area = 0.0;
        for (size_t i : g) {
            const size_t t = small[i];
            for (int k = 0; k < 3; ++k) {
                const int a = tris[3 * t + k];
                const int b = tris[3 * t + (k + 1) % 3];
                balance[a < b ? edgeKey(a, b) : edgeKey(b, a)] += a < b ? 1 : -1;
                lo.minimize(corner(t, k));
                hi.maximize(corner(t, k));
            }
            const Vec3 o = corner(small[g[0]], 0);
            volume += dot(corner(t, 0) - o, cross(corner(t, 1) - o, corner(t, 2) - o)) / 6.0;
            area += 0.5 * cross(corner(t, 1) - corner(t, 0), corner(t, 2) - corner(t, 0)).length();
        }
        bool closed = true;
        for (const auto& b : balance)
            closed = closed && b.second == 0;
        // Flat: no thicker than the weld resolution.
        if (!closed || (hi - lo).length() > kCrackLength
            || std::fabs(volume) > 0.5 * kCrackWidth * area)
            continue;
        for (size_t i : g)
            gone[small[i]] = 1;
        any = true;
    }
    if (!any)
        return;
    size_t write = 0;
    for (size_t t = 0; t < count; ++t) {
        if (gone[t])
            continue;
        for (int k = 0; k < 3; ++k)
            tris[write++] = tris[3 * t + k];
    }
    tris.resize(write);
}

// Closes holes no larger than size, and cracks (see isCrack): every such
// cycle of open edges gets a loop running the other way round it. Such
// holes are slivers the passes above could not zip up. Returns true when
// any hole was closed.
bool fillSmallHoles(PolygonLoops& loops, const OMesh& m, double size)
{
    // Open edges are those used more often in their own direction than in
    // the other (an edge may be shared by more than two loops where sheets
    // touch).
    const std::vector<PolygonLoops::Surplus> open = loops.surplusEdges(m.n_vertices());
    if (open.empty())
        return false;
    // Successor along the open edges; a corner with more than one open edge
    // leaving it is ambiguous and ends any cycle through it.
    std::unordered_map<int, int> next;
    std::unordered_map<int, int> leaving;
    for (const PolygonLoops::Surplus& edge : open) {
        next[edge.from] = edge.to;
        leaving[edge.from] += edge.surplus;
    }
    std::unordered_map<int, char> done;
    bool any = false;
    std::vector<int> cycle;
    for (const auto& entry : next) {
        if (done.count(entry.first))
            continue;
        cycle.clear();
        int v = entry.first;
        bool closed = false;
        while (true) {
            if (leaving[v] != 1 || done.count(v))
                break;
            done[v] = 1;
            cycle.push_back(v);
            const auto it = next.find(v);
            if (it == next.end())
                break;
            v = it->second;
            if (v == entry.first) {
                closed = true;
                break;
            }
        }
        if (!closed || cycle.size() < 3)
            continue;
        Vec3 lo = m.point(OMesh::VertexHandle(cycle[0]));
        Vec3 hi = lo;
        for (int c : cycle) {
            lo.minimize(m.point(OMesh::VertexHandle(c)));
            hi.maximize(m.point(OMesh::VertexHandle(c)));
        }
        if ((hi - lo).length() > size
            && !isCrack(cycle.data(), cycle.size(),
                        [&](int v) { return m.point(OMesh::VertexHandle(v)); }))
            continue;
        for (auto it = cycle.rbegin(); it != cycle.rend(); ++it) {
            loops.ids.push_back(*it);
            loops.flat.push_back(0);
        }
        loops.start.push_back(loops.ids.size());
        any = true;
    }
    return any;
}

// Adds the points found by findTJunctions to their loops, as flat points.
void applyInserts(PolygonLoops& loops, const std::vector<size_t>& openEdges,
                  const std::vector<Insert>& inserts)
{
    if (inserts.empty())
        return;
    PolygonLoops out;
    out.ids.reserve(loops.ids.size() + inserts.size());
    out.flat.reserve(loops.ids.size() + inserts.size());
    out.start.reserve(loops.start.size());
    size_t next = 0;
    for (size_t l = 0; l < loops.count(); ++l) {
        for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e) {
            out.ids.push_back(loops.ids[e]);
            out.flat.push_back(loops.flat[e]);
            while (next < inserts.size() && openEdges[inserts[next].open] == e) {
                out.ids.push_back(inserts[next].vertex);
                out.flat.push_back(1);
                ++next;
            }
        }
        out.start.push_back(out.ids.size());
    }
    loops = std::move(out);
}

}  // namespace

int PolygonSoupMesher::weldVertex(const Vec3& p, OMesh& mesh, std::map<Vec<3, int>, int>& keys)
{
    auto cell = [](double x) {
        const double t = std::trunc(1000.0 * x);
        if (!(t > static_cast<double>(INT_MIN)))
            return INT_MIN;
        if (!(t < static_cast<double>(INT_MAX)))
            return INT_MAX;
        return static_cast<int>(t);
    };
    const Vec<3, int> key(cell(p.raw(0)), cell(p.raw(1)), cell(p.raw(2)));
    const auto it = keys.lower_bound(key);
    if (it != keys.end() && !(key < it->first))
        return it->second;
    const int index = mesh.add_vertex(p).idx();
    keys.emplace_hint(it, key, index);
    return index;
}

PolygonSoupMesher::Result PolygonSoupMesher::build(CSG::PolygonList&& polygons)
{
    Result result;
    result.mesh = std::make_shared<OMesh>();
    OMesh& m = *result.mesh;

    // 1. Every polygon becomes a loop of canonical points: corners that the
    //    clipping cannot tell apart are one point.
    size_t cornerCount = 0;
    for (const CSG::PolygonPtr& p : polygons)
        cornerCount += p->vertices.size();
    PolygonLoops loops;
    loops.ids.reserve(cornerCount);
    loops.start.reserve(polygons.size() + 1);
    RoundingMerger merger(cornerCount / 2 + 16);
    for (const CSG::PolygonPtr& p : polygons) {
        for (const Vec3& v : p->vertices)
            loops.ids.push_back(merger.index(v));
        loops.start.push_back(loops.ids.size());
    }
    loops.flat.assign(loops.ids.size(), 0);
    loops.compact();
    // The polygons are not needed any more; those that nothing else holds
    // are freed now rather than with the caller's list.
    CSG::PolygonList().swap(polygons);

    // 2. The clipping keeps polygons whole where nothing of them is cut, so
    //    an edge of one polygon often runs past corners of the polygons
    //    across it (a T-junction), and the edge has no partner running the
    //    other way. Such corners are added to the edge's loop; where one
    //    corner was computed twice a little apart, the two are joined.
    //    Where the two operands nearly touch, both may keep a sliver of the
    //    same spot; tiny loops that only add to edges already in surplus
    //    are dropped. With every edge partnered the surface is closed, and
    //    welding keeps it so.
    {
        const std::vector<Vec3>& pos = merger.points();
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<size_t> openEdges = loops.openEdges(pos.size());
            if (openEdges.empty())
                break;
            const double reach = kCrackReach[pass];
            if (pass > 0 && joinCloseOpenCorners(loops, openEdges, pos, reach)) {
                openEdges = loops.openEdges(pos.size());
                if (openEdges.empty())
                    break;
            }
            applyInserts(loops, openEdges, findTJunctions(loops, openEdges, pos, reach));
            loops.compact();
            dropSurplusSlivers(loops, pos, kSliverSize);
        }
    }

    // 3. Weld the points into the mesh's vertices, in the order the loops
    //    use them.
    {
        std::vector<int> vertexOf(merger.points().size(), -1);
        std::map<Vec<3, int>, int> keys;
        for (int& id : loops.ids) {
            int& v = vertexOf[static_cast<size_t>(id)];
            if (v < 0)
                v = weldVertex(merger.points()[static_cast<size_t>(id)], m, keys);
            id = v;
        }
        loops.compact();
        // Welding may fold a sliver onto itself, or make one surplus: such
        // slivers go. What is still open in tiny holes is filled.
        loops.cancelFins();
        std::vector<Vec3> points(m.n_vertices());
        for (size_t v = 0; v < points.size(); ++v)
            points[v] = m.point(OMesh::VertexHandle(static_cast<int>(v)));
        dropSurplusSlivers(loops, points, kSliverSize);
        fillSmallHoles(loops, m, kSliverSize);
    }
    merger = RoundingMerger(0);

    // 4. Triangles: a plain loop is fanned from its first corner; a loop
    //    that took points on its edges is cut into ears around them.
    std::vector<int> tris;
    tris.reserve(3 * (loops.ids.size() - 2 * loops.count()));
    {
        std::vector<int> ids;
        std::vector<char> corner;
        for (size_t l = 0; l < loops.count(); ++l) {
            const size_t begin = loops.start[l];
            const size_t end = loops.start[l + 1];
            if (!loops.hasFlat(l)) {
                for (size_t j = begin + 2; j < end; ++j) {
                    tris.push_back(loops.ids[begin]);
                    tris.push_back(loops.ids[j - 1]);
                    tris.push_back(loops.ids[j]);
                }
                continue;
            }
            ids.assign(loops.ids.begin() + static_cast<std::ptrdiff_t>(begin),
                       loops.ids.begin() + static_cast<std::ptrdiff_t>(end));
            corner.clear();
            for (size_t e = begin; e < end; ++e)
                corner.push_back(loops.flat[e] ? 0 : 1);
            triangulateLoop(ids, corner, tris);
        }
    }
    loops = PolygonLoops();

    // 5. Triangles that welding left without area go, and so do fins
    //    (pairs of triangles on the same corners facing opposite ways).
    {
        size_t write = 0;
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const int a = tris[t];
            const int b = tris[t + 1];
            const int c = tris[t + 2];
            if (a == b || b == c || a == c)
                continue;
            tris[write++] = a;
            tris[write++] = b;
            tris[write++] = c;
        }
        tris.resize(write);
        PolygonLoops triangles;
        triangles.ids = std::move(tris);
        triangles.flat.assign(triangles.ids.size(), 0);
        triangles.start.resize(triangles.ids.size() / 3 + 1);
        for (size_t t = 0; t < triangles.start.size(); ++t)
            triangles.start[t] = 3 * t;
        triangles.cancelFins();
        // Cutting loops into triangles can leave slivers out of balance too.
        std::vector<Vec3> points(m.n_vertices());
        for (size_t v = 0; v < points.size(); ++v)
            points[v] = m.point(OMesh::VertexHandle(static_cast<int>(v)));
        dropSurplusSlivers(triangles, points, kSliverSize);
        // A filled crack may be the other side of a stray sliver: the two
        // then make a fin, which goes.
        if (fillSmallHoles(triangles, m, kSliverSize))
            triangles.cancelFins();
        tris.clear();
        for (size_t l = 0; l < triangles.count(); ++l)
            for (size_t j = triangles.start[l] + 2; j < triangles.start[l + 1]; ++j) {
                tris.push_back(triangles.ids[triangles.start[l]]);
                tris.push_back(triangles.ids[j - 1]);
                tris.push_back(triangles.ids[j]);
            }
        dropFlatBubbles(tris, points);
    }

    // 6. Where sheets of the surface touch in a single corner or along an
    //    edge (a pinch, as where two operands just touch), every sheet gets
    //    its own copy of the corners there: the mesh can hold only one fan
    //    of faces around a vertex and two faces at an edge.
    splitPinchedVertices(tris, m);

    // 7. The faces.
    const size_t faceCount = tris.size() / 3;
    m.reserve(m.n_vertices(), faceCount * 3 / 2 + 16, faceCount);
    for (size_t t = 0; t < faceCount; ++t) {
        const int a = tris[3 * t];
        const int b = tris[3 * t + 1];
        const int c = tris[3 * t + 2];
        if (addTriangle(m, a, b, c))
            ++result.detachedFaces;
    }

    // Corners of dropped loops and joined corners are left without faces:
    // remove them.
    bool isolated = false;
    for (OMesh::VertexIter it = m.vertices_begin(); it != m.vertices_end() && !isolated; ++it)
        isolated = m.is_isolated(*it);
    if (isolated) {
        m.delete_isolated_vertices();
        m.garbage_collection();
    }
    for (OMesh::HalfedgeIter it = m.halfedges_begin(); it != m.halfedges_end(); ++it)
        if (m.is_boundary(*it))
            ++result.openEdges;
    return result;
}

}  // namespace ZEL
