/*
 * Cuts a triangle mesh into flat nets; the class is itself the mesh. setMesh copies it in and
 * scales it to average edge length 1 about its centroid. initialize stores normals and squared
 * edge lengths, then ties faces into parts that bend less than 8 degrees. unfoldAll lays the
 * largest part flat, then attaches whole parts across outline edges, opening a new net when none
 * fits. faceMark holds each face's part until the face is placed, and exportNets returns the nets
 * in input units.
 */
#include "plugins/unfold/unfolder/Scissor.h"

#include "plugins/unfold/unfolder/PlanarSegments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZEL {

namespace {

// The tie limit in radians as a float, compared with float-cast dihedral angles in tieFaces.
constexpr float kTieThreshold = 0.13962634f;  // 8 degrees
constexpr double kFlatAngle = 0.0017453292519943296;  // 0.1 degree
constexpr double kSoftAngle = 0.13962634015954636;    // 8 degrees

// Square root of a length that rounding may have pushed just below zero.
double rootOf(double square)
{
    return square > 0.0 ? std::sqrt(square) : 0.0;
}

}  // namespace

// True when either edge b-x or x-a of a face about to be placed properly crosses an edge on the
// given net outline; touching at an end does not count.
bool crossesBoundary(const OMesh& netMesh, const std::list<BoundaryEdge>& list, const Vec3& b,
                     const Vec3& x, const Vec3& a)
{
    for (const BoundaryEdge& entry : list) {
        const OMesh::HalfedgeHandle h(entry.netHalfedge);
        const Vec3& start = netMesh.point(netMesh.from_vertex_handle(h));
        const Vec3& end = netMesh.point(netMesh.to_vertex_handle(h));
        if (segmentsIntersect(b, x, start, end) || segmentsIntersect(x, a, start, end))
            return true;
    }
    return false;
}

void Scissor::setMesh(const OMesh& mesh)
{
    // Copies into the OMesh part of this object. initialize reads the scaled points, so it must
    // run after this.
    static_cast<OMesh&>(*this) = mesh;
    normalize();
}

void Scissor::normalize()
{
    // Sums the edge lengths as floats, counting each edge once through its first half-edge.
    float sum = 0.0f;
    for (const auto e : edges()) {
        const auto h = halfedge_handle(e, 0);
        sum = static_cast<float>(sum + norm(point(to_vertex_handle(h)) - point(from_vertex_handle(h))));
    }
    // scale is the reciprocal of the average edge length: three edges of length 2 give 1 / (6 / 3)
    // = 0.5, so the edges average 1 afterwards.
    const int edgeCount = static_cast<int>(n_edges());
    // A mesh without edges, or whose edges all have no length, keeps its
    // size.
    scale = edgeCount > 0 && sum > 0.0f ? 1.0f / (sum / static_cast<float>(edgeCount)) : 1.0f;

    const int vertexCount = static_cast<int>(n_vertices());
    if (vertexCount == 0)
        return;
    // The centroid is the plain average of the vertices; points are shifted before scaling, so the
    // centroid ends at the origin.
    Vec3 centroid(0, 0, 0);
    for (const auto v : vertices())
        centroid += point(v);
    centroid /= vertexCount;
    for (const auto v : vertices())
        set_point(v, (point(v) - centroid) * static_cast<double>(scale));
}

void Scissor::initialize()
{
    // Normals must exist before tieFaces and foldClassOf read them.
    request_face_normals();
    update_face_normals();
    add_property(edgeNorm2, "EdgeNorm2");
    add_property(faceMark, "FaceMark");
    // A null mark means no part yet; tieFaces seeds a new part at each such face.
    for (const auto f : faces())
        property(faceMark, f) = nullptr;
    for (const auto e : edges()) {
        const auto h = halfedge_handle(e, 0);
        property(edgeNorm2, e) =
            static_cast<float>(sqrnorm(point(to_vertex_handle(h)) - point(from_vertex_handle(h))));
    }
    // folds is indexed by mesh edge and starts as all cut; commit overwrites each edge that a face
    // is unfolded across.
    tieFaces(kTieThreshold);
    folds.assign(n_edges(), FoldCut);
}

