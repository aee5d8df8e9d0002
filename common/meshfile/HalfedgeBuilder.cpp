/*
 * Builds the connectivity of a triangle mesh in arrays of its own, then moves it into an OMesh.
 * Halfedges come in pairs: h and h^1 are the two directions of one edge, and each holds its end
 * vertex, its next and prev links, and its face, which is -1 on the boundary. Each vertex keeps
 * one outgoing halfedge, placed on a boundary halfedge while it has one. addTriangle links a face
 * in or refuses it; addTriangleOrSplit then gives the refused triangle vertices of its own and
 * records it. moveRest copies everything into the mesh, keeps the mesh's vertex count as it finds
 * it, and empties the builder, so it comes last.
 */
#include "common/meshfile/HalfedgeBuilder.h"

#include "common/FreshMemory.h"

#include <cstdint>
#include <utility>

namespace ZEL {

namespace {

// The reserved, still untouched storage of a property, on huge pages where
// the system has them.
template <class Vector> void adviseStorage(const Vector& values)
{
    if (values.capacity() > values.size())
        adviseHugePages(values.data() + values.size(),
                        (values.capacity() - values.size()) * sizeof(values[0]));
}

// The storage for n elements of a property, made present at once: a fault
// per page costs more than writing it.
template <class Vector> void prepareStorage(const Vector& values, std::size_t n)
{
    // Only storage already reserved is touched. Past capacity, resize would move the data
    // elsewhere, so nothing is prepared there.
    if (n > values.size() && n <= values.capacity())
        prepareFreshMemory(values.data() + values.size(), (n - values.size()) * sizeof(values[0]));
}

// Sizes one property to n default values and, when those are all zero
// bytes, hands its pages back.
template <class Vector> void sizeToDefaults(Vector& values, std::size_t n)
{
    prepareStorage(values, n);
    values.resize(n);
    if (n == 0)
        return;
    // Only the first element's bytes are checked. When they are all zero, the pages of all n
    // elements are handed back.
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < sizeof(values[0]); ++i)
        if (bytes[i] != 0)
            return;
    releaseZeroPages(values.data(), n * sizeof(values[0]));
}

}  // namespace

void HalfedgeBuilder::reserve(std::size_t vertices, std::size_t triangles)
{
    // Three halfedges per triangle is the count when every edge has two faces. Vertices and faces
    // get exactly the counts given.
    reserveFresh(he_, 3 * triangles + 16);
    reserveFresh(outgoing_, vertices);
    reserveFresh(source_, vertices);
    reserveFresh(faceHalfedge_, triangles);
}

int HalfedgeBuilder::addVertex(std::uint32_t source)
{
    // A new vertex has no outgoing halfedge, which counts as boundary. Its index is its place in
    // source_.
    outgoing_.push_back(-1);
    source_.push_back(source);
    return static_cast<int>(source_.size()) - 1;
}

bool HalfedgeBuilder::isBoundaryVertex(int v) const
{
    // A vertex is on the boundary if it is isolated or its outgoing halfedge has no face. Because
    // outgoing stays on the boundary where possible, an outgoing halfedge with a face means the
    // vertex is closed all round.
    const int h = outgoing_[static_cast<std::size_t>(v)];
    return !(h >= 0 && he_[static_cast<std::size_t>(h)].face >= 0);
}

int HalfedgeBuilder::findHalfedge(int from, int to) const
{
    // Turns around from: the next of h's opposite is the following halfedge leaving from. The turn
    // ends back at the start or at an unset next, and gives -1 when no halfedge reaches to.
    const int first = outgoing_[static_cast<std::size_t>(from)];
    if (first < 0)
        return -1;
    int h = first;
    do {
        if (he_[static_cast<std::size_t>(h)].to == to)
            return h;
        h = he_[static_cast<std::size_t>(h ^ 1)].next;
    } while (h != first && h >= 0);
    return -1;
}

int HalfedgeBuilder::newEdge(int from, int to)
{
    // Pushed in pairs from an empty array, so h is even and h^1 is h+1. h runs from→to and h+1
    // runs to→from; neither has a face or links until addTriangle sets them.
    const int h = static_cast<int>(he_.size());
    he_.push_back(Halfedge {-1, -1, to, -1});
    he_.push_back(Halfedge {-1, -1, from, -1});
    return h;
}

void HalfedgeBuilder::setNext(int h, int next)
{
    // Each link is set from both ends, so next and prev always agree.
    he_[static_cast<std::size_t>(h)].next = next;
    he_[static_cast<std::size_t>(next)].prev = h;
}

