#include "app/model/MeshCorefinement.h"

#include "app/model/ClosedMesh.h"
#include "app/model/CutTriangulator.h"
#include "app/model/ReleaseStorage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZEL {

namespace {

// An orientation closer to flat than this, relative to the size of its
// terms, counts as undecided. Rounding alone stays below 1e-15 of it; the
// margin keeps surfaces that are coplanar but for the rounding of a
// rotation out of this path.
constexpr double kFlat = 1e-11;

// Evidence for the side of a region weaker than this (relative to the size
// of the scene) may be rounding; two strong pieces of evidence that
// disagree refuse the pair.
constexpr double kEvidence = 1e-9;

// How far b is moved out through faces it shares a plane with, relative to
// the size of the scene: far beyond rounding (kFlat), far below anything a
// printer resolves.
constexpr double kShiftOut = 1e-7;

// Point-in-solid tests cost a pass over the other mesh each: at most this
// many faces visited in all.
constexpr double kWindingBudget = 3e7;

// dot(cross(b - a, c - a), d - a): positive when d lies in front of the
// triangle a, b, c (its corners turn counter-clockwise seen from d), or 0
// when the sign is too close to call.
double side(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const double adx = a.raw(0) - d.raw(0), ady = a.raw(1) - d.raw(1), adz = a.raw(2) - d.raw(2);
    const double bdx = b.raw(0) - d.raw(0), bdy = b.raw(1) - d.raw(1), bdz = b.raw(2) - d.raw(2);
    const double cdx = c.raw(0) - d.raw(0), cdy = c.raw(1) - d.raw(1), cdz = c.raw(2) - d.raw(2);
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det =
        adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    const double size = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz)
                        + (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz)
                        + (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    if (std::fabs(det) <= kFlat * size)
        return 0.0;
    return -det;
}

uint64_t pairKey(int a, int b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

uint64_t edgeKey(int a, int b)
{
    return a < b ? pairKey(a, b) : pairKey(b, a);
}

// One operand as flat arrays of triangles (faces of more corners fanned
// from their first corner): per triangle its corners, the edge from each
// corner to the next (fan diagonals numbered after the mesh's edges) and
// the triangle across that edge.
struct Operand {
    const Vec3* pts = nullptr;
    int vertices = 0;
    int faces = 0;  // triangles
    int base = 0;   // index of its first vertex among all points
    std::vector<int> corner;
    std::vector<int> edge;
    std::vector<int> across;
    Vec3 lo;
    Vec3 hi;
    std::vector<Vec3> moved;  // the points when the operand is moved

    // False unless the mesh is closed, with a positive volume. The points
    // are taken moved by shift.
    bool load(const OMesh& m, int first, const Vec3& shift)
    {
        base = first;
        vertices = static_cast<int>(m.n_vertices());
        if (m.n_faces() == 0)
            return false;
        pts = m.points();
        if (shift.sqrLength() > 0.0) {
            moved.resize(static_cast<size_t>(vertices));
            for (int v = 0; v < vertices; ++v)
                moved[static_cast<size_t>(v)] = pts[v] + shift;
            pts = moved.data();
        }
        const bool status = m.has_face_status();
        faces = 0;
        bool allTriangles = true;
        for (const OMesh::FaceHandle fh : m.faces()) {
            if (status && m.status(fh).deleted())
                return false;
            const OMesh::HalfedgeHandle h0 = m.halfedge_handle(fh);
            OMesh::HalfedgeHandle h = h0;
            int n = 0;
            do {
                if (m.is_boundary(m.opposite_halfedge_handle(h)) || n > 1 << 20)
                    return false;
                h = m.next_halfedge_handle(h);
                ++n;
            } while (h != h0);
            if (n < 3)
                return false;
            allTriangles = allTriangles && n == 3;
            faces += n - 2;
        }
        // The triangle of each halfedge, for the triangles across: the face
        // itself when every face is a triangle.
        std::vector<int> triangleOf;
        if (!allTriangles) {
            triangleOf.assign(m.n_halfedges(), -1);
            int t = 0;
            for (const OMesh::FaceHandle fh : m.faces()) {
                const OMesh::HalfedgeHandle h0 = m.halfedge_handle(fh);
                OMesh::HalfedgeHandle h = h0;
                int n = 0;
                do {
                    // Side j of a fan of n - 2 triangles lies in triangle
                    // max(j, 1) - 1, the last side in the last triangle.
                    triangleOf[static_cast<size_t>(h.idx())] = t + std::max(n, 1) - 1;
                    h = m.next_halfedge_handle(h);
                    ++n;
                } while (h != h0);
                triangleOf[static_cast<size_t>(m.prev_halfedge_handle(h0).idx())] = t + n - 3;
                t += n - 2;
            }
        }
        auto triangleAcross = [&](OMesh::HalfedgeHandle h) {
            const OMesh::HalfedgeHandle o = m.opposite_halfedge_handle(h);
            return allTriangles ? m.face_handle(o).idx() : triangleOf[static_cast<size_t>(o.idx())];
        };
        corner.resize(3 * static_cast<size_t>(faces));
        edge.resize(corner.size());
        across.resize(corner.size());
        int diagonal = static_cast<int>(m.n_edges());
        std::vector<OMesh::HalfedgeHandle> ring;
        double volume = 0.0;
        int t = 0;
        for (const OMesh::FaceHandle fh : m.faces()) {
            ring.clear();
            const OMesh::HalfedgeHandle h0 = m.halfedge_handle(fh);
            OMesh::HalfedgeHandle h = h0;
            do {
                ring.push_back(h);
                h = m.next_halfedge_handle(h);
            } while (h != h0);
            const int n = static_cast<int>(ring.size());
            for (int i = 1; i + 1 < n; ++i, ++t) {
                // Corners 0, i, i + 1; sides 0 -> i, i -> i + 1, i + 1 -> 0.
                const OMesh::HalfedgeHandle sides[3] = {ring[0], ring[i], ring[n - 1]};
                const int own[3] = {0, i, i + 1};
                for (int k = 0; k < 3; ++k) {
                    corner[3 * t + k] = m.from_vertex_handle(ring[own[k]]).idx();
                    const bool real = (k == 0 && i == 1) || k == 1 || (k == 2 && i + 2 == n);
                    if (real) {
                        const OMesh::HalfedgeHandle h = sides[k];
                        edge[3 * t + k] = m.edge_handle(h).idx();
                        across[3 * t + k] = triangleAcross(h);
                    } else if (k == 0) {
                        edge[3 * t + k] = diagonal - 1;  // shared with the triangle before
                        across[3 * t + k] = t - 1;
                    } else {
                        edge[3 * t + k] = diagonal++;
                        across[3 * t + k] = t + 1;
                    }
                }
                volume += dot(point(t, 0), cross(point(t, 1), point(t, 2)));
            }
        }
        if (!(volume > 0.0))
            return false;
        lo = hi = pts[0];
        for (int v = 1; v < vertices; ++v) {
            lo.minimize(pts[v]);
            hi.maximize(pts[v]);
        }
        return true;
    }

    const Vec3& point(int f, int k) const { return pts[corner[3 * f + k]]; }

    // Normal of triangle f (not of unit length).
    Vec3 normal(int f) const { return cross(point(f, 1) - point(f, 0), point(f, 2) - point(f, 0)); }

    // The axis along which triangle f's normal is longest: the triangle
    // projects onto the other two without folding.
    int normalAxis(int f) const
    {
        const Vec3 n = normal(f);
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(n.raw(k)) > std::fabs(n.raw(axis)))
                axis = k;
        return axis;
    }

    void box(int f, Vec3& l, Vec3& h) const
    {
        l = h = point(f, 0);
        for (int k = 1; k < 3; ++k) {
            l.minimize(point(f, k));
            h.maximize(point(f, k));
        }
    }
};

bool overlaps(const Vec3& l1, const Vec3& h1, const Vec3& l2, const Vec3& h2)
{
    for (int k = 0; k < 3; ++k)
        if (l1.raw(k) > h2.raw(k) || l2.raw(k) > h1.raw(k))
            return false;
    return true;
}

// A point of the cut curve on an edge of one operand, at t along it from
// its lower-numbered end.
struct EdgePoint {
    int edge;
    double t;
    int point;
};

// A piece of the cut curve: where face fa of a crosses face fb of b.
struct Segment {
    int p;
    int q;
    int fa;
    int fb;
};

class Corefiner {
public:
    Corefiner(const OMesh& a, const OMesh& b, MeshCorefinement::Operation op,
              const MeshCorefinement::Progress& progress, const Vec3& shiftB)
        : meshA_(a), meshB_(b), op_(op), progress_(progress), shiftB_(shiftB)
    {
    }

