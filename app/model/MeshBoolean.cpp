#include "app/model/MeshBoolean.h"

#include "app/model/BSPNode.h"

#include <QDebug>

#include <algorithm>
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

// Bounding volume hierarchy over the boxes of a set of segments, for
// finding the segments that pass near a point.
class SegmentTree {
public:
    SegmentTree(const std::vector<Vec3>& from, const std::vector<Vec3>& to, double margin)
    {
        const size_t n = from.size();
        lo_.resize(n);
        hi_.resize(n);
        order_.resize(n);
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
            if (t.end - t.begin <= kLeafSize || extent.raw(axis) <= 0.0) {
                node.first = t.begin;
                node.count = t.end - t.begin;
                nodes_[static_cast<size_t>(t.node)] = node;
                continue;
            }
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

// Polygons as loops of vertex indices: loop l is ids[start[l] .. start[l + 1]).
// flat marks points that were added on an edge of the loop (see
// findTJunctions); the others are the polygon's own corners.
struct Loops {
    std::vector<int> ids;
    std::vector<char> flat;
    std::vector<size_t> start{0};

    size_t count() const { return start.size() - 1; }

    // The vertex an edge (given by the index of its first corner) goes to.
    int edgeEnd(size_t loop, size_t e) const
    {
        return e + 1 < start[loop + 1] ? ids[e + 1] : ids[start[loop]];
    }

    // Removes repeated neighbours (also around the end), splits a loop
    // that comes back to a corner into two loops there, and drops loops
    // left with fewer than three corners: they have no area at the weld
    // resolution, and their edges cancel each other (a -> b -> a). Of two
    // merged entries the result is flat only if both were; a corner where
    // a loop was split is not flat.
    void compact()
    {
        std::vector<int> outIds;
        std::vector<char> outFlat;
        std::vector<size_t> outStart{0};
        outIds.reserve(ids.size());
        outFlat.reserve(ids.size());
        outStart.reserve(start.size());
        std::vector<std::pair<int, char>> stack;
        auto flush = [&](size_t from) {
            if (stack.size() - from < 3)
                return;
            for (size_t i = from; i < stack.size(); ++i) {
                outIds.push_back(stack[i].first);
                outFlat.push_back(stack[i].second);
            }
            outStart.push_back(outIds.size());
        };
        for (size_t l = 0; l + 1 < start.size(); ++l) {
            stack.clear();
            for (size_t e = start[l]; e < start[l + 1]; ++e) {
                const int id = ids[e];
                const char f = flat[e];
                if (!stack.empty() && stack.back().first == id) {
                    stack.back().second = stack.back().second && f;
                    continue;
                }
                size_t p = stack.size();
                for (size_t i = stack.size(); i-- > 0;)
                    if (stack[i].first == id) {
                        p = i;
                        break;
                    }
                if (p == stack.size()) {
                    stack.emplace_back(id, f);
                    continue;
                }
                // Back at an earlier corner: the stretch since is a loop of
                // its own.
                stack[p].second = 0;
                flush(p);
                stack.resize(p + 1);
            }
            while (stack.size() > 1 && stack.back().first == stack.front().first) {
                stack.front().second = stack.front().second && stack.back().second;
                stack.pop_back();
            }
            flush(0);
        }
        ids.swap(outIds);
        flat.swap(outFlat);
        start.swap(outStart);
    }

    // Removes pairs of loops that run through the same corners in opposite
    // directions: a fin of no volume, both sides of one sliver. Returns
    // true when any pair was removed.
    bool cancelFins()
    {
        auto sequence = [&](size_t l, bool reversed) {
            const size_t b = start[l];
            const size_t n = start[l + 1] - b;
            size_t first = 0;
            for (size_t i = 1; i < n; ++i)
                if (ids[b + i] < ids[b + first])
                    first = i;
            std::vector<int> out(n);
            for (size_t i = 0; i < n; ++i)
                out[i] = reversed ? ids[b + (first + n - i) % n] : ids[b + (first + i) % n];
            return out;
        };
        auto hash = [](const std::vector<int>& v) {
            uint64_t h = 1469598103934665603ull;
            for (int x : v)
                h = (h ^ static_cast<uint32_t>(x)) * 1099511628211ull;
            return h;
        };
        // Only loops whose corner sets occur more than once can pair up;
        // they are found by a hash that ignores the order of the corners.
        auto mix = [](uint64_t x) {
            x += 0x9E3779B97F4A7C15ull;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return x ^ (x >> 31);
        };
        std::vector<uint64_t> setKey(count());
        for (size_t l = 0; l < count(); ++l) {
            uint64_t sum = start[l + 1] - start[l];
            uint64_t x = 0;
            for (size_t e = start[l]; e < start[l + 1]; ++e) {
                const uint64_t h = mix(static_cast<uint32_t>(ids[e]));
                sum += h;
                x ^= mix(h);
            }
            setKey[l] = sum ^ (x * 0x2545F4914F6CDD1Dull);
        }
        std::vector<uint64_t> sortedKeys = setKey;
        std::sort(sortedKeys.begin(), sortedKeys.end());
        auto repeated = [&](uint64_t k) {
            const auto range = std::equal_range(sortedKeys.begin(), sortedKeys.end(), k);
            return range.second - range.first >= 2;
        };
        std::unordered_map<uint64_t, std::vector<size_t>> open;
        std::vector<char> gone(count(), 0);
        bool any = false;
        for (size_t l = 0; l < count(); ++l) {
            if (!repeated(setKey[l]))
                continue;
            const std::vector<int> back = sequence(l, true);
            auto it = open.find(hash(back));
            bool paired = false;
            if (it != open.end()) {
                for (size_t i = 0; i < it->second.size(); ++i) {
                    const size_t other = it->second[i];
                    if (sequence(other, false) != back)
                        continue;
                    gone[l] = gone[other] = 1;
                    it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(i));
                    paired = any = true;
                    break;
                }
            }
            if (!paired)
                open[hash(sequence(l, false))].push_back(l);
        }
        if (!any)
            return false;
        for (size_t l = 0; l < count(); ++l)
            if (gone[l])
                for (size_t e = start[l]; e < start[l + 1]; ++e)
                    ids[e] = ids[start[l]];
        compact();
        return true;
    }

    bool hasFlat(size_t loop) const
    {
        for (size_t e = start[loop]; e < start[loop + 1]; ++e)
            if (flat[e])
                return true;
        return false;
    }

    // Edges (indices of their first corners, ascending) without an edge
    // the other way round in any loop.
    std::vector<size_t> openEdges(size_t vertexCount) const
    {
        std::vector<size_t> outStart(vertexCount + 1, 0);
        for (int id : ids)
            ++outStart[static_cast<size_t>(id) + 1];
        for (size_t v = 0; v < vertexCount; ++v)
            outStart[v + 1] += outStart[v];
        std::vector<int> outTarget(ids.size());
        {
            std::vector<size_t> cursor(outStart.begin(), outStart.end() - 1);
            for (size_t l = 0; l < count(); ++l)
                for (size_t e = start[l]; e < start[l + 1]; ++e)
                    outTarget[cursor[static_cast<size_t>(ids[e])]++] = edgeEnd(l, e);
        }
        auto hasEdge = [&](int from, int to) {
            for (size_t i = outStart[static_cast<size_t>(from)];
                 i < outStart[static_cast<size_t>(from) + 1]; ++i)
                if (outTarget[i] == to)
                    return true;
            return false;
        };
        std::vector<size_t> open;
        for (size_t l = 0; l < count(); ++l)
            for (size_t e = start[l]; e < start[l + 1]; ++e)
                if (!hasEdge(edgeEnd(l, e), ids[e]))
                    open.push_back(e);
        return open;
    }

    // The loop of every listed edge (edges ascending).
    std::vector<size_t> loopsOf(const std::vector<size_t>& edges) const
    {
        std::vector<size_t> out(edges.size());
        size_t l = 0;
        for (size_t i = 0; i < edges.size(); ++i) {
            while (start[l + 1] <= edges[i])
                ++l;
            out[i] = l;
        }
        return out;
    }
};

// How far apart two computations of one point of a cut may lie: the
// clipping decides sides with a tolerance of 1e-5, and where two planes
// meet at a small angle the same corner comes out a few times that apart.
// Open places are closed in up to three passes of growing reach: a corner
// of an open edge within reach of another open edge is put into it (from
// the second pass on, open corners within reach of each other are joined
// first). Starting tight keeps thin but genuine slivers apart.
constexpr double kCrackReach[3] = {3 * CSG::kPlaneEpsilon, 9 * CSG::kPlaneEpsilon,
                                   27 * CSG::kPlaneEpsilon};

// Loops up to this size are looked at for being doubled slivers, and open
// holes up to this size are filled. It is far below what a printer
// resolves.
constexpr double kSliverSize = 0.05;

// Joins corners of open edges that lie within reach of each other, the
// lower index (the earlier weld) winning. Returns true when any were
// joined; the loops are then rewritten and compacted.
bool joinCloseOpenCorners(Loops& loops, const std::vector<size_t>& openEdges,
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
std::vector<Insert> findTJunctions(const Loops& loops, const std::vector<size_t>& openEdges,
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

// Drops loops no larger than size whose every edge is in surplus: used
// more often in its own direction than in the other. On a closed surface
// every edge is balanced, so such loops are doubled or stray slivers.
// Returns true when any loop was dropped; the loops are then compacted.
bool dropSurplusSlivers(Loops& loops, const std::vector<Vec3>& pos, double size)
{
    std::vector<size_t> small;
    for (size_t l = 0; l < loops.count(); ++l) {
        Vec3 lo = pos[static_cast<size_t>(loops.ids[loops.start[l]])];
        Vec3 hi = lo;
        for (size_t e = loops.start[l] + 1; e < loops.start[l + 1]; ++e) {
            lo.minimize(pos[static_cast<size_t>(loops.ids[e])]);
            hi.maximize(pos[static_cast<size_t>(loops.ids[e])]);
        }
        if ((hi - lo).length() <= size)
            small.push_back(l);
    }
    if (small.empty())
        return false;

    // Directed edge counts, kept only for the edges of the small loops.
    auto key = [](int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    };
    std::unordered_map<uint64_t, int> count;
    for (size_t l : small)
        for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e) {
            const int a = loops.ids[e];
            const int b = loops.edgeEnd(l, e);
            count.emplace(key(a, b), 0);
            count.emplace(key(b, a), 0);
        }
    for (size_t l = 0; l < loops.count(); ++l)
        for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e) {
            const auto it = count.find(key(loops.ids[e], loops.edgeEnd(l, e)));
            if (it != count.end())
                ++it->second;
        }

    std::vector<char> dropped(loops.count(), 0);
    bool any = false;
    for (size_t l : small) {
        bool surplus = true;
        for (size_t e = loops.start[l]; e < loops.start[l + 1] && surplus; ++e) {
            const int a = loops.ids[e];
            const int b = loops.edgeEnd(l, e);
            surplus = count[key(a, b)] > count[key(b, a)];
        }
        if (!surplus)
            continue;
        for (size_t e = loops.start[l]; e < loops.start[l + 1]; ++e)
            --count[key(loops.ids[e], loops.edgeEnd(l, e))];
        dropped[l] = 1;
        any = true;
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

    std::vector<size_t> parent(corners);
    for (size_t c = 0; c < corners; ++c)
        parent[c] = c;
    auto find = [&](size_t c) {
        while (parent[c] != c) {
            parent[c] = parent[parent[c]];
            c = parent[c];
        }
        return c;
    };
    auto unite = [&](size_t x, size_t y) {
        x = find(x);
        y = find(y);
        if (x != y)
            parent[std::max(x, y)] = std::min(x, y);
    };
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
        for (size_t i = 0; i < k; ++i) {
            const size_t c = around[i].second;
            if (tris[c] != a)
                continue;  // start from the triangles running a -> b
            // The solid behind a triangle lies towards smaller angles.
            const size_t other = around[(i + k - 1) % k].second;
            if (tris[other] != b)
                continue;
            unite(c, nextCorner(other));
            unite(nextCorner(c), other);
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

// Closes holes no larger than size: every cycle of open edges whose box
// has at most that diagonal gets a loop running the other way round it.
// Such holes are slivers the passes above could not zip up. Returns true
// when any hole was closed.
bool fillSmallHoles(Loops& loops, const OMesh& m, double size)
{
    const std::vector<size_t> openEdges = loops.openEdges(m.n_vertices());
    if (openEdges.empty())
        return false;
    const std::vector<size_t> edgeLoop = loops.loopsOf(openEdges);
    // Successor along the open edges; a corner with more than one open edge
    // leaving it is ambiguous and ends any cycle through it.
    std::unordered_map<int, int> next;
    std::unordered_map<int, int> leaving;
    for (size_t i = 0; i < openEdges.size(); ++i) {
        const int a = loops.ids[openEdges[i]];
        next[a] = loops.edgeEnd(edgeLoop[i], openEdges[i]);
        ++leaving[a];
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
        if ((hi - lo).length() > size)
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
void applyInserts(Loops& loops, const std::vector<size_t>& openEdges,
                  const std::vector<Insert>& inserts)
{
    if (inserts.empty())
        return;
    Loops out;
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

MeshBoolean::MeshBoolean(QObject* parent) : QObject(parent) {}

MeshBoolean::~MeshBoolean() = default;

std::shared_ptr<OMesh> MeshBoolean::unite(OMesh* a, const QList<OMesh*>& others, double from,
                                          double to)
{
    return run(Operation::Union, a, others, from, to);
}

std::shared_ptr<OMesh> MeshBoolean::intersection(OMesh* a, const QList<OMesh*>& others,
                                                 double from, double to)
{
    return run(Operation::Intersection, a, others, from, to);
}

std::shared_ptr<OMesh> MeshBoolean::subtraction(OMesh* a, const QList<OMesh*>& others,
                                                double from, double to)
{
    return run(Operation::Difference, a, others, from, to);
}

void MeshBoolean::reportProgress(double value)
{
    const int rate = static_cast<int>(value);
    if (rate == lastProgress_)
        return;
    lastProgress_ = rate;
    emit signalProgressRate(rate);
}

std::shared_ptr<OMesh> MeshBoolean::run(Operation operation, OMesh* a,
                                        const QList<OMesh*>& others, double from, double to)
{
    lastProgress_ = INT_MIN;
    detachedFaces_ = 0;
    openEdges_ = 0;
    if (operation == Operation::Union)
        reportProgress(0.0);

    CSG::PolygonList result;
    if (a)
        meshToPolygons(*a, result);

    const int n = others.size();
    const double step = n > 0 ? 0.9 * (to - from) / n : 0.0;
    for (int i = 0; i < n && !cancelled; ++i) {
        // Each other mesh is turned into polygons only when its turn comes,
        // and released with its trees right after.
        CSG::PolygonList other;
        if (others[i])
            meshToPolygons(*others[i], other);
        CSG::PolygonList next;
        const double f = from + i * step;
        const double t = from + (i + 1) * step;
        switch (operation) {
        case Operation::Union:
            CSG::unitePolygons(result, other, next, f, t, this);
            break;
        case Operation::Intersection:
            CSG::intersectPolygons(result, other, next, f, t, this);
            break;
        case Operation::Difference:
            CSG::subtractPolygons(result, other, next, f, t, this);
            break;
        }
        result.swap(next);
    }
    if (operation == Operation::Intersection)
        qDebug() << "local end: " << from + 0.9 * (to - from);

    // A cancelled result is discarded by the caller; welding it would only
    // keep the user waiting.
    std::shared_ptr<OMesh> mesh;
    if (cancelled) {
        mesh = std::make_shared<OMesh>();
    } else {
        mesh = buildMesh(std::move(result));
        reportProgress(to);
    }
    emit signalFinish();
    return mesh;
}

void MeshBoolean::meshToPolygons(const OMesh& mesh, CSG::PolygonList& out)
{
    out.reserve(out.size() + mesh.n_faces());
    const bool hasStatus = mesh.has_face_status();
    std::vector<Vec3> corners;
    for (OMesh::FaceIter it = mesh.faces_begin(); it != mesh.faces_end(); ++it) {
        const OMesh::FaceHandle f = *it;
        if (hasStatus && mesh.status(f).deleted())
            continue;
        // The corners in the face's own order, starting at the to-vertex of
        // its halfedge, as faceVertexIndices reads them.
        corners.clear();
        const OMesh::HalfedgeHandle h0 = mesh.halfedge_handle(f);
        OMesh::HalfedgeHandle h = h0;
        do {
            corners.push_back(mesh.point(mesh.to_vertex_handle(h)));
            h = mesh.next_halfedge_handle(h);
        } while (h != h0 && corners.size() < mesh.n_halfedges());
        if (corners.size() < 3)
            continue;
        for (size_t j = 1; j + 1 < corners.size(); ++j) {
            const Vec3& p0 = corners[0];
            const Vec3& p1 = corners[j];
            const Vec3& p2 = corners[j + 1];
            Vec3 e1 = p2 - p0;
            Vec3 e2 = p1 - p0;
            e1.normalize();
            e2.normalize();
            Vec3 n = cross(e1, e2);
            n.normalize();
            if (n.length() > 1e-7)
                out.push_back(std::make_shared<CSG::Polygon>(std::vector<Vec3>{p0, p1, p2}));
        }
    }
}

int MeshBoolean::weldVertex(const Vec3& p, OMesh& mesh, std::map<Vec<3, int>, int>& keys)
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

std::shared_ptr<OMesh> MeshBoolean::polygonsToMesh(const CSG::PolygonList& polygons)
{
    return buildMesh(CSG::PolygonList(polygons));
}

std::shared_ptr<OMesh> MeshBoolean::buildMesh(CSG::PolygonList&& polygons)
{
    detachedFaces_ = 0;
    openEdges_ = 0;
    auto result = std::make_shared<OMesh>();
    OMesh& m = *result;

    // 1. Every polygon becomes a loop of canonical points: corners that the
    //    clipping cannot tell apart are one point.
    size_t cornerCount = 0;
    for (const CSG::PolygonPtr& p : polygons)
        cornerCount += p->vertices.size();
    Loops loops;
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
    loops = Loops();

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
        Loops triangles;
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
        fillSmallHoles(triangles, m, kSliverSize);
        tris.clear();
        for (size_t l = 0; l < triangles.count(); ++l)
            for (size_t j = triangles.start[l] + 2; j < triangles.start[l + 1]; ++j) {
                tris.push_back(triangles.ids[triangles.start[l]]);
                tris.push_back(triangles.ids[j - 1]);
                tris.push_back(triangles.ids[j]);
            }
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
            ++detachedFaces_;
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
            ++openEdges_;
    return result;
}

}  // namespace ZEL