double Scissor::dihedralAngle(HalfedgeHandle h) const
{
    const FaceHandle f1 = face_handle(h);
    const FaceHandle f2 = face_handle(opposite_halfedge_handle(h));
    // An edge with a face on one side only counts as flat.
    if (!f1.is_valid() || !f2.is_valid())
        return 0.0;
    const Vec3& n1 = normal(f1);
    const Vec3& n2 = normal(f2);
    const Vec3 e = point(to_vertex_handle(h)) - point(from_vertex_handle(h));
    // The clamp keeps rounding from pushing the dot product outside acos's domain. The angle is
    // positive when n1 × n2 points along h.
    const double angle = std::acos(std::clamp(dot(n1, n2), -1.0, 1.0));
    return dot(cross(n1, n2), e) < 0 ? -angle : angle;
}

int Scissor::foldClassOf(HalfedgeHandle h) const
{
    // The angle goes through float before it is compared with the double limits.
    const double angle = static_cast<float>(std::abs(dihedralAngle(h)));
    if (angle < kFlatAngle)
        return FoldFlat;
    if (angle < kSoftAngle)
        return FoldSoft;
    return FoldFold;
}

void Scissor::tieFaces(float threshold)
{
    // Floods breadth-first from each unmarked face; a neighbour joins when their shared edge bends
    // less than threshold. Every face thus ends in exactly one part, whose faces list is in
    // visiting order.
    for (const auto seed : faces()) {
        if (property(faceMark, seed))
            continue;
        parts.emplace_back();
        TiedPart* part = &parts.back();
        property(faceMark, seed) = part;
        part->faces.push_back(seed.idx());
        std::vector<FaceHandle> queue{seed};
        for (size_t front = 0; front < queue.size(); ++front) {
            const HalfedgeHandle first = halfedge_handle(queue[front]);
            HalfedgeHandle h = first;
            do {
                const FaceHandle g = face_handle(opposite_halfedge_handle(h));
                if (g.is_valid() && !property(faceMark, g)
                    && threshold > static_cast<float>(std::abs(dihedralAngle(h)))) {
                    property(faceMark, g) = part;
                    part->faces.push_back(g.idx());
                    queue.push_back(g);
                }
                h = next_halfedge_handle(h);
            } while (h != first);
        }
    }
    // Ascending by face count, so the back part has the most faces and unfoldAll starts there.
    parts.sort([](const TiedPart& a, const TiedPart& b) { return a.faces.size() < b.faces.size(); });
}

int Scissor::partIndex(const TiedPart* part) const
{
    // Found by a linear walk; −1 for a part not in the list.
    int index = 0;
    for (const TiedPart& p : parts) {
        if (&p == part)
            return index;
        ++index;
    }
    return -1;
}

