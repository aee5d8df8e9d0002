/*
 * Extends the OpenMesh-based OMesh with integer assoc and smooth properties on vertices,
 * half-edges and faces, copying and bulk resizing that keep or prepare memory, and face normals
 * computed in OpenMesh's order but updated incrementally. After a full update, set_point records
 * moved vertices and changedFaces lists altered faces; updateChangedNormals then recomputes only
 * the faces around those vertices, the listed faces and faces appended since, falling back to the
 * full update whenever tracking was lost. Clearing, resizing and garbage collection turn tracking
 * off because they drop or renumber elements.
 */
#include "plugins/cagebox/core/QMesh.h"

#include "common/FreshMemory.h"

#include <algorithm>
#include <iostream>

namespace ZEL {

QMesh::QMesh()
{
    // Requested by OMesh's traits, never used here.
    release_vertex_colors();
    release_vertex_texcoords2D();
    release_vertex_normals();
    release_edge_colors();
    release_face_colors();
    // The names repeat; each property is reached through its own handle.
    add_property(vertexAssocH, "<vprop>");
    // The edge properties are per half-edge: the loops below walk halfedges() and resizing
    // reserves 2 * ne for them.
    add_property(edgeAssocH, "<hprop>");
    add_property(faceAssocH, "<fprop>");
    add_property(vertexSmoothH, "<vprop>");
    add_property(edgeSmoothH, "<hprop>");
    add_property(faceSmoothH, "<fprop>");
}

QMesh::~QMesh() = default;

// Keeps points and topology, dropping status, face normals and the assoc maps; the smooth flags
// stay. OpenMesh resets a handle when its property is removed, which the is_valid checks in
// resetAssoc and copy_mesh rely on.
void QMesh::keepGeometryOnly()
{
    if (has_vertex_status())
        release_vertex_status();
    if (has_halfedge_status())
        release_halfedge_status();
    if (has_edge_status())
        release_edge_status();
    if (has_face_status())
        release_face_status();
    if (has_face_normals())
        release_face_normals();
    if (vertexAssocH.is_valid())
        remove_property(vertexAssocH);
    if (edgeAssocH.is_valid())
        remove_property(edgeAssocH);
    if (faceAssocH.is_valid())
        remove_property(faceAssocH);
}

void QMesh::resetAssoc()
{
    // Only the vertex handle is tested: keepGeometryOnly removes the three maps together.
    if (!vertexAssocH.is_valid())
        return;
    for (auto v : vertices())
        property(vertexAssocH, v) = -1;
    for (auto h : halfedges())
        property(edgeAssocH, h) = -1;
    for (auto f : faces())
        property(faceAssocH, f) = -1;
}

void QMesh::resetSmoothFlags()
{
    for (auto v : vertices())
        property(vertexSmoothH, v) = -1;
    for (auto h : halfedges())
        property(edgeSmoothH, h) = -1;
    for (auto f : faces())
        property(faceSmoothH, f) = -1;
}

void QMesh::copy_mesh(const QMesh& source)
{
    // Copying onto itself would clear the source first.
    if (&source == this)
        return;
    clearKeepingMemory();
    reserve(source.n_vertices(), source.n_edges(), source.n_faces());
    // Maps go where both meshes keep them.
    const bool maps = vertexAssocH.is_valid() && source.vertexAssocH.is_valid();
    // Vertices are added in source order into an empty mesh, so indices should match; a mismatch
    // is only reported.
    for (auto sv : source.vertices()) {
        const VertexHandle v = add_vertex(source.point(sv));
        property(vertexSmoothH, v) = source.property(source.vertexSmoothH, sv);
        if (maps)
            property(vertexAssocH, v) = source.property(source.vertexAssocH, sv);
        if (v.idx() != sv.idx())
            std::cout << "Error: QMesh::copy_mesh fh != *itr " << std::endl;
    }
    std::vector<VertexHandle> corners;
    for (auto sf : source.faces()) {
        corners.clear();
        // Corners start at the to-vertex of the face's half-edge; vertex handles carry over
        // because indices match.
        for (auto h : source.fh_range(sf))
            corners.push_back(VertexHandle(source.to_vertex_handle(h).idx()));
        // addFaceChecked, or add_face itself, can refuse a face; a refused face shifts every later
        // face index, which is reported, and its properties are skipped.
        const FaceHandle f = addFaceChecked(corners);
        if (f.idx() != sf.idx())
            std::cout << "Error: QMesh::copy_mesh fh != *itr " << std::endl;
        if (!f.is_valid())
            continue;
        property(faceSmoothH, f) = source.property(source.faceSmoothH, sf);
        if (maps)
            property(faceAssocH, f) = source.property(source.faceAssocH, sf);
    }
    // Edge smooth flags come last, once all faces exist: each source half-edge is found in the
    // copy by its two vertex indices, and a pair the copy lacks is skipped.
    for (auto sv : source.vertices()) {
        if (sv.idx() >= static_cast<int>(n_vertices()))
            continue;
        for (auto sh : source.voh_range(sv)) {
            const VertexHandle from(sv.idx());
            const VertexHandle to(source.to_vertex_handle(sh).idx());
            if (to.idx() >= static_cast<int>(n_vertices()))
                continue;
            const HalfedgeHandle h = find_halfedge(from, to);
            if (h.is_valid())
                setEdgeSmooth(h.idx(), source.property(source.edgeSmoothH, sh));
        }
    }
}

// Plain average of the corners; a face with none gives the origin, as an isolated vertex does in
// neighbourAverage.
Vec3 QMesh::faceCentroid(int f) const
{
    Vec3 sum;
    int n = 0;
    for (auto v : fv_range(FaceHandle(f))) {
        sum += point(v);
        ++n;
    }
    return n > 0 ? sum / n : Vec3();
}

Vec3 QMesh::edgeMidpoint(int h) const
{
    const HalfedgeHandle hh(h);
    return (point(from_vertex_handle(hh)) + point(to_vertex_handle(hh))) * 0.5;
}

Vec3 QMesh::neighbourAverage(int v) const
{
    Vec3 sum;
    int n = 0;
    for (auto w : vv_range(VertexHandle(v))) {
        sum += point(w);
        ++n;
    }
    return n > 0 ? sum / n : Vec3();
}

bool QMesh::hasNeighbour(int v, int w) const
{
    for (auto h : voh_range(VertexHandle(v)))
        if (to_vertex_handle(h).idx() == w)
            return true;
    return false;
}

// Out-of-range indices are ignored; the move goes through set_point, so it is tracked for normals.
void QMesh::setVertexPosition(int v, const Vec3& p)
{
    if (v >= 0 && v < static_cast<int>(n_vertices()))
        set_point(VertexHandle(v), p);
}

// Fewer than three corners or a repeated vertex gives an invalid handle silently, an invalid or
// out-of-range vertex with a message. With corners {0, 1, 1} the test at i = 2 finds j = 1 and
// refuses.
QMesh::FaceHandle QMesh::addFaceChecked(const std::vector<VertexHandle>& corners)
{
    if (corners.size() < 3)
        return FaceHandle();
    const int n = static_cast<int>(n_vertices());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!corners[i].is_valid() || corners[i].idx() >= n) {
            std::cout << "add_face: Face contains invalid vertex index" << std::endl;
            return FaceHandle();
        }
        for (std::size_t j = 0; j < i; ++j)
            if (corners[j] == corners[i])
                return FaceHandle();
    }
    return add_face(corners);
}