    // After a refusal: whether the pairs of faces lying in one plane all
    // face the same way, all of them one way. Moving b a hair's breadth
    // that way, out through a's faces there, then changes what is kept only
    // by that breadth, and decides the pairs that only touched in those
    // planes (the moved pair is checked again from scratch).
    bool canShiftOut() const { return sameFacing_ && !otherUndecided_; }
    // That move: along the outer normal of b's faces in a's planes, by
    // kShiftOut of the size of the scene.
    Vec3 shiftOut() const { return shiftNormal_ * (kShiftOut * scale_); }

    MeshCorefinement::Status run(std::shared_ptr<OMesh>& out)
    {
        using Status = MeshCorefinement::Status;
        if (!ops_[0].load(meshA_, 0, Vec3()) || !ops_[1].load(meshB_, ops_[0].vertices, shiftB_))
            return Status::Refused;
        Vec3 lo = ops_[0].lo;
        Vec3 hi = ops_[0].hi;
        lo.minimize(ops_[1].lo);
        hi.maximize(ops_[1].hi);
        scale_ = (hi - lo).length();
        cutBase_ = ops_[0].vertices + ops_[1].vertices;

        // Each stage's tables are let go as soon as no later stage reads
        // them, so that the result mesh reuses their memory.
        Status s = findCuts();
        releaseStorage(pointOf_[0]);
        releaseStorage(pointOf_[1]);
        if (s != Status::Done)
            return s;
        if (!tick(0.7))
            return Status::Cancelled;
        for (int x = 0; x < 2; ++x) {
            const bool cut = cutFaces(x);
            releaseStorage(edgePoints_[x]);
            if (!cut)
                return Status::Refused;
        }
        if (!tick(0.75))
            return Status::Cancelled;
        for (int x = 0; x < 2; ++x)
            if (!classify(x))
                return Status::Refused;
        releaseStorage(segments_);
        for (Operand& X : ops_) {
            releaseStorage(X.edge);
            releaseStorage(X.across);
        }
        if (!tick(0.85))
            return Status::Cancelled;
        std::shared_ptr<OMesh> mesh = assemble();
        if (!mesh)
            return Status::Refused;
        out = mesh;
        return tick(1.0) ? Status::Done : Status::Cancelled;
    }

private:
    bool tick(double part) { return !progress_ || progress_(part); }