void Scissor::startNet(FaceHandle face)
{
    nets.emplace_back();
    Net& net = nets.back();
    TiedPart* part = property(faceMark, face);
    // The start face counts as placed from here on.
    property(faceMark, face) = nullptr;

    const HalfedgeHandle h[3] = {halfedge_handle(face), next_halfedge_handle(halfedge_handle(face)),
                                 next_halfedge_handle(next_halfedge_handle(halfedge_handle(face)))};
    const double a2 = property(edgeNorm2, edge_handle(h[0]));
    const double b2 = property(edgeNorm2, edge_handle(h[1]));
    const double c2 = property(edgeNorm2, edge_handle(h[2]));
    // Corner 0 goes at the origin, corner 1 on the x axis at h[0]'s length, and corner 2 by the
    // law of cosines, with b the length of h[1] and c the length of h[2]. E.g. a = 4, b = 5, c = 3
    // give x = (16 + 9 − 25) / 8 = 0 and y = 3, so corner 2 sits at (0, 3).
    const double a = std::sqrt(a2);
    // A first edge without length puts the third corner above the first.
    const double x = a > 0.0 ? (a2 + c2 - b2) / (2 * a) : 0.0;
    const double y = rootOf(c2 - x * x);
    const VertexHandle n[3] = {net.mesh.add_vertex(Vec3(0, 0, 0)),
                               net.mesh.add_vertex(Vec3(static_cast<float>(a), 0, 0)),
                               net.mesh.add_vertex(Vec3(x, y, 0))};
    net.mesh.add_face(n[0], n[1], n[2]);
    net.record.faces.push_back(face.idx());
    // exportNets reads edgeSources[k] as the mesh edge of net edge k, so these are pushed in the
    // order the net's edges are created.
    for (const HalfedgeHandle hk : h)
        net.record.edgeSources.push_back(edge_handle(hk).idx());

    std::vector<std::list<BoundaryEdge>::iterator> inside;
    for (int k = 0; k < 3; ++k) {
        const HalfedgeHandle hn = net.mesh.find_halfedge(n[k], n[(k + 1) % 3]);
        // Each outline entry pairs a net half-edge inside a placed face with the mesh half-edge
        // inside the mesh face that it shows.
        net.outline.push_back({hn.idx(), h[k].idx()});
        net.segments.add(hn.idx(), net.mesh.point(net.mesh.from_vertex_handle(hn)),
                         net.mesh.point(net.mesh.to_vertex_handle(hn)));
        const FaceHandle g = face_handle(opposite_halfedge_handle(h[k]));
        // Only edges into the same tied part are grown here; the others wait for
        // collectCandidates.
        if (g.is_valid() && part && property(faceMark, g) == part)
            inside.push_back(std::prev(net.outline.end()));
    }
    // Each entry gets a fresh plan after the previous commit, because NetPlan numbers from the
    // mesh as it stands. The entry leaves the outline and the edges opened by the growth join at
    // the end; if nothing was placed across it, its unchanged copy in work puts it back.
    for (const auto entry : inside) {
        std::list<BoundaryEdge> work{*entry};
        NetPlan plan(net.mesh);
        holdSegment(net, plan, entry->netHalfedge, nullptr);
        unfoldPartInto(net, plan, work, part, nullptr);
        commit(net, plan);
        dropSegment(net, entry->netHalfedge, nullptr);
        net.outline.erase(entry);
        net.outline.splice(net.outline.end(), work);
    }
    if (!part)
        return;
    part->unfolded = true;
    // Faces of the part left unplaced keep their mark, but the part is now unfolded, so no later
    // attach tries them and no net shows them.
    if (part->faces.size() > net.mesh.n_faces()) {
        std::printf("tied part %d can't be unfolded\n", partIndex(part));
        std::fflush(stdout);
    }
}

// Each change is logged as +1 (added) or −1 (removed) so that tryAttach can undo the changes
// newest first.
void Scissor::holdSegment(Net& net, const NetPlan& plan, int h, SegmentLog* log)
{
    net.segments.add(h, plan.point(plan.from(h)), plan.point(plan.to(h)));
    if (log)
        log->push_back({h, +1});
}

void Scissor::dropSegment(Net& net, int h, SegmentLog* log)
{
    net.segments.remove(h);
    if (log)
        log->push_back({h, -1});
}

