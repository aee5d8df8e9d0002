// The free-split points of the split operation: which boundary point the
// mouse offers, and how two points of different faces find a common face.

#include "plugins/cagebox/core/CageGeometry.h"
#include "plugins/cagebox/core/OperationSplit.h"
#include "plugins/cagebox/core/QMesh.h"

#include <cmath>
#include <vector>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

namespace {

// Snap points along a side by index, as fractions from its start: index
// 0 for halves, 1 and 2 for thirds, 3 to 5 for quarters.
constexpr double snapFractions[6] = {0.5, 1.0 / 3.0, 2.0 / 3.0, 0.25, 0.5, 0.75};

// Picks the slice of snapFractions that updateCandidate tries on each face side. 3 gives indices 1
// to 2, 4 gives 3 to 5, and any other count, 2 included, falls back to the single half point at
// index 0, so 5 divisions would snap only to the middle.
void snapRange(int divisions, int& first, int& last)
{
    switch (divisions) {
    case 3:
        first = 1;
        last = 2;
        break;
    case 4:
        first = 3;
        last = 5;
        break;
    default:
        first = last = 0;
        break;
    }
}

}  // namespace

// Counts half-edges around face f from the face's own half-edge, so position 0 is that half-edge;
// joinPoints compares these positions to order two points of one face.
int OperationSplit::positionInFace(int f, int h) const
{
    int k = 0;
    for (auto fh : cage->fh_range(FH(f))) {
        if (fh.idx() == h)
            return k;
        ++k;
    }
    return -1;
}

// The point records its face, the half-edge it lies on or starts at, and that half-edge's loop
// position, which is -1 when h is not in f's loop.
CageSplitPoint OperationSplit::facePoint(int f, int h, const Vec3& p, bool onVertex) const
{
    CageSplitPoint s;
    s.x = p[0];
    s.y = p[1];
    s.z = p[2];
    s.element = f;
    s.halfedge = h;
    s.facePosition = positionInFace(f, h);
    s.onVertex = onVertex;
    return s;
}

void OperationSplit::updateCandidate(int x, int y, double reach)
{
    // Starts as no offer. Each branch lowers best from reach only on a closer point, so nothing
    // within reach leaves -2.
    candidateState = -2;
    Vec3 o;
    Vec3 d;
    viewRay(x, y, o, d);
    int face = -1;
    Vec3 s;
    double best = reach;
    // Without a face hit every edge is tried: the edge point nearest the view ray is taken, and
    // kept when its distance to the ray beats the best so far.
    if (!pickFace(o, d, face, s)) {
        for (auto e : cage->edges()) {
            HH h = cage->halfedge_handle(e, 0);
            bool flipped = false;
            if (!cage->face_handle(h).is_valid()) {
                // A side on a hole: its point belongs to the face inside.
                h = cage->opposite_halfedge_handle(h);
                flipped = true;
                if (!cage->face_handle(h).is_valid())
                    continue;
            }
            const Vec3 a = cage->point(cage->from_vertex_handle(cage->halfedge_handle(e, 0)));
            const Vec3 b = cage->point(cage->to_vertex_handle(cage->halfedge_handle(e, 0)));
            const Vec3 ed = b - a;
            const Vec3 ex = cross(ed, d);
            const double denominator = ex.sqrLength();
            // Parameter of the closest point on the edge's line to the ray's line, t = ((o - a) x
            // d) . (ed x d) / |ed x d|^2. An edge parallel to the ray has a zero denominator and
            // takes its middle; clamping keeps the point on the segment.
            double t = denominator > 0.0 ? -dot(ex, cross(a - o, d)) / denominator : 0.5;
            t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
            if (adsorb && t > 0.0 && t < 1.0) {
                const double k = adsorbDivisions;
                // Snapping here rounds to the nearest multiple of 1/divisions rather than using
                // snapFractions. With 3 divisions t = 0.4 gives floor(1.7) / 3 = 1/3; t = 0.1 with
                // 2 divisions rounds to 0 and is then offered as a corner.
                t = std::floor(t * k + 0.5) / k;
            }
            const Vec3 p = a * (1.0 - t) + b * t;
            const double dist = pointLineDistance(o, d, p);
            if (!(dist < best))
                continue;
            best = dist;
            const int f = cage->face_handle(h).idx();
            // On the face's own half-edge the side runs from its start (t = 0)
            // to its end (t = 1); seen from the face inside a hole's side,
            // the other way round.
            const double along = flipped ? 1.0 - t : t;
            // a and b always come from half-edge 0 of the edge. A point at along 0 is the
            // from-vertex of h; at along 1 it is the from-vertex of the next half-edge in the
            // face's loop, where the side ends.
            if (along == 0.0)
                candidate = facePoint(f, h.idx(), p, true);
            else if (along == 1.0)
                candidate = facePoint(f, cage->next_halfedge_handle(h).idx(), p, true);
            else
                candidate = facePoint(f, h.idx(), p, false);
            // This branch never reports a snap index: snapped and plain points both give -1.
            candidateState = -1;
        }
        return;
    }

    // With a face hit, the offer is the boundary point of that face nearest the hit point s:
    // corners, then either snap points or the foot of the perpendicular on each side. The nearest
    // across all sides wins because best carries over.
    int first = 0;
    int last = 0;
    snapRange(adsorbDivisions, first, last);
    std::vector<HH> loop;
    for (auto h : cage->fh_range(FH(face)))
        loop.push_back(h);
    const int n = static_cast<int>(loop.size());
    for (int k = 0; k < n; ++k) {
        const HH h = loop[k];
        const Vec3 a = cage->point(cage->from_vertex_handle(h));
        const Vec3 b = cage->point(cage->to_vertex_handle(h));
        const double length = (b - a).length();
        if (!(length > 0.0))
            continue;
        const Vec3 u = (b - a) / length;
        const double t = dot(s - a, u);
        // Sides onto which s projects at or before their start are skipped whole, corners and snap
        // points included; each corner is also an end of a neighbouring side, which may still
        // offer it.
        if (!(t > 0.0))
            continue;
        if ((s - a).length() < best) {
            best = (s - a).length();
            candidate = facePoint(face, h.idx(), a, true);
            candidateState = -1;
        }
        if ((s - b).length() < best) {
            best = (s - b).length();
            // Corner b is stored on the next half-edge of the loop, whose from-vertex it is, so
            // onVertex points always name the start of their half-edge.
            candidate = facePoint(face, loop[(k + 1) % n].idx(), b, true);
            candidateState = -1;
        }
        if (adsorb) {
            // With snapping on, only corners and snap points are offered, never a free side point;
            // candidateState keeps the index into snapFractions.
            for (int i = first; i <= last; ++i) {
                const Vec3 q = a + (b - a) * snapFractions[i];
                if ((s - q).length() < best) {
                    best = (s - q).length();
                    candidate = facePoint(face, h.idx(), q, false);
                    candidateState = i;
                }
            }
        } else {
            // Squared distance from s to the side's line by Pythagoras. With a = (0,0,0), b =
            // (2,0,0), s = (0.5,0.3,0): t = 0.5, square = 0.34 - 0.25 = 0.09, dist 0.3, foot
            // (0.5,0,0). A foot past b (t / length >= 1) is refused.
            const double square = (s - a).sqrLength() - t * t;
            const double dist = square > 0.0 ? std::sqrt(square) : 0.0;
            if (dist < best && t / length < 1.0) {
                best = dist;
                candidate = facePoint(face, h.idx(), a + u * t, false);
                candidateState = -1;
            }
        }
    }
}

