/*
 * Changes a cage's topology for splits: the inset of a face, a cut parallel to an edge, a cut
 * between two boundary points of a face, and the cut-off of a corner. It also moves the vertices
 * of an earlier face or edge split. Each split reads the affected face as a CageLoop of corners
 * with edge flags and adds the new vertices. It builds the replacement loops, then deletes the old
 * faces along with any face across a cut edge. Finally it compacts the cage and adds the loops
 * with addCageLoop. Neighbour pairs a face across a cut edge with a loop that already holds the
 * new vertex.
 */
#include "plugins/cagebox/core/SplitCage.h"

#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/QMesh.h"

#include <cstdio>
#include <vector>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

namespace {

bool faceInCage(const QMesh& cage, int f)
{
    return f >= 0 && f < static_cast<int>(cage.n_faces());
}

bool edgeInCage(const QMesh& cage, int e)
{
    return e >= 0 && e < static_cast<int>(cage.n_edges());
}

// True when no corner of f is movable and no edge at any corner is smooth.
bool isPinnedAround(const QMesh& cage, int f)
{
    // A corner flag or outgoing edge flag equal to 1 ends the search. Any other value counts as
    // not smooth.
    for (auto v : cage.fv_range(FH(f))) {
        if (cage.vertexSmooth(v.idx()) == 1)
            return false;
        for (auto h : cage.voh_range(v))
            if (cage.edgeSmooth(h.idx()) == 1)
                return false;
    }
    return true;
}

VH addVertexLike(QMesh& cage, const Vec3& p, int vertexSmooth)
{
    const VH v = cage.add_vertex(p);
    cage.setVertexSmooth(v.idx(), vertexSmooth);
    return v;
}

// Deletes each valid face once, keeping isolated vertices.
void deleteFaces(QMesh& cage, const std::vector<FH>& faces)
{
    // The inner loop skips a handle already met earlier in the list, and an already-deleted face
    // is skipped too, so each face is deleted at most once.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i; ++j)
            seen = seen || faces[j] == faces[i];
        if (faces[i].is_valid() && !seen && !cage.status(faces[i]).deleted())
            cage.delete_face(faces[i], false);
    }
}

// Removes the deleted elements, as the full collection would number them.
void compact(QMesh& cage)
{
    cage.collectNotedGarbage();
}

// The face across the edge of h, as a loop with `inserted` between the
// edge's ends; no loop (size 0) when h's edge has no face on that side.
// When the faces across two cut edges are one face, the second insertion
// goes into the loop of the first.
struct Neighbour {
    FH face;
    CageLoop loop;
};

void takeNeighbour(const QMesh& cage, HH h, VH inserted, std::vector<Neighbour>& out)
{
    const FH across = cage.face_handle(cage.opposite_halfedge_handle(h));
    if (!across.is_valid())
        return;
    const VH a = cage.from_vertex_handle(h);
    const VH b = cage.to_vertex_handle(h);
    // When both cut edges border the same face, the second vertex goes into the loop that already
    // holds the first. Reading that face from the mesh again would lose the first insertion.
    for (Neighbour& n : out) {
        if (n.face == across) {
            n.loop = insertIntoLoop(n.loop, a, b, inserted);
            return;
        }
    }
    out.push_back({across, insertIntoLoop(faceLoop(cage, across.idx()), a, b, inserted)});
}

}  // namespace

SplitCage::~SplitCage() = default;

int SplitCage::splitFace(QMesh* cage, int f, float ratio)
{
    if (!cage || !faceInCage(*cage, f))
        return -1;
    const bool pinned = isPinnedAround(*cage, f);
    const Vec3 c = cage->faceCentroid(f);
    const CageLoop outer = faceLoop(*cage, f);
    const int n = outer.size();
    const double r = ratio;
    std::vector<VH> inner;
    for (int k = 0; k < n; ++k) {
        const VH corner = outer.corners[k];
        // Example: centroid (0,0,0), corner (2,0,0) and ratio 0.25 give the inner corner
        // (0.5,0,0), which keeps the corner's vertex flag.
        inner.push_back(addVertexLike(*cage, c + (cage->point(corner) - c) * r,
                                      cage->vertexSmooth(corner.idx())));
    }
    cage->delete_face(FH(f), false);
    compact(*cage);

    const int radial = pinned ? 0 : 1;
    // Quad j runs outer j-1, outer j, inner j, inner j-1, with j taken modulo n so the last quad
    // closes the ring (n = 4, j = 4 uses corners 3 and 0). Its outer and inner sides take the flag
    // of outer edge j-1, and its two radial sides take radial.
    for (int j = 1; j <= n; ++j) {
        CageLoop quad;
        quad.add(outer.corners[j - 1], outer.edgeFlags[j - 1]);
        quad.add(outer.corners[j % n], radial);
        quad.add(inner[j % n], outer.edgeFlags[j - 1]);
        quad.add(inner[j - 1], radial);
        addCageLoop(*cage, quad, 1);
    }
    CageLoop middle;
    for (int k = 0; k < n; ++k)
        middle.add(inner[k], outer.edgeFlags[k]);
    const FH result = addCageLoop(*cage, middle, 1);
    cage->updateChangedNormals();
    return result.is_valid() ? result.idx() : -1;
}