    const Vec3& position(int g) const
    {
        if (g < ops_[1].base)
            return ops_[0].pts[g];
        if (g < cutBase_)
            return ops_[1].pts[g - ops_[1].base];
        return cutPoints_[static_cast<size_t>(g - cutBase_)];
    }

    // The point where edge k of face f of operand x crosses the plane of
    // face o of the other: made once, then shared.
    int edgePoint(int x, int f, int k, int o, double dFrom, double dTo)
    {
        const Operand& X = ops_[x];
        const int e = X.edge[3 * f + k];
        const auto found = pointOf_[x].find(pairKey(e, o));
        if (found != pointOf_[x].end())
            return found->second;
        int u = X.corner[3 * f + k];
        int v = X.corner[3 * f + (k + 1) % 3];
        if (u > v) {
            std::swap(u, v);
            std::swap(dFrom, dTo);
        }
        const double t = dFrom / (dFrom - dTo);
        const Vec3& pu = X.pts[u];
        const Vec3& pv = X.pts[v];
        const int id = cutBase_ + static_cast<int>(cutPoints_.size());
        cutPoints_.push_back(pu + (pv - pu) * t);
        pointOf_[x].emplace(pairKey(e, o), id);
        edgePoints_[x].push_back({e, t, id});
        return id;
    }