void HalfedgeBuilder::adjustOutgoing(int v)
{
    // The first boundary halfedge leaving v, turning clockwise from its
    // outgoing halfedge.
    const int first = outgoing_[static_cast<std::size_t>(v)];
    if (first < 0)
        return;
    // If no boundary halfedge is found, the vertex is closed and its outgoing halfedge stays as it
    // was.
    int h = first;
    do {
        if (he_[static_cast<std::size_t>(h)].face < 0) {
            outgoing_[static_cast<std::size_t>(v)] = h;
            return;
        }
        h = he_[static_cast<std::size_t>(h ^ 1)].next;
    } while (h != first && h >= 0);
}

int HalfedgeBuilder::addTriangle(int a, int b, int c)
{
    // Returns the new face's index, or -1 with the builder unchanged: every check and lookup runs
    // before the first newEdge or setNext.
    const int v[3] = {a, b, c};
    int he[3];
    bool isNew[3];
    bool adjust[3] = {false, false, false};
    // Each corner must be on the boundary and each existing edge must lack a face. Otherwise the
    // triangle would be a third face on an edge, or a second fan at a vertex.
    for (int i = 0; i < 3; ++i) {
        if (!isBoundaryVertex(v[i]))
            return -1;  // complex vertex
        he[i] = findHalfedge(v[i], v[(i + 1) % 3]);
        isNew[i] = he[i] < 0;
        if (!isNew[i] && he_[static_cast<std::size_t>(he[i])].face >= 0)
            return -1;  // complex edge
    }

    // Next links are collected and set in order at the end.
    std::pair<int, int> links[18];
    // At most 18 links: up to three per corner in this first loop and up to three per corner in
    // the second, 9 + 9.
    int linkCount = 0;
    // A corner whose two edges both exist but do not follow each other has boundary halfedges
    // between them (the patch). The patch is spliced into the next free gap found turning around
    // the corner, and innerPrev is then linked straight to innerNext.
    for (int i = 0; i < 3; ++i) {
        const int ii = (i + 1) % 3;
        if (isNew[i] || isNew[ii])
            continue;
        const int innerPrev = he[i];
        const int innerNext = he[ii];
        if (he_[static_cast<std::size_t>(innerPrev)].next == innerNext)
            continue;
        // The boundary patch between them moves to a free gap around the
        // corner.
        const int outerPrev = innerNext ^ 1;
        int boundaryPrev = outerPrev;
        do
            boundaryPrev = he_[static_cast<std::size_t>(boundaryPrev)].next ^ 1;
        while (he_[static_cast<std::size_t>(boundaryPrev)].face >= 0);
        if (boundaryPrev == innerPrev)
            return -1;  // no gap to relink the patch into
        const int boundaryNext = he_[static_cast<std::size_t>(boundaryPrev)].next;
        const int patchStart = he_[static_cast<std::size_t>(innerPrev)].next;
        const int patchEnd = he_[static_cast<std::size_t>(innerNext)].prev;
        links[linkCount++] = {boundaryPrev, patchStart};
        links[linkCount++] = {patchEnd, boundaryNext};
        links[linkCount++] = {innerPrev, innerNext};
    }

    // New edges are made only now, after every check has passed.
    for (int i = 0; i < 3; ++i)
        if (isNew[i])
            he[i] = newEdge(v[i], v[(i + 1) % 3]);
    // fh equals the current face count. The face is reached through he[2], the halfedge from c to
    // a.
    const int fh = static_cast<int>(faceHalfedge_.size());
    faceHalfedge_.push_back(he[2]);

    for (int i = 0; i < 3; ++i) {
        const int ii = (i + 1) % 3;
        const int corner = v[ii];
        const int innerPrev = he[i];
        const int innerNext = he[ii];
        // At corner v[ii], innerPrev arrives and innerNext leaves; bit 1 means innerPrev is new,
        // bit 2 means innerNext is new. Example: if only edge a→b exists, corner b has kind 2, c
        // has kind 3 and a has kind 1.
        const int kind = (isNew[i] ? 1 : 0) | (isNew[ii] ? 2 : 0);
        int& out = outgoing_[static_cast<std::size_t>(corner)];
        if (kind != 0) {
            const int outerPrev = innerNext ^ 1;
            const int outerNext = innerPrev ^ 1;
            // Only the arriving edge is new: its opposite outerNext becomes the boundary halfedge
            // leaving the corner, placed after the halfedge that used to lead into innerNext.
            if (kind == 1) {
                links[linkCount++] = {he_[static_cast<std::size_t>(innerNext)].prev, outerNext};
                out = outerNext;
            } else if (kind == 2) {
                const int boundaryNext = he_[static_cast<std::size_t>(innerPrev)].next;
                links[linkCount++] = {outerPrev, boundaryNext};
                out = boundaryNext;
            } else if (out < 0) {
                out = outerNext;
                links[linkCount++] = {outerPrev, outerNext};
            } else {
                const int boundaryNext = out;
                links[linkCount++] = {he_[static_cast<std::size_t>(boundaryNext)].prev, outerNext};
                links[linkCount++] = {outerPrev, boundaryNext};
            }
            links[linkCount++] = {innerPrev, innerNext};
        } else {
            // Both edges existed, and innerNext gets the face now. If it was the corner's outgoing
            // halfedge, another boundary halfedge is looked for once the links are set.
            adjust[ii] = out == innerNext;
        }
        he_[static_cast<std::size_t>(innerPrev)].face = fh;
    }
    // Applied only here, so every next and prev read above saw the links as they were before this
    // triangle.
    for (int k = 0; k < linkCount; ++k)
        setNext(links[k].first, links[k].second);
    for (int i = 0; i < 3; ++i)
        if (adjust[i])
            adjustOutgoing(v[i]);
    return fh;
}