namespace {

// Memory of a property that its resize is about to touch for the first
// time is prepared for that.
template <typename Mesh, typename Handle>
void reserveProperty(Mesh& mesh, const Handle& handle, std::size_t n)
{
    if (handle.is_valid())
        reserveFresh(mesh.property(handle).data_vector(), n);
}

}  // namespace

// Tracking and the noted lists go first because every index they hold is about to vanish;
// properties are emptied after the elements.
void QMesh::clearKeepingMemory()
{
    normalsTracked = false;
    movedVertices.clear();
    changedFaces.clear();
    forgetNoted();
    clean_keep_reservation();
    vprops_resize(0);
    hprops_resize(0);
    eprops_resize(0);
    fprops_resize(0);
}

void QMesh::resetToSize(std::size_t nv, std::size_t ne, std::size_t nf)
{
    resetTo(nv, ne, nf, nullptr, nullptr);
}

void QMesh::resetToSizeTaking(std::vector<Point>& positions, std::vector<int>& vertexSmooth,
                              std::size_t ne, std::size_t nf)
{
    resetTo(positions.size(), ne, nf, &positions, &vertexSmooth);
}

void QMesh::resetTo(std::size_t nv, std::size_t ne, std::size_t nf, std::vector<Point>* positions,
                    std::vector<int>* vertexSmooth)
{
    // Room the kernel's tables held before; more is fresh memory.
    const bool grows = nv > n_vertices() || ne > n_edges() || nf > n_faces();
    // Every property empty, so that the resize below value-initialises all
    // of them (those added by others too) in one pass.
    clearKeepingMemory();
    // Each gets its room first, prepared for the first touch.
    reserveProperty(*this, vertexAssocH, nv);
    // A list taken over is swapped in whole, so its property gets no reserve; the points below
    // likewise.
    if (!vertexSmooth)
        reserveProperty(*this, vertexSmoothH, nv);
    for (const auto& h : {edgeAssocH, edgeSmoothH})
        reserveProperty(*this, h, 2 * ne);
    for (const auto& h : {faceAssocH, faceSmoothH})
        reserveProperty(*this, h, nf);
    if (!positions)
        reserveProperty(*this, points_pph(), nv);
    reserveProperty(*this, vertex_colors_pph(), nv);
    reserveProperty(*this, vertex_texcoords2D_pph(), nv);
    reserveProperty(*this, vertex_status_pph(), nv);
    reserveProperty(*this, halfedge_status_pph(), 2 * ne);
    reserveProperty(*this, edge_colors_pph(), ne);
    reserveProperty(*this, edge_status_pph(), ne);
    reserveProperty(*this, face_normals_pph(), nf);
    reserveProperty(*this, face_colors_pph(), nf);
    reserveProperty(*this, face_status_pph(), nf);
    // The kernel's own tables likewise when they grow: their first element
    // gives where the reserved room starts.
    reserve(nv, ne, nf);
    // grows was read before clearing, which zeroes the counts. Resizing to one element gives an
    // address for element 0 of each table, the start of the room just reserved, and the whole room
    // is prepared from there; any empty count skips all three.
    if (grows && nv > 0 && ne > 0 && nf > 0) {
        resize(1, 1, 1);
        prepareFreshMemory(&vertex(VertexHandle(0)), nv * sizeof(Vertex));
        prepareFreshMemory(&edge(EdgeHandle(0)), ne * sizeof(Edge));
        prepareFreshMemory(&face(FaceHandle(0)), nf * sizeof(Face));
    }
    // Lists taken over already have their size: the resize leaves them.
    if (positions) {
        // The caller's lists become the point and vertex smooth storage and the caller gets back
        // the emptied old ones; resetToSizeTaking always passes both.
        property(points_pph()).data_vector().swap(*positions);
        property(vertexSmoothH).data_vector().swap(*vertexSmooth);
    }
    resize(nv, ne, nf);
}