    // Whether edge k of face f of operand x, parallel to a side of face o of
    // the other (so the orientation tests give no answer), crosses o inside:
    // where it meets o's plane, against o's sides in the plane o projects
    // to best. 1 inside, 0 outside, -1 too close to a side to tell. The
    // point is computed as edgePoint computes it, from the edge's
    // lower-numbered end, so both faces at the edge get the same answer.
    int parallelCrossing(int x, int f, int k, int o, double dFrom, double dTo) const
    {
        const Operand& X = ops_[x];
        const Operand& O = ops_[1 - x];
        int u = X.corner[3 * f + k];
        int v = X.corner[3 * f + (k + 1) % 3];
        if (u > v) {
            std::swap(u, v);
            std::swap(dFrom, dTo);
        }
        const Vec3 p = X.pts[u] + (X.pts[v] - X.pts[u]) * (dFrom / (dFrom - dTo));
        const int axis = O.normalAxis(o);
        const int a = (axis + 1) % 3;
        const int b = (axis + 2) % 3;
        int sign = 0;
        for (int i = 0; i < 3; ++i) {
            const Vec3& s = O.point(o, i);
            const Vec3& t = O.point(o, (i + 1) % 3);
            const double ex = t.raw(a) - s.raw(a);
            const double ey = t.raw(b) - s.raw(b);
            const double px = p.raw(a) - s.raw(a);
            const double py = p.raw(b) - s.raw(b);
            const double turn = ex * py - ey * px;
            if (std::fabs(turn) <= kEvidence * std::hypot(ex, ey) * std::hypot(px, py))
                return -1;
            const int side = turn > 0.0 ? 1 : -1;
            if (sign != 0 && side != sign)
                return 0;
            sign = side;
        }
        return 1;
    }

    // Edges of face f of operand x that cross face o of the other (whose
    // sides of f's corners are d) add their crossing points to hits.
    // False when a crossing cannot be decided.
    bool edgeHits(int x, int f, int o, const double* d, int* hits, int& count)
    {
        const Operand& X = ops_[x];
        const Operand& O = ops_[1 - x];
        for (int k = 0; k < 3; ++k) {
            const int j = (k + 1) % 3;
            if ((d[k] > 0.0) == (d[j] > 0.0))
                continue;
            const Vec3& p = X.point(f, k);
            const Vec3& q = X.point(f, j);
            const double s0 = side(p, q, O.point(o, 0), O.point(o, 1));
            const double s1 = side(p, q, O.point(o, 1), O.point(o, 2));
            const double s2 = side(p, q, O.point(o, 2), O.point(o, 0));
            if (s0 == 0.0 || s1 == 0.0 || s2 == 0.0) {
                const int inside = parallelCrossing(x, f, k, o, d[k], d[j]);
                if (inside < 0)
                    return false;
                if (inside == 0)
                    continue;
            } else if ((s0 > 0.0) != (s1 > 0.0) || (s1 > 0.0) != (s2 > 0.0)) {
                continue;
            }
            if (count == 2)
                return false;
            hits[count++] = edgePoint(x, f, k, o, d[k], d[j]);
        }
        return true;
    }

    // Keeps the way an undecided pair faces when it lies in one plane.
    void noteUndecided(int fa, int fb, const double* sa)
    {
        if (sa[0] != 0.0 || sa[1] != 0.0 || sa[2] != 0.0)
            return;  // a corner on the other plane: left to the move, if any
        const Operand& A = ops_[0];
        const Operand& B = ops_[1];
        const Vec3 na = A.normal(fa);
        Vec3 nb = B.normal(fb);
        const double lb = nb.length();
        if (!(na.length() > 0.0) || !(lb > 0.0) || dot(na, nb) <= 0.0) {
            otherUndecided_ = true;
            return;
        }
        nb = nb * (1.0 / lb);
        if (!sameFacing_) {
            sameFacing_ = true;
            shiftNormal_ = nb;
        } else if (dot(nb, shiftNormal_) < 1.0 - 1e-9) {
            otherUndecided_ = true;
        }
    }

    // Where faces fa and fb cross: nothing, one segment, or undecided.
    bool crossFaces(int fa, int fb)
    {
        const Operand& A = ops_[0];
        const Operand& B = ops_[1];
        double sa[3];
        double sb[3];
        for (int k = 0; k < 3; ++k)
            sa[k] = side(B.point(fb, 0), B.point(fb, 1), B.point(fb, 2), A.point(fa, k));
        if ((sa[0] > 0.0 && sa[1] > 0.0 && sa[2] > 0.0) || (sa[0] < 0.0 && sa[1] < 0.0 && sa[2] < 0.0))
            return true;
        for (int k = 0; k < 3; ++k)
            sb[k] = side(A.point(fa, 0), A.point(fa, 1), A.point(fa, 2), B.point(fb, k));
        if ((sb[0] > 0.0 && sb[1] > 0.0 && sb[2] > 0.0) || (sb[0] < 0.0 && sb[1] < 0.0 && sb[2] < 0.0))
            return true;
        for (int k = 0; k < 3; ++k)
            if (sa[k] == 0.0 || sb[k] == 0.0) {
                noteUndecided(fa, fb, sa);
                return false;
            }
        int hits[2];
        int count = 0;
        if (!edgeHits(0, fa, fb, sa, hits, count) || !edgeHits(1, fb, fa, sb, hits, count))
            return false;
        if (count == 1)
            return false;
        if (count == 2)
            segments_.push_back({hits[0], hits[1], fa, fb});
        return true;
    }