void Scissor::unfoldPartInto(Net& net, NetPlan& plan, std::list<BoundaryEdge>& work,
                             TiedPart* part, SegmentLog* log)
{
    bool placed = true;
    // Passes repeat until one places nothing, since a face skipped for a crossing or not yet
    // reached may fit after others are placed.
    while (placed) {
        placed = false;
        for (auto it = work.begin(); it != work.end();) {
            const int hn = it->netHalfedge;
            const HalfedgeHandle hm(it->meshHalfedge);
            const HalfedgeHandle e = opposite_halfedge_handle(hm);
            const FaceHandle f = face_handle(e);
            // Skips edges onto the mesh boundary, onto another part, or onto a face already placed
            // (its mark cleared).
            if (!f.is_valid() || property(faceMark, f) != part) {
                ++it;
                continue;
            }
            const int vb = plan.to(hn);
            const int va = plan.from(hn);
            const Vec3 b = plan.point(vb);
            const Vec3 a = plan.point(va);
            const Vec3 c = plan.point(plan.cornerOpposite(hn));
            // e runs b→a inside the unplaced face f, so t runs from a to f's third corner and o
            // runs from it back to b; u and v are their squared lengths.
            const HalfedgeHandle t = next_halfedge_handle(e);
            const HalfedgeHandle o = next_halfedge_handle(t);
            const double u = property(edgeNorm2, edge_handle(t));
            const double v = property(edgeNorm2, edge_handle(o));
            const double length = norm(a - b);
            if (!(length > 0.0)) {
                // Nothing to hinge on: the face stays unplaced.
                ++it;
                continue;
            }
            const Vec3 d = (a - b) / length;
            // x is the new corner's distance from b along a−b, by the law of cosines, and y its
            // distance from that line.
            const double x = (length * length + v - u) / (2 * length);
            const double y = rootOf(v - x * x);
            // s puts the corner on the far side of a−b from c, the third corner of the face
            // already on hn, so the two faces do not overlap. E.g. b = (0,0), a = (2,0), c =
            // (1,−1) and u = v = 2 give x = 1, y = 1, s = +1 and a corner at (1,1).
            const double s = (c.raw(0) - b.raw(0)) * (a.raw(1) - b.raw(1))
                    > (c.raw(1) - b.raw(1)) * (a.raw(0) - b.raw(0))
                ? 1.0
                : -1.0;
            const Vec3 corner = b + x * d + s * y * Vec3(-d.raw(1), d.raw(0), 0.0);
            // A face whose new edges would cross the net's segments is left for a later pass.
            if (net.segments.crosses(b, corner) || net.segments.crosses(corner, a)) {
                ++it;
                continue;
            }
            const auto [toCorner, fromCorner] =
                plan.addFace({va, vb, corner, f.idx(), e.idx(), t.idx(), o.idx()});
            const auto next = std::next(it);
            // The two new entries replace hn's entry where it stood, keeping the outline in order.
            // The loop then resumes at the first of them, so newly opened edges are tried at once.
            const auto first = work.insert(next, {toCorner, t.idx()});
            work.insert(next, {fromCorner, o.idx()});
            holdSegment(net, plan, toCorner, log);
            holdSegment(net, plan, fromCorner, log);
            // hn now lies between two placed faces and is no longer outline.
            dropSegment(net, hn, log);
            work.erase(it);
            property(faceMark, f) = nullptr;
            it = first;
            placed = true;
        }
    }
}

void Scissor::commit(Net& net, const NetPlan& plan)
{
    // Faces are added in plan order so that each new vertex and half-edge gets the number the plan
    // gave it.
    for (const NetPlan::Face& p : plan.faces()) {
        const VertexHandle a(p.a), b(p.b);
        const VertexHandle x = net.mesh.add_vertex(p.corner);
        net.mesh.add_face(b, a, x);
        const HalfedgeHandle across(p.across);
        // The mesh edge crossed becomes a hinge, so its class replaces FoldCut in folds.
        folds[edge_handle(across).idx()] = foldClassOf(across);
        net.record.faces.push_back(p.meshFace);
        net.record.edgeSources.push_back(edge_handle(HalfedgeHandle(p.toCorner)).idx());
        net.record.edgeSources.push_back(edge_handle(HalfedgeHandle(p.fromCorner)).idx());
    }
}

std::vector<Scissor::Candidate> Scissor::collectCandidates()
{
    std::vector<Candidate> candidates;
    for (Net& net : nets) {
        for (auto it = net.outline.begin(); it != net.outline.end(); ++it) {
            // Only outline edges whose mesh neighbour is still marked, in a part not yet unfolded,
            // become candidates.
            const FaceHandle g = face_handle(opposite_halfedge_handle(HalfedgeHandle(it->meshHalfedge)));
            if (!g.is_valid())
                continue;
            const TiedPart* part = property(faceMark, g);
            if (part && !part->unfolded)
                candidates.push_back({&net, it});
        }
    }
    // Highest net half-edge number first, then highest mesh half-edge; numbers from different nets
    // are compared directly.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.entry->netHalfedge != b.entry->netHalfedge)
            return a.entry->netHalfedge > b.entry->netHalfedge;
        return a.entry->meshHalfedge > b.entry->meshHalfedge;
    });
    return candidates;
}