QMesh::Normal QMesh::faceNormalAsOpenMesh(FaceHandle fh) const
{
    const Point* p = points();
    // A walk that does not come back to its start (a broken mesh) stops
    // after this many steps.
    const int limit = static_cast<int>(n_halfedges());
    const HalfedgeHandle start = halfedge_handle(fh);
    Normal n(0, 0, 0);
    if (!start.is_valid())
        return n;
    // Newell's method over the corners from the face's half-edge on, in the
    // order of OpenMesh's face normal.
    const HalfedgeHandle second = next_halfedge_handle(start);
    // A loop of one or two half-edges has no area and yields the zero normal.
    if (second == start || next_halfedge_handle(second) == start)
        return n;
    // The walk starts at the to-vertex of the start half-edge; when h returns to start, following
    // wraps to that corner, closing the polygon. For corners (0,0,0), (1,0,0), (0,1,0) in loop
    // order the z sum is 0 + 1 + 0 = 1 and the others 0, giving (0, 0, 1).
    const Point* first = &p[to_vertex_handle(start).idx()];
    const Point* current = first;
    HalfedgeHandle h = start;
    for (int k = 0; k <= limit; ++k) {
        h = next_halfedge_handle(h);
        const Point* following = h == start ? first : &p[to_vertex_handle(h).idx()];
        const Point a = *current - *following;
        const Point b = *current + *following;
        n[0] += a[1] * b[2];
        n[1] += a[2] * b[0];
        n[2] += a[0] * b[1];
        if (h == start || !h.is_valid())
            break;
        current = following;
    }
    const double length = norm(n);
    if (length != 0.0)
        n *= 1.0 / length;
    else
        n = Normal(0, 0, 0);
    return n;
}