    // Tests the faces of a against the faces of b near them (a grid of b's
    // faces over the box both meshes share).
    MeshCorefinement::Status findCuts()
    {
        using Status = MeshCorefinement::Status;
        const Operand& A = ops_[0];
        const Operand& B = ops_[1];
        Vec3 lo = A.lo;
        Vec3 hi = A.hi;
        lo.maximize(B.lo);
        hi.minimize(B.hi);
        for (int k = 0; k < 3; ++k)
            if (lo.raw(k) > hi.raw(k))
                return Status::Done;  // apart: nothing crosses

        std::vector<int> near;
        Vec3 l;
        Vec3 h;
        for (int f = 0; f < B.faces; ++f) {
            B.box(f, l, h);
            if (overlaps(l, h, lo, hi))
                near.push_back(f);
        }
        if (near.empty())
            return Status::Done;
        Vec3 ext = hi - lo;
        const double longest = std::max({ext.raw(0), ext.raw(1), ext.raw(2), 1e-9});
        for (int k = 0; k < 3; ++k)
            ext.raw(k) = std::max(ext.raw(k), 1e-3 * longest);
        const double cell =
            std::cbrt(ext.raw(0) * ext.raw(1) * ext.raw(2) / static_cast<double>(near.size()));
        int dims[3];
        for (int k = 0; k < 3; ++k)
            dims[k] = std::clamp(static_cast<int>(std::ceil(ext.raw(k) / cell)), 1, 1024);
        auto cellOf = [&](const Vec3& p, int k) {
            const double c = (p.raw(k) - lo.raw(k)) / ext.raw(k) * dims[k];
            return std::clamp(static_cast<int>(c), 0, dims[k] - 1);
        };
        auto forCells = [&](const Vec3& bl, const Vec3& bh, auto&& fn) {
            const int x0 = cellOf(bl, 0), x1 = cellOf(bh, 0);
            const int y0 = cellOf(bl, 1), y1 = cellOf(bh, 1);
            const int z0 = cellOf(bl, 2), z1 = cellOf(bh, 2);
            for (int z = z0; z <= z1; ++z)
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        fn((static_cast<size_t>(z) * dims[1] + y) * dims[0] + x);
        };
        const size_t cells = static_cast<size_t>(dims[0]) * dims[1] * dims[2];
        std::vector<uint32_t> start(cells + 1, 0);
        for (int f : near) {
            B.box(f, l, h);
            forCells(l, h, [&](size_t c) { ++start[c + 1]; });
        }
        for (size_t c = 0; c < cells; ++c)
            start[c + 1] += start[c];
        std::vector<int> entries(start[cells]);
        {
            std::vector<uint32_t> fill(start.begin(), start.end() - 1);
            for (int f : near) {
                B.box(f, l, h);
                forCells(l, h, [&](size_t c) { entries[fill[c]++] = f; });
            }
        }
        std::vector<int> seen(static_cast<size_t>(B.faces), -1);
        Vec3 bl;
        Vec3 bh;
        bool undecided = false;
        // After the first undecided pair the scan goes on only to learn
        // whether a move decides them all.
        for (int fa = 0; fa < A.faces && !(undecided && otherUndecided_); ++fa) {
            if ((fa & 4095) == 4095 && !tick(0.7 * fa / A.faces))
                return Status::Cancelled;
            A.box(fa, l, h);
            if (!overlaps(l, h, lo, hi))
                continue;
            forCells(l, h, [&](size_t c) {
                for (uint32_t i = start[c]; i < start[c + 1] && !(undecided && otherUndecided_);
                     ++i) {
                    const int fb = entries[i];
                    if (seen[fb] == fa)
                        continue;
                    seen[fb] = fa;
                    B.box(fb, bl, bh);
                    if (overlaps(l, h, bl, bh) && !crossFaces(fa, fb))
                        undecided = true;
                }
            });
        }
        return undecided ? Status::Refused : Status::Done;
    }