// Points already on one face are only compared. Otherwise a face both touch is sought and element
// and halfedge are rewritten onto it; when none is found the points stay as they were and their
// old positions are compared.
bool OperationSplit::joinPoints(CageSplitPoint& p0, CageSplitPoint& p1) const
{
    if (p0.element != p1.element) {
        const int nh = static_cast<int>(cage->n_halfedges());
        // An out-of-range half-edge index cannot be walked, so the points are compared as given.
        if (p0.halfedge < 0 || p0.halfedge >= nh || p1.halfedge < 0 || p1.halfedge >= nh)
            return p0.facePosition >= p1.facePosition;
        // leaving finds v's outgoing half-edge in face f, whose from-vertex is v as the onVertex
        // convention needs; -1 when v is not on f.
        auto leaving = [this](VH v, FH f) {
            for (auto h : cage->voh_range(v))
                if (cage->face_handle(h) == f)
                    return h.idx();
            return -1;
        };
        auto across = [this](const CageSplitPoint& p) {
            return cage->face_handle(cage->opposite_halfedge_handle(HH(p.halfedge)));
        };
        // moveAcross puts a side point on the twin half-edge and its face; x, y and z stay, the
        // point being on the shared edge.
        auto moveAcross = [this](CageSplitPoint& p) {
            p.halfedge = cage->opposite_halfedge_handle(HH(p.halfedge)).idx();
            p.element = cage->face_handle(HH(p.halfedge)).idx();
        };
        if (p0.onVertex && p1.onVertex) {
            const VH v0 = cage->from_vertex_handle(HH(p0.halfedge));
            const VH v1 = cage->from_vertex_handle(HH(p1.halfedge));
            // Every pair of faces around the two corners is tried with no break, so when two faces
            // hold both vertices the last one the circulators reach is used.
            for (auto f0 : cage->vf_range(v0)) {
                for (auto f1 : cage->vf_range(v1)) {
                    if (f0 != f1)
                        continue;
                    p0.element = p1.element = f0.idx();
                    p0.halfedge = leaving(v0, f0);
                    p1.halfedge = leaving(v1, f0);
                }
            }
        } else if (p0.onVertex != p1.onVertex) {
            CageSplitPoint& corner = p0.onVertex ? p0 : p1;
            CageSplitPoint& side = p0.onVertex ? p1 : p0;
            const VH v = cage->from_vertex_handle(HH(corner.halfedge));
            // The corner's faces are tried in circulator order; the first that is the side's face
            // or the face across its edge wins, and the side moves only in the second case.
            for (auto f : cage->vf_range(v)) {
                if (f.idx() == side.element) {
                } else if (f == across(side)) {
                    moveAcross(side);
                } else {
                    continue;
                }
                corner.element = f.idx();
                corner.halfedge = leaving(v, f);
                break;
            }
        } else if (across(p0).idx() == p1.element) {
            moveAcross(p0);
        } else if (across(p1).idx() == p0.element) {
            moveAcross(p1);
        } else if (across(p0).is_valid() && across(p0) == across(p1)) {
            moveAcross(p0);
            moveAcross(p1);
        }
        // Positions are recomputed only when a shared, real face was found.
        if (p0.element == p1.element && p0.element >= 0) {
            p0.facePosition = positionInFace(p0.element, p0.halfedge);
            p1.facePosition = positionInFace(p1.element, p1.halfedge);
        }
    }
    return p0.facePosition >= p1.facePosition;
}

}  // namespace CageModeling
}  // namespace ZEL