void QMesh::updateNormalsAsOpenMesh()
{
    // Normals are written straight into the property's array, so face normals are requested first
    // when missing.
    if (!has_face_normals())
        request_face_normals();
    Normal* faceNormal = property(face_normals_pph()).data_vector().data();
    const int limit = static_cast<int>(n_halfedges());
    const int nf = static_cast<int>(n_faces());
    const bool faceStatus = has_face_status();
    for (int f = 0; f < nf; ++f) {
        const FaceHandle fh(f);
        // Deleted and hidden faces keep whatever normal they held.
        if (faceStatus) {
            const OpenMesh::Attributes::StatusInfo& s = status(fh);
            if (s.deleted() || s.hidden())
                continue;
        }
        faceNormal[f] = faceNormalAsOpenMesh(fh);
    }
    // From here set_point tracks moves; facesAtNormals marks how many faces this update covered,
    // so later additions are known.
    normalsTracked = true;
    movedVertices.clear();
    changedFaces.clear();
    facesAtNormals = n_faces();
    // Vertex normals are refreshed only when their property exists, as the normalised sum of the
    // surrounding face normals; an isolated vertex or cancelling faces give zero.
    if (!has_vertex_normals())
        return;
    Normal* vertexNormal = property(vertex_normals_pph()).data_vector().data();
    const int nv = static_cast<int>(n_vertices());
    for (int v = 0; v < nv; ++v) {
        Normal n(0, 0, 0);
        const HalfedgeHandle start = halfedge_handle(VertexHandle(v));
        if (start.is_valid()) {
            // Clockwise around v, as OpenMesh's vertex-face circulator.
            HalfedgeHandle h = start;
            for (int k = 0; k <= limit && h.is_valid(); ++k) {
                const FaceHandle fh = face_handle(h);
                if (fh.is_valid())
                    n += faceNormal[fh.idx()];
                // The next of an outgoing half-edge's twin is v's following outgoing half-edge;
                // limit stops a walk on a broken mesh.
                h = next_halfedge_handle(opposite_halfedge_handle(h));
                if (h == start)
                    break;
            }
        }
        const double length = norm(n);
        if (length != 0.0)
            n *= 1.0 / length;
        vertexNormal[v] = n;
    }
}

void QMesh::set_point(VertexHandle v, const Point& p)
{
    OMesh::set_point(v, p);
    if (!normalsTracked)
        return;
    // Repeats are kept, each costing one circulation later. With 100 vertices the 165th entry
    // turns tracking off and empties the list, so the next update is a full one.
    movedVertices.push_back(v.idx());
    // Past this many a full update costs less than the list.
    if (movedVertices.size() > n_vertices() + 64) {
        normalsTracked = false;
        movedVertices.clear();
    }
}

void QMesh::garbage_collection(bool vertices, bool edges, bool faces)
{
    OMesh::garbage_collection(vertices, edges, faces);
    // Garbage collection renumbers elements, so every noted index is stale.
    normalsTracked = false;
    forgetNoted();
}