    // Replaces every cut face of operand x by the triangles of its pieces,
    // kept in pieces_[x] (corners as point indices).
    bool cutFaces(int x)
    {
        const Operand& X = ops_[x];
        std::vector<EdgePoint>& eps = edgePoints_[x];
        std::sort(eps.begin(), eps.end(), [](const EdgePoint& p, const EdgePoint& q) {
            return p.edge != q.edge ? p.edge < q.edge : p.t < q.t;
        });
        std::vector<std::pair<int, int>> bySeg;  // face, segment
        bySeg.reserve(segments_.size());
        for (size_t s = 0; s < segments_.size(); ++s)
            bySeg.emplace_back(x == 0 ? segments_[s].fa : segments_[s].fb, static_cast<int>(s));
        std::sort(bySeg.begin(), bySeg.end());
        isCut_[x].assign(static_cast<size_t>(X.faces), 0);

        std::vector<int> ids;  // point indices of the face's points
        std::vector<double> xy;
        std::vector<std::pair<int, int>> cuts;
        std::vector<std::array<int, 3>> tris;
        auto local = [&ids](int id) {
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == id)
                    return static_cast<int>(i);
            ids.push_back(id);
            return static_cast<int>(ids.size() - 1);
        };
        for (size_t i = 0; i < bySeg.size();) {
            const int f = bySeg[i].first;
            isCut_[x][static_cast<size_t>(f)] = 1;
            ids.clear();
            for (int k = 0; k < 3; ++k) {
                const int u = X.corner[3 * f + k];
                const int v = X.corner[3 * f + (k + 1) % 3];
                ids.push_back(X.base + u);
                const int e = X.edge[3 * f + k];
                auto first = std::lower_bound(
                    eps.begin(), eps.end(), e,
                    [](const EdgePoint& p, int edge) { return p.edge < edge; });
                auto last = first;
                while (last != eps.end() && last->edge == e)
                    ++last;
                if (u < v) {
                    for (auto it = first; it != last; ++it)
                        ids.push_back(it->point);
                } else {
                    for (auto it = last; it != first;)
                        ids.push_back((--it)->point);
                }
            }
            const int boundary = static_cast<int>(ids.size());
            cuts.clear();
            for (; i < bySeg.size() && bySeg[i].first == f; ++i) {
                const Segment& s = segments_[static_cast<size_t>(bySeg[i].second)];
                cuts.emplace_back(local(s.p), local(s.q));
            }
            // Projected along the normal's largest axis, in the order that
            // keeps the face's turn.
            const int axis = X.normalAxis(f);
            const int ua = (axis + 1) % 3;
            const int va = (axis + 2) % 3;
            const bool flip = X.normal(f).raw(axis) < 0.0;
            xy.clear();
            for (int id : ids) {
                const Vec3& p = position(id);
                xy.push_back(flip ? p.raw(va) : p.raw(ua));
                xy.push_back(flip ? p.raw(ua) : p.raw(va));
            }
            if (!CutTriangulator::triangulate(xy, boundary, cuts, tris))
                return false;
            for (const auto& t : tris)
                for (int k = 0; k < 3; ++k)
                    pieces_[x].push_back(ids[static_cast<size_t>(t[k])]);
        }
        return true;
    }

    int find(std::vector<int>& parent, int i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }

    // Corner k of triangle t of operand x: faces first, then pieces.
    int cornerOf(int x, int t, int k) const
    {
        const Operand& X = ops_[x];
        if (t < X.faces)
            return X.base + X.corner[3 * t + k];
        return pieces_[x][3 * static_cast<size_t>(t - X.faces) + k];
    }

    // Whether point p lies inside the other operand of x, by its winding
    // number; false in result when too close to call.
    bool windingInside(int x, const Vec3& p, bool& inside) const
    {
        const Operand& O = ops_[1 - x];
        double sum = 0.0;
        for (int f = 0; f < O.faces; ++f) {
            const Vec3 a = O.point(f, 0) - p;
            const Vec3 b = O.point(f, 1) - p;
            const Vec3 c = O.point(f, 2) - p;
            const double la = a.length(), lb = b.length(), lc = c.length();
            const double num = dot(a, cross(b, c));
            const double den = la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb;
            sum += 2.0 * std::atan2(num, den);
        }
        const double w = sum / (4.0 * M_PI);
        if (std::fabs(w - std::round(w)) > 0.25 || w < -0.5 || w > 1.5)
            return false;
        inside = w > 0.5;
        return true;
    }