void SplitCage::resizeFaceSplit(QMesh* cage, int g, float r0, float r1)
{
    if (!cage || r0 == 0.0f || !faceInCage(*cage, g))
        return;
    const Vec3 c = cage->faceCentroid(g);
    const double from = r0;
    const double to = r1;
    std::vector<VH> corners;
    for (auto v : cage->fv_range(FH(g)))
        corners.push_back(v);
    for (VH v : corners) {
        // Undoes the r0 scaling about the centroid, then applies r1. With centroid (0,0,0) and r0
        // 0.25, a corner at (0.5,0,0) comes from (2,0,0) and moves to (1,0,0) for r1 0.5. An r0 of
        // 0 is refused above because it is the divisor.
        const Vec3 source = (cage->point(v) - c * (1.0 - from)) / from;
        cage->set_point(v, c + (source - c) * to);
    }
    cage->updateNormalsAsOpenMesh();
}

void SplitCage::cutAlongHalfedge(QMesh& cage, int hIndex, float ratio)
{
    const HH h(hIndex);
    const FH face = cage.face_handle(h);
    if (!face.is_valid())
        return;
    // before runs from p to a and after runs from b to q. So x lies on side a-p and y on side b-q,
    // each at ratio from h's ends; ratio 0.5 gives the midpoints.
    const HH before = cage.prev_halfedge_handle(h);
    const HH after = cage.next_halfedge_handle(h);
    const VH a = cage.from_vertex_handle(h);
    const VH b = cage.to_vertex_handle(h);
    const VH p = cage.from_vertex_handle(before);
    const VH q = cage.to_vertex_handle(after);
    const double r = ratio;
    const VH x = addVertexLike(cage, cage.point(a) + (cage.point(p) - cage.point(a)) * r,
                               cage.vertexSmooth(a.idx()));
    const VH y = addVertexLike(cage, cage.point(b) + (cage.point(q) - cage.point(b)) * r,
                               cage.vertexSmooth(b.idx()));
    // Flags are read before any face is removed. Each loop entry's flag belongs to the edge
    // leaving that corner, so the strip x, a, b, y keeps p-a's flag on x-a, b-q's flag on b-y, and
    // h's flag on both long sides.
    const int flagH = cage.edgeSmooth(h.idx());
    const int flagPA = cage.edgeSmooth(before.idx());
    const int flagBQ = cage.edgeSmooth(after.idx());

    // The remainder: the face with a and b replaced by x and y.
    CageLoop remainder = faceLoop(cage, face.idx());
    for (VH& corner : remainder.corners) {
        if (corner == a)
            corner = x;
        else if (corner == b)
            corner = y;
    }
    CageLoop strip;
    strip.add(x, flagPA);
    strip.add(a, flagH);
    strip.add(b, flagBQ);
    strip.add(y, flagH);
    std::vector<Neighbour> neighbours;
    takeNeighbour(cage, before, x, neighbours);
    takeNeighbour(cage, after, y, neighbours);

    std::vector<FH> gone {face};
    for (const Neighbour& n : neighbours)
        gone.push_back(n.face);
    deleteFaces(cage, gone);
    // The face flags are read by the old indices, which stay in place until compact runs at the
    // end.
    addCageLoop(cage, remainder, cage.faceSmooth(face.idx()));
    addCageLoop(cage, strip, cage.faceSmooth(face.idx()));
    for (const Neighbour& n : neighbours)
        addCageLoop(cage, n.loop, cage.faceSmooth(n.face.idx()));
    compact(cage);
}

