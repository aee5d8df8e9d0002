#include "app/model/PolygonSoupMesher.h"

#include "app/model/GeometryOnlyMesh.h"
#include "app/model/PolygonLoops.h"
#include "app/model/PolygonSoupRepair.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ZEL {

using namespace SoupRepair;

namespace {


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
    result.mesh = makeGeometryOnlyMesh();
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