    // Splits the triangles of operand x into regions joined across edges
    // that are not on the cut curve, and decides for each whether it lies
    // inside the other operand: by the side of the other's face along a
    // cut edge of the region, else by its winding number.
    bool classify(int x)
    {
        const Operand& X = ops_[x];
        const Operand& O = ops_[1 - x];
        const int pieceCount = static_cast<int>(pieces_[x].size() / 3);
        const int total = X.faces + pieceCount;
        std::vector<int> parent;
        parent.resize(static_cast<size_t>(total));
        for (int i = 0; i < total; ++i)
            parent[i] = i;
        auto unite = [&](int i, int j) {
            i = find(parent, i);
            j = find(parent, j);
            if (i != j)
                parent[std::max(i, j)] = std::min(i, j);
        };
        const std::vector<char>& cut = isCut_[x];

        // Edges around the pieces, each seen from both sides.
        std::unordered_map<uint64_t, std::pair<int, int>> sides;
        auto see = [&sides](uint64_t key, int t) {
            auto r = sides.emplace(key, std::make_pair(t, -1));
            if (r.second)
                return true;
            if (r.first->second.second >= 0)
                return false;
            r.first->second.second = t;
            return true;
        };
        for (int f = 0; f < X.faces; ++f) {
            if (cut[f])
                continue;
            for (int k = 0; k < 3; ++k) {
                const int g = X.across[3 * f + k];
                if (!cut[g]) {
                    unite(f, g);
                } else if (!see(edgeKey(cornerOf(x, f, k), cornerOf(x, f, (k + 1) % 3)), f)) {
                    return false;
                }
            }
        }
        for (int i = 0; i < pieceCount; ++i)
            for (int k = 0; k < 3; ++k)
                if (!see(edgeKey(cornerOf(x, X.faces + i, k),
                                 cornerOf(x, X.faces + i, (k + 1) % 3)),
                         X.faces + i))
                    return false;
        std::unordered_map<uint64_t, int> onCut;  // cut edge: face of the other operand
        onCut.reserve(segments_.size());
        for (const Segment& s : segments_)
            onCut.emplace(edgeKey(s.p, s.q), x == 0 ? s.fb : s.fa);
        for (const auto& e : sides) {
            if (e.second.second < 0)
                return false;
            if (!onCut.count(e.first))
                unite(e.second.first, e.second.second);
        }

        // Evidence along the cut: the far corner of a piece against the
        // plane of the other operand's face it was cut by.
        struct Evidence {
            double inside = 0.0;
            double outside = 0.0;
        };
        std::unordered_map<int, Evidence> evidence;
        for (int i = 0; i < pieceCount; ++i) {
            const int t = X.faces + i;
            for (int k = 0; k < 3; ++k) {
                const auto c = onCut.find(
                    edgeKey(cornerOf(x, t, k), cornerOf(x, t, (k + 1) % 3)));
                if (c == onCut.end())
                    continue;
                const int o = c->second;
                const Vec3 n = O.normal(o);
                const double d = dot(n, position(cornerOf(x, t, (k + 2) % 3)) - O.point(o, 0))
                                 / n.length();
                Evidence& ev = evidence[find(parent, t)];
                if (d < 0.0)
                    ev.inside = std::max(ev.inside, -d);
                else
                    ev.outside = std::max(ev.outside, d);
            }
        }
        std::vector<char>& inside = inside_[x];
        inside.assign(static_cast<size_t>(total), 0);
        std::vector<int> unknown;
        for (const auto& e : evidence) {
            const Evidence& ev = e.second;
            if (std::min(ev.inside, ev.outside) > kEvidence * scale_)
                return false;
            inside[e.first] = ev.inside > ev.outside;
        }
        for (int t = 0; t < total; ++t) {
            if (t < X.faces && cut[t])
                continue;
            const int r = find(parent, t);
            if (r == t && !evidence.count(r))
                unknown.push_back(r);
        }
        if (static_cast<double>(unknown.size()) * O.faces > kWindingBudget)
            return false;
        for (int r : unknown) {
            bool in = false;
            if (!windingInside(x, position(cornerOf(x, r, 0)), in))
                return false;
            inside[r] = in;
        }
        for (int t = 0; t < total; ++t)
            if (!(t < X.faces && cut[t]))
                inside[t] = inside[find(parent, t)];
        return true;
    }