bool Scissor::tryAttach(Net& net, std::list<BoundaryEdge>::iterator entry)
{
    // The part is read from the neighbouring face's mark, so entry must come from a fresh
    // collectCandidates.
    TiedPart* part =
        property(faceMark, face_handle(opposite_halfedge_handle(HalfedgeHandle(entry->meshHalfedge))));
    NetPlan plan(net.mesh);
    SegmentLog log;
    std::list<BoundaryEdge> work{*entry};
    holdSegment(net, plan, entry->netHalfedge, &log);
    unfoldPartInto(net, plan, work, part, &log);
    // A part attaches only whole: every one of its faces must have been planned.
    if (plan.faces().size() == part->faces.size()) {
        commit(net, plan);
        dropSegment(net, entry->netHalfedge, nullptr);
        net.outline.erase(entry);
        net.outline.splice(net.outline.end(), work);
        part->unfolded = true;
        return true;
    }
    // On failure the logged changes are undone newest first. Removed segments are re-added at the
    // plan's positions, which still hold for planned half-edges.
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->second > 0)
            net.segments.remove(it->first);
        else
            net.segments.add(it->first, plan.point(plan.from(it->first)),
                             plan.point(plan.to(it->first)));
    }
    net.segments.forgetFrom(plan.firstNewHalfedge());
    // unfoldPartInto cleared the marks of planned faces; they are restored for the whole part,
    // which stays a candidate for later tries.
    for (const int f : part->faces)
        property(faceMark, FaceHandle(f)) = part;
    return false;
}

void Scissor::unfoldAll()
{
    if (parts.empty())
        return;
    // The first net starts at the first face of the part with the most faces.
    startNet(FaceHandle(parts.back().faces.front()));
    std::vector<Candidate> candidates = collectCandidates();
    while (!candidates.empty()) {
        bool attached = false;
        // Candidates are tried in sorted order; a success changes the outline and can invalidate
        // entries, so the list is rebuilt.
        for (const Candidate& c : candidates) {
            if (tryAttach(*c.net, c.entry)) {
                attached = true;
                break;
            }
        }
        // When no candidate fits, a new net starts at the unplaced face across the first
        // candidate. Each round marks one more part unfolded, and the loop ends when no outline
        // edge borders a pending part.
        if (!attached)
            startNet(face_handle(
                opposite_halfedge_handle(HalfedgeHandle(candidates.front().entry->meshHalfedge))));
        candidates = collectCandidates();
    }
}

void Scissor::rescaleNets()
{
    // Undoes normalize's scale so net points are in the input mesh's units; it works in place, so
    // each call divides again.
    for (Net& net : nets)
        for (const auto v : net.mesh.vertices())
            net.mesh.set_point(v, net.mesh.point(v) / static_cast<double>(scale));
}

void Scissor::exportNets(std::vector<NetRecord*>& records, std::vector<int>& faceNet,
                         std::vector<int>& edgeClass)
{
    records.clear();
    // Mesh faces shown by no net keep −1.
    faceNet.assign(n_faces(), -1);
    rescaleNets();
    int k = 0;
    for (Net& net : nets) {
        NetRecord& r = net.record;
        const OMesh& m = net.mesh;
        r.points.clear();
        for (const auto v : m.vertices())
            r.points.push_back(m.point(v));
        r.triangles.clear();
        for (const auto f : m.faces())
            for (const auto v : m.fv_range(f))
                r.triangles.push_back(v.idx());
        // faceNet maps each mesh face to the position of the net that shows it.
        for (size_t i = 0; i < r.faces.size(); ++i)
            faceNet[r.faces[i]] = k;
        r.edges.clear();
        r.classes.clear();
        for (const auto e : m.edges()) {
            const auto h = m.halfedge_handle(e, 0);
            r.edges.push_back(m.from_vertex_handle(h).idx());
            r.edges.push_back(m.to_vertex_handle(h).idx());
            const int source = r.edgeSources[e.idx()];
            // Each net edge takes the fold class of the mesh edge it shows; a boundary mesh edge
            // comes out as FoldFlat at this step.
            r.classes.push_back(foldClassOf(halfedge_handle(EdgeHandle(source), 0)));
        }
        // Outline edges are where the net is cut, whatever the angle of their mesh edge.
        for (const BoundaryEdge& entry : net.outline)
            r.classes[m.edge_handle(HalfedgeHandle(entry.netHalfedge)).idx()] = FoldCut;
        // The records point into this object's nets, not copies.
        records.push_back(&r);
        ++k;
    }
    // Per mesh edge: a fold class where some net was unfolded across it, FoldCut elsewhere.
    edgeClass = folds;
}

}  // namespace ZEL