void HalfedgeBuilder::markNonManifold(int face)
{
    nonManifold_.push_back(face);
}

int HalfedgeBuilder::addTriangleOrSplit(int a, int b, int c)
{
    // A refused triangle leaves the builder untouched, so the split below starts from the same
    // state.
    const int face = addTriangle(a, b, c);
    if (face >= 0)
        return face;
    // The mesh cannot take the triangle on the shared vertices (a third
    // face on an edge, a flipped neighbour): it gets vertices of its own.
    const int own0 = addVertex(source(a));
    const int own1 = addVertex(source(b));
    const int own2 = addVertex(source(c));
    // The copies are isolated vertices with no edges between them, so every check passes and this
    // cannot return -1.
    const int split = addTriangle(own0, own1, own2);
    // Recorded so that moveRest marks the face, its corners and its edges as fixed non-manifold.
    markNonManifold(split);
    return split;
}

void HalfedgeBuilder::reserveMesh(OMesh& mesh) const
{
    // Sized from the builder: vertices, half the halfedges as edges, and faces. Each present
    // property's reserved tail is then advised for huge pages before any of it is touched.
    mesh.reserve(source_.size(), he_.size() / 2, faceHalfedge_.size());
    adviseStorage(mesh.property(mesh.points_pph()).data_vector());
    if (mesh.has_vertex_normals())
        adviseStorage(mesh.property(mesh.vertex_normals_pph()).data_vector());
    if (mesh.has_vertex_colors())
        adviseStorage(mesh.property(mesh.vertex_colors_pph()).data_vector());
    if (mesh.has_vertex_texcoords2D())
        adviseStorage(mesh.property(mesh.vertex_texcoords2D_pph()).data_vector());
    if (mesh.has_vertex_status())
        adviseStorage(mesh.property(mesh.vertex_status_pph()).data_vector());
    if (mesh.has_halfedge_status())
        adviseStorage(mesh.property(mesh.halfedge_status_pph()).data_vector());
    if (mesh.has_edge_colors())
        adviseStorage(mesh.property(mesh.edge_colors_pph()).data_vector());
    if (mesh.has_edge_status())
        adviseStorage(mesh.property(mesh.edge_status_pph()).data_vector());
    if (mesh.has_face_normals())
        adviseStorage(mesh.property(mesh.face_normals_pph()).data_vector());
    if (mesh.has_face_colors())
        adviseStorage(mesh.property(mesh.face_colors_pph()).data_vector());
    if (mesh.has_face_status())
        adviseStorage(mesh.property(mesh.face_status_pph()).data_vector());
}