// Frees face slot f by moving the last face into it; only the moved face's loop is renamed, f's
// own half-edges are not visited.
void QMesh::removeOnlyDeletedFace(FaceHandle f)
{
    const int last = static_cast<int>(n_faces()) - 1;
    if (!f.is_valid() || f.idx() > last)
        return;
    if (f.idx() != last) {
        // The last face takes the freed slot, its properties with it, and
        // the half-edges of its loop name it there.
        const FaceHandle moved(last);
        std::swap(face(f), face(moved));
        fprops_swap(static_cast<unsigned int>(f.idx()), static_cast<unsigned int>(last));
        // After the swap halfedge_handle(f) returns the moved face's half-edge, so this walks the
        // moved face's loop.
        const HalfedgeHandle start = halfedge_handle(f);
        HalfedgeHandle h = start;
        for (std::size_t k = 0; k <= n_halfedges() && h.is_valid(); ++k) {
            if (face_handle(h) == moved)
                set_face_handle(h, f);
            h = next_halfedge_handle(h);
            if (h == start)
                break;
        }
    }
    resize(n_vertices(), n_edges(), static_cast<std::size_t>(last));
    // Entries naming f are removed by swapping in the back entry without advancing, so that entry
    // is checked too; entries naming the old last index become f. With f = 2, last = 5 and {5, 2,
    // 3}: 5 becomes 2, the original 2 goes, leaving {2, 3}.
    for (std::size_t i = 0; i < changedFaces.size();) {
        if (changedFaces[i] == f.idx()) {
            changedFaces[i] = changedFaces.back();
            changedFaces.pop_back();
        } else {
            if (changedFaces[i] == last)
                changedFaces[i] = f.idx();
            ++i;
        }
    }
    // The moved face is one of those the last normal update saw.
    if (facesAtNormals > 0)
        --facesAtNormals;
}

// Falls back to the full update when tracking is off, face normals are missing, vertex normals
// exist (this path does not refresh them), or faces fell below the count of the last update.
void QMesh::updateChangedNormals()
{
    if (!normalsTracked || !has_face_normals() || has_vertex_normals()
        || facesAtNormals > n_faces()) {
        updateNormalsAsOpenMesh();
        return;
    }
    Normal* faceNormal = property(face_normals_pph()).data_vector().data();
    const bool faceStatus = has_face_status();
    // Skips deleted and hidden faces as the full update does; a face around several moved vertices
    // is recomputed once per vertex.
    auto refresh = [&](FaceHandle fh) {
        if (faceStatus) {
            const OpenMesh::Attributes::StatusInfo& s = status(fh);
            if (s.deleted() || s.hidden())
                return;
        }
        faceNormal[fh.idx()] = faceNormalAsOpenMesh(fh);
    };
    const int nv = static_cast<int>(n_vertices());
    const int limit = static_cast<int>(n_halfedges());
    for (int v : movedVertices) {
        if (v < 0 || v >= nv)
            continue;
        // Every face around v, as the vertex-face circulator finds them.
        const HalfedgeHandle start = halfedge_handle(VertexHandle(v));
        HalfedgeHandle h = start;
        for (int k = 0; k <= limit && h.is_valid(); ++k) {
            const FaceHandle fh = face_handle(h);
            if (fh.is_valid())
                refresh(fh);
            h = next_halfedge_handle(opposite_halfedge_handle(h));
            if (h == start)
                break;
        }
    }
    for (int f : changedFaces)
        if (f >= 0 && f < static_cast<int>(n_faces()))
            refresh(FaceHandle(f));
    // Faces appended since the last update have indices from facesAtNormals on.
    for (std::size_t f = facesAtNormals; f < n_faces(); ++f)
        refresh(FaceHandle(static_cast<int>(f)));
    movedVertices.clear();
    changedFaces.clear();
    facesAtNormals = n_faces();
}

// The next updateChangedNormals then runs the full update, which also clears the stale lists.
void QMesh::invalidateNormals()
{
    normalsTracked = false;
}

}  // namespace ZEL