int SplitCage::splitEdge(QMesh* cage, int e, float ratio)
{
    if (!cage || !edgeInCage(*cage, e))
        return -1;
    const VH a = cage->to_vertex_handle(HH(2 * e + 1));
    const VH b = cage->to_vertex_handle(HH(2 * e));
    cutAlongHalfedge(*cage, 2 * e, ratio);
    // On a closed cage the edge keeps its index through the first cut; an
    // open edge may have been rebuilt, so the other side is looked up.
    const HH back = cage->find_halfedge(b, a);
    if (back.is_valid())
        cutAlongHalfedge(*cage, back.idx(), ratio);
    cage->updateChangedNormals();
    const HH joined = cage->find_halfedge(a, b);
    return joined.is_valid() ? cage->edge_handle(joined).idx() : -1;
}

void SplitCage::resizeEdgeSplit(QMesh* cage, int e, float r0, float r1)
{
    if (!cage || r0 == 0.0f || !edgeInCage(*cage, e))
        return;
    const double from = r0;
    const double to = r1;
    // Inverts the cut placement along one side. With end (0,0,0), r0 0.5 and the cut at (1,0,0),
    // the far end is (2,0,0), and r1 0.25 moves the cut to (0.5,0,0).
    auto move = [&](VH cut, VH end) {
        const Vec3 far = (cage->point(cut) - cage->point(end) * (1.0 - from)) / from;
        cage->set_point(cut, cage->point(end) + (far - cage->point(end)) * to);
    };
    for (int hIndex : {2 * e, 2 * e + 1}) {
        const HH h(hIndex);
        if (!cage->face_handle(h).is_valid())
            continue;
        move(cage->from_vertex_handle(cage->prev_halfedge_handle(h)), cage->from_vertex_handle(h));
        move(cage->to_vertex_handle(cage->next_halfedge_handle(h)), cage->to_vertex_handle(h));
    }
    cage->updateNormalsAsOpenMesh();
}

int SplitCage::freeSplit(QMesh* cage, const QList<CageSplitPoint>& points)
{
    // Only the first point's element names the face; the second point's element is not read.
    if (!cage || points.size() != 2 || !faceInCage(*cage, points[0].element))
        return -1;
    const CageSplitPoint& p0 = points[0];
    const CageSplitPoint& p1 = points[1];
    const int f = p0.element;
    const CageLoop loop = faceLoop(*cage, f);
    const int n = loop.size();
    // facePosition indexes the loop. A point on a vertex is corner l, and a point on an edge lies
    // on the side from corner l to corner l+1, as the loops below are built.
    const int l = p0.facePosition;
    const int m = p1.facePosition;
    if (l < 0 || m >= n || l > m)
        return -1;
    // Nothing is cut, and f is returned, when both points share a position or p1 is the corner
    // right after p0's position. The same holds when p0 is a corner and p1 sits at the last
    // position, which closes back onto p0.
    if (l == m || (m == l + 1 && p1.onVertex) || (p0.onVertex && m - l + 1 == n))
        return f;

    std::vector<HH> sides;
    for (auto h : cage->fh_range(FH(f)))
        sides.push_back(h);
    // A point on an edge becomes a new vertex with flag 1, and a point on a vertex reuses that
    // corner.
    const VH v0 = p0.onVertex ? loop.corners[l] : addVertexLike(*cage, Vec3(p0.x, p0.y, p0.z), 1);
    const VH v1 = p1.onVertex ? loop.corners[m] : addVertexLike(*cage, Vec3(p1.x, p1.y, p1.z), 1);

    // Example, a quad with p0 on side 0 and p1 on side 2: first is corner 0, v0, v1, corner 3, and
    // second is v0, corner 1, corner 2, v1. The cut v0-v1 gets flag 0 in both, and the pieces of
    // the cut sides keep those sides' flags.
    CageLoop first;
    for (int k = 0; k < l; ++k)
        first.add(loop.corners[k], loop.edgeFlags[k]);
    if (p0.onVertex) {
        first.add(v0, 0);
    } else {
        first.add(loop.corners[l], loop.edgeFlags[l]);
        first.add(v0, 0);
    }
    first.add(v1, loop.edgeFlags[m]);
    for (int k = m + 1; k < n; ++k)
        first.add(loop.corners[k], loop.edgeFlags[k]);

    CageLoop second;
    second.add(v0, loop.edgeFlags[l]);
    for (int k = l + 1; k < m; ++k)
        second.add(loop.corners[k], loop.edgeFlags[k]);
    if (p1.onVertex) {
        second.add(v1, 0);
    } else {
        second.add(loop.corners[m], loop.edgeFlags[m]);
        second.add(v1, 0);
    }

    std::vector<Neighbour> neighbours;
    if (!p0.onVertex)
        takeNeighbour(*cage, sides[l], v0, neighbours);
    if (!p1.onVertex)
        takeNeighbour(*cage, sides[m], v1, neighbours);

    std::vector<FH> gone {FH(f)};
    for (const Neighbour& nb : neighbours)
        gone.push_back(nb.face);
    deleteFaces(*cage, gone);
    compact(*cage);
    // last ends at the last face that addCageLoop accepted, which is a rebuilt neighbour when
    // there is one.
    int last = -1;
    auto add = [&](const CageLoop& face) {
        const FH added = addCageLoop(*cage, face, 1);
        if (added.is_valid())
            last = added.idx();
    };
    add(first);
    add(second);
    for (const Neighbour& nb : neighbours)
        add(nb.loop);
    cage->updateChangedNormals();
    return last;
}