void HalfedgeBuilder::prepareVertices(OMesh& mesh) const
{
    const std::size_t n = source_.size();
    // Colors and texture coordinates are resized to their defaults. Points, normals and status are
    // only made present within the reserved room, not resized.
    if (mesh.has_vertex_colors())
        sizeToDefaults(mesh.property(mesh.vertex_colors_pph()).data_vector(), n);
    if (mesh.has_vertex_texcoords2D())
        sizeToDefaults(mesh.property(mesh.vertex_texcoords2D_pph()).data_vector(), n);
    prepareStorage(mesh.property(mesh.points_pph()).data_vector(), n);
    if (mesh.has_vertex_normals())
        prepareStorage(mesh.property(mesh.vertex_normals_pph()).data_vector(), n);
    if (mesh.has_vertex_status())
        prepareStorage(mesh.property(mesh.vertex_status_pph()).data_vector(), n);
}

void HalfedgeBuilder::prepareEdges(OMesh& mesh) const
{
    // Counted from he_, so this must run before moveRest empties it. Halfedge status takes two
    // entries per edge.
    const std::size_t n = he_.size() / 2;
    if (mesh.has_edge_colors())
        sizeToDefaults(mesh.property(mesh.edge_colors_pph()).data_vector(), n);
    if (mesh.has_edge_status())
        prepareStorage(mesh.property(mesh.edge_status_pph()).data_vector(), n);
    if (mesh.has_halfedge_status())
        prepareStorage(mesh.property(mesh.halfedge_status_pph()).data_vector(), 2 * n);
}

void HalfedgeBuilder::prepareFaces(OMesh& mesh) const
{
    // Counted from faceHalfedge_, so this must run before moveRest empties it.
    const std::size_t n = faceHalfedge_.size();
    if (mesh.has_face_colors())
        sizeToDefaults(mesh.property(mesh.face_colors_pph()).data_vector(), n);
    if (mesh.has_face_normals())
        prepareStorage(mesh.property(mesh.face_normals_pph()).data_vector(), n);
    if (mesh.has_face_status())
        prepareStorage(mesh.property(mesh.face_status_pph()).data_vector(), n);
}

void HalfedgeBuilder::moveRest(OMesh& mesh)
{
    const std::size_t halfedges = he_.size();
    // Making one edge first gives edge(0) a place whose address starts the reserved edge storage.
    if (halfedges >= 2)
        mesh.resize(mesh.n_vertices(), 1, 0);
    prepareEdges(mesh);
    if (halfedges >= 2) {
        // The edge items themselves, reserved with the rest, reached
        // through the first one; after the edge properties that keep their
        // defaults were handed back, so the two are never present at once.
        prepareFreshMemory(&mesh.edge(OMesh::EdgeHandle(0)) + 1,
                           (halfedges / 2 - 1) * sizeof(mesh.edge(OMesh::EdgeHandle(0))));
    }
    mesh.resize(mesh.n_vertices(), halfedges / 2, 0);
    // Builder index h is used as handle h. An unset next or face (-1) is left as the mesh has it.
    for (std::size_t h = 0; h < halfedges; ++h) {
        const OMesh::HalfedgeHandle hh(static_cast<int>(h));
        const Halfedge& e = he_[h];
        mesh.set_vertex_handle(hh, OMesh::VertexHandle(e.to));
        if (e.next >= 0)
            mesh.set_next_halfedge_handle(hh, OMesh::HalfedgeHandle(e.next));
        if (e.face >= 0)
            mesh.set_face_handle(hh, OMesh::FaceHandle(e.face));
    }
    // The halfedge array is freed before the face storage is made present.
    std::vector<Halfedge>().swap(he_);

    prepareFaces(mesh);
    mesh.resize(mesh.n_vertices(), mesh.n_edges(), faceHalfedge_.size());
    for (std::size_t f = 0; f < faceHalfedge_.size(); ++f)
        mesh.set_halfedge_handle(OMesh::FaceHandle(static_cast<int>(f)),
                                 OMesh::HalfedgeHandle(faceHalfedge_[f]));
    std::vector<int>().swap(faceHalfedge_);

    // Each split face is marked fixed non-manifold, and so are its three corners and edges
    // wherever the status property exists.
    for (const int f : nonManifold_) {
        const OMesh::FaceHandle fh(f);
        if (mesh.has_face_status())
            mesh.status(fh).set_fixed_nonmanifold(true);
        for (const OMesh::HalfedgeHandle h : mesh.fh_range(fh)) {
            if (mesh.has_vertex_status())
                mesh.status(mesh.to_vertex_handle(h)).set_fixed_nonmanifold(true);
            if (mesh.has_edge_status())
                mesh.status(mesh.edge_handle(h)).set_fixed_nonmanifold(true);
        }
    }
    std::vector<int>().swap(nonManifold_);
}

}  // namespace ZEL
