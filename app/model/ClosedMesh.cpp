#include "app/model/ClosedMesh.h"

#include "app/model/GeometryOnlyMesh.h"
#include "app/model/ReleaseStorage.h"
#include "common/FreshMemory.h"

#include <cstdint>

namespace ZEL {

namespace {

// Corner k of triangle t is the start of halfedge 3t + k; the next one of
// the triangle starts at its next corner.
inline size_t nextCorner(size_t i)
{
    return i % 3 == 2 ? i - 2 : i + 1;
}

// The whole 2 MB pages inside the array of count elements at first are
// asked for as large pages (see common/FreshMemory.h).
template <typename T> void preferLargePages(const T* first, size_t count)
{
    adviseHugePages(first, count * sizeof(T));
}

// Makes room in mesh for nv vertices, ne edges and nf faces, its large
// arrays preferring large pages, then sizes it to them.
void sizeMesh(OMesh& mesh, size_t nv, size_t ne, size_t nf)
{
    mesh.reserve(nv, ne, nf);
    // One element of each makes every array's storage addressable before
    // the rest of it is touched.
    mesh.resize(1, 1, 1);
    const OMesh::VertexHandle v(0);
    const OMesh::HalfedgeHandle h(0);
    const OMesh::EdgeHandle e(0);
    const OMesh::FaceHandle f(0);
    preferLargePages(&mesh.vertex(v), nv);
    preferLargePages(&mesh.point(v), nv);
    preferLargePages(&mesh.normal(v), nv);
    preferLargePages(&mesh.status(v), nv);
    preferLargePages(&mesh.edge(e), ne);
    preferLargePages(&mesh.status(h), 2 * ne);
    preferLargePages(&mesh.status(e), ne);
    preferLargePages(&mesh.face(f), nf);
    preferLargePages(&mesh.normal(f), nf);
    preferLargePages(&mesh.status(f), nf);
    mesh.resize(nv, ne, nf);
}

}  // namespace

std::shared_ptr<OMesh> ClosedMesh::build(const std::vector<Vec3>& points,
                                         const std::vector<int>& corners)
{
    const size_t nv = points.size();
    const size_t nh = corners.size();
    if (nh == 0 || nh % 3 != 0 || nh % 2 != 0 || nv == 0 || nh > INT32_MAX)
        return nullptr;
    for (size_t i = 0; i < nh; ++i) {
        const int c = corners[i];
        if (c < 0 || static_cast<size_t>(c) >= nv || c == corners[nextCorner(i)])
            return nullptr;
    }

    // The halfedges leaving each vertex, grouped by vertex.
    std::vector<uint32_t> first(nv + 1, 0);
    for (int c : corners)
        ++first[static_cast<size_t>(c) + 1];
    for (size_t v = 0; v < nv; ++v) {
        if (first[v + 1] == 0)
            return nullptr;  // an unused point
        first[v + 1] += first[v];
    }
    std::vector<uint32_t> leaving(nh);
    {
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < nh; ++i)
            leaving[fill[static_cast<size_t>(corners[i])]++] = static_cast<uint32_t>(i);
    }

    // Pairs each halfedge u -> v with the only halfedge v -> u; edge e
    // holds mesh halfedges 2e (the lower-numbered triangle's) and 2e + 1.
    std::vector<int> meshHalfedge(nh, -1);
    int edges = 0;
    for (size_t i = 0; i < nh; ++i) {
        if (meshHalfedge[i] >= 0)
            continue;
        const size_t u = static_cast<size_t>(corners[i]);
        const int v = corners[nextCorner(i)];
        for (uint32_t j = first[u]; j < first[u + 1]; ++j)
            if (leaving[j] != i && corners[nextCorner(leaving[j])] == v)
                return nullptr;  // u -> v twice
        size_t opposite = nh;
        const size_t vu = static_cast<size_t>(v);
        for (uint32_t j = first[vu]; j < first[vu + 1]; ++j)
            if (corners[nextCorner(leaving[j])] == static_cast<int>(u)) {
                if (opposite != nh)
                    return nullptr;  // v -> u twice
                opposite = leaving[j];
            }
        if (opposite == nh)
            return nullptr;  // an open edge
        meshHalfedge[i] = 2 * edges;
        meshHalfedge[opposite] = 2 * edges + 1;
        ++edges;
    }
    releaseStorage(leaving);
    if (static_cast<size_t>(edges) * 2 != nh)
        return nullptr;

    auto mesh = makeGeometryOnlyMesh();
    const size_t nf = nh / 3;
    sizeMesh(*mesh, nv, static_cast<size_t>(edges), nf);
    for (size_t v = 0; v < nv; ++v)
        mesh->set_point(OMesh::VertexHandle(static_cast<int>(v)), points[v]);
    for (size_t f = 0; f < nf; ++f) {
        const OMesh::FaceHandle fh(static_cast<int>(f));
        OMesh::HalfedgeHandle h[3];
        for (int k = 0; k < 3; ++k)
            h[k] = OMesh::HalfedgeHandle(meshHalfedge[3 * f + k]);
        // As the mesh library does it: the face's halfedge is the one into
        // its first corner, so walks round the face start at that corner.
        mesh->set_halfedge_handle(fh, h[2]);
        for (int k = 0; k < 3; ++k) {
            mesh->set_face_handle(h[k], fh);
            mesh->set_next_halfedge_handle(h[k], h[(k + 1) % 3]);
            mesh->set_vertex_handle(h[k], OMesh::VertexHandle(corners[3 * f + (k + 1) % 3]));
            mesh->set_halfedge_handle(OMesh::VertexHandle(corners[3 * f + k]), h[k]);
        }
    }

    // A vertex where two fans meet only at their tip has more halfedges
    // leaving it than one turn round it passes.
    for (size_t v = 0; v < nv; ++v) {
        const OMesh::HalfedgeHandle start
            = mesh->halfedge_handle(OMesh::VertexHandle(static_cast<int>(v)));
        OMesh::HalfedgeHandle h = start;
        uint32_t turn = 0;
        do {
            h = mesh->next_halfedge_handle(mesh->opposite_halfedge_handle(h));
            ++turn;
        } while (h != start && turn <= first[v + 1] - first[v]);
        if (turn != first[v + 1] - first[v])
            return nullptr;
    }
    return mesh;
}

}  // namespace ZEL
