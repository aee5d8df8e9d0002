// The repair passes of the polygon soup mesher: joining and inserting
// corners of open edges, turning doubled slivers, splitting pinched
// vertices, dropping flat bubbles and filling cracks.

#include "app/model/PolygonSoupRepair.h"

#include "app/model/SegmentTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEL::SoupRepair {

namespace {

// A crack is a hole narrower than the weld resolution (a thousandth of a
// millimetre) and at most this long: where two computations of the cut
// curve part for a stretch.
constexpr double kCrackWidth = 1e-3;
constexpr double kCrackLength = 1.0;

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

}  // namespace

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

}  // namespace ZEL::SoupRepair