void SplitCage::splitVertex(QMesh* cage, int vIndex, float ratio)
{
    if (!cage || vIndex < 0 || vIndex >= static_cast<int>(cage->n_vertices()))
        return;
    const VH v(vIndex);
    const int valence = static_cast<int>(cage->valence(v));
    std::vector<FH> faces;
    for (auto f : cage->vf_range(v))
        faces.push_back(f);
    // Nothing to cut for a vertex with one edge or none, or one with two edges and two faces
    // around it.
    if (valence <= 1 || (valence == 2 && faces.size() == 2))
        return;

    // One cut vertex per edge at v, in circulation order.
    const double r = ratio;
    const int flagV = cage->vertexSmooth(vIndex);
    std::vector<std::pair<int, VH>> cuts;  // edge index, cut vertex
    // Each outgoing half-edge gives one cut vertex at v + (to - v) * ratio with v's flag: ratio
    // 0.25 from the origin toward (4,0,0) places it at (1,0,0).
    for (auto u : cage->voh_range(v)) {
        const Vec3 to = cage->point(cage->to_vertex_handle(u));
        cuts.emplace_back(cage->edge_handle(u).idx(),
                          addVertexLike(*cage, cage->point(v) + (to - cage->point(v)) * r, flagV));
    }
    auto cutOf = [&cuts](int edge) {
        for (const auto& c : cuts)
            if (c.first == edge)
                return c.second;
        return VH();
    };

    std::vector<CageLoop> queued;
    for (FH g : faces) {
        HH arriving;
        HH leaving;
        for (auto h : cage->fh_range(g)) {
            const bool in = cage->to_vertex_handle(h) == v;
            const bool out = cage->from_vertex_handle(h) == v;
            // A half-edge that both starts and ends at v stops the split here, after the cut
            // vertices were added but before any face is removed.
            if (in && out) {
                std::printf("SPLIT VERTEX ERROR\n");
                std::fflush(stdout);
                return;
            }
            if (in)
                arriving = h;
            if (out)
                leaving = h;
        }
        const VH cutIn = cutOf(cage->edge_handle(arriving).idx());
        const VH cutOut = cutOf(cage->edge_handle(leaving).idx());
        const int flagIn = cage->edgeSmooth(arriving.idx());
        const int flagOut = cage->edgeSmooth(leaving.idx());
        // The corner face's sides are pieces of the arriving and leaving edges, which keep their
        // flags, plus the new cut edge, which takes v's vertex flag. rest replaces v by cutIn then
        // cutOut and shares that cut edge.
        CageLoop corner;
        corner.add(cutIn, flagIn);
        corner.add(v, flagOut);
        corner.add(cutOut, flagV);
        CageLoop rest;
        for (auto h : cage->fh_range(g)) {
            const VH from = cage->from_vertex_handle(h);
            if (from == v) {
                rest.add(cutIn, flagV);
                rest.add(cutOut, flagOut);
            } else {
                rest.add(from, cage->edgeSmooth(h.idx()));
            }
        }
        queued.push_back(corner);
        queued.push_back(rest);
    }
    // Every loop is built from the unchanged mesh first. Then the old faces go, the cage is
    // compacted, and each face's corner and rest pair is added in face order.
    deleteFaces(*cage, faces);
    compact(*cage);
    for (const CageLoop& loop : queued)
        addCageLoop(*cage, loop, 1);
    cage->updateChangedNormals();
}

}  // namespace CageModeling
}  // namespace ZEL