    // The kept triangles of both operands as one mesh; null when they do
    // not make a closed manifold surface.
    std::shared_ptr<OMesh> assemble()
    {
        const bool unite = op_ == MeshCorefinement::Operation::Union;
        const bool subtract = op_ == MeshCorefinement::Operation::Difference;
        // a keeps what is outside b for a union or a difference; b keeps
        // what is outside a only for a union.
        auto keeps = [&](int x, int t) {
            const bool keepInside = x == 0 ? !(unite || subtract) : !unite;
            return !(t < ops_[x].faces && isCut_[x][t]) && (inside_[x][t] != 0) == keepInside;
        };
        size_t count = 0;
        for (int x = 0; x < 2; ++x) {
            const int total = ops_[x].faces + static_cast<int>(pieces_[x].size() / 3);
            for (int t = 0; t < total; ++t)
                count += keeps(x, t);
        }
        if (count == 0)
            return std::make_shared<OMesh>();  // nothing left
        std::vector<int> kept;
        kept.reserve(3 * count);
        for (int x = 0; x < 2; ++x) {
            const int total = ops_[x].faces + static_cast<int>(pieces_[x].size() / 3);
            const bool flip = x == 1 && subtract;
            for (int t = 0; t < total; ++t)
                if (keeps(x, t))
                    for (int k = 0; k < 3; ++k)
                        kept.push_back(cornerOf(x, t, flip ? (3 - k) % 3 : k));
        }
        for (int x = 0; x < 2; ++x) {
            releaseStorage(isCut_[x]);
            releaseStorage(inside_[x]);
            releaseStorage(pieces_[x]);
            releaseStorage(ops_[x].corner);
        }
        // The points in order of first use, numbered from 0.
        std::vector<Vec3> points;
        {
            std::vector<int> vertexOf(static_cast<size_t>(cutBase_) + cutPoints_.size(), -1);
            size_t used = 0;
            for (int g : kept)
                if (vertexOf[static_cast<size_t>(g)] < 0)
                    vertexOf[static_cast<size_t>(g)] = static_cast<int>(used++);
            points.resize(used);
            for (int& g : kept) {
                const int v = vertexOf[static_cast<size_t>(g)];
                points[static_cast<size_t>(v)] = position(g);
                g = v;
            }
        }
        releaseStorage(cutPoints_);
        for (Operand& X : ops_)
            releaseStorage(X.moved);
        return ClosedMesh::build(points, kept);
    }

    const OMesh& meshA_;
    const OMesh& meshB_;
    MeshCorefinement::Operation op_;
    const MeshCorefinement::Progress& progress_;
    Vec3 shiftB_;
    bool sameFacing_ = false;
    bool otherUndecided_ = false;
    Vec3 shiftNormal_;
    Operand ops_[2];
    double scale_ = 1.0;
    int cutBase_ = 0;
    std::vector<Vec3> cutPoints_;
    std::unordered_map<uint64_t, int> pointOf_[2];  // (edge, face of the other): point
    std::vector<EdgePoint> edgePoints_[2];
    std::vector<Segment> segments_;
    std::vector<char> isCut_[2];
    std::vector<int> pieces_[2];
    std::vector<char> inside_[2];
};

}  // namespace

MeshCorefinement::Status MeshCorefinement::combine(const OMesh& a, const OMesh& b,
                                                   Operation operation,
                                                   std::shared_ptr<OMesh>& out,
                                                   const Progress& progress)
{
    Status status;
    Vec3 shift;
    {
        Corefiner first(a, b, operation, progress, Vec3());
        status = first.run(out);
        if (status != Status::Refused || !first.canShiftOut())
            return status;
        shift = first.shiftOut();
    }
    // Faces lying in common planes, facing the same way (both operands
    // standing on the bed): b moved out through them, a hair's breadth.
    Corefiner moved(a, b, operation, progress, shift);
    return moved.run(out);
}

}  // namespace ZEL
