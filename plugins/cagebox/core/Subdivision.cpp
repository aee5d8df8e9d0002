#include "plugins/cagebox/core/Subdivision.h"

#include "common/FreshMemory.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/SubdivisionLevel.h"

#include <iostream>
#include <utility>

namespace ZEL {
namespace CageModeling {

namespace {

// Indices of the new vertices: face points, edge points, vertex points.
struct NewVertices {
    int faces;
    int edges;
    int facePoint(int f) const { return f; }
    int edgePoint(int e) const { return faces + e; }
    int vertexPoint(int v) const { return faces + edges + v; }
};

bool hasDeletedElements(const QMesh& mesh)
{
    // A mesh without status bits (a surface) has nothing deleted.
    if (mesh.has_vertex_status())
        for (auto v : mesh.all_vertices())
            if (mesh.status(v).deleted())
                return true;
    if (mesh.has_edge_status())
        for (auto e : mesh.all_edges())
            if (mesh.status(e).deleted())
                return true;
    if (mesh.has_face_status())
        for (auto f : mesh.all_faces())
            if (mesh.status(f).deleted())
                return true;
    return false;
}

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

}  // namespace

Subdivision::~Subdivision() = default;

namespace {

// Work buffers kept between rebuilds, so an interactive drag does not pay
// for fresh memory at every step.
SubdivisionLevel& buffer(int i)
{
    thread_local SubdivisionLevel buffers[2];
    return buffers[i];
}

// Per old half-edge: the new inner edge it makes, or -1 (kept like the
// buffers above).
std::vector<int>& innerEdges()
{
    thread_local std::vector<int> inner;
    return inner;
}

void readCompact(const QMesh& mesh, SubdivisionLevel& level)
{
    if (hasDeletedElements(mesh)) {
        QMesh compact;
        compact.copy_mesh(mesh);
        level.read(compact);
    } else {
        level.read(mesh);
    }
}

}  // namespace

int Subdivision::run(SubdivisionLevel& current, SubdivisionLevel& next, int levels, QMesh& target)
{
    for (int done = 0; done < levels - 1; ++done) {
        if (!subdivideLevel(current, next))
            return done;
        std::swap(current, next);
    }
    return subdivideLastLevel(current, next, target) ? levels : levels - 1;
}

void Subdivision::subdivide(QMesh* mesh, int levels)
{
    if (!mesh || levels <= 0)
        return;
    SubdivisionLevel& current = buffer(0);
    readCompact(*mesh, current);
    const int done = run(current, buffer(1), levels, *mesh);
    if (done > 0 && done < levels)
        current.moveInto(*mesh);
}

void Subdivision::subdivideInto(const QMesh& source, QMesh& target, int levels)
{
    if (&source == &target) {
        subdivide(&target, levels);
        return;
    }
    if (levels <= 0) {
        target.copy_mesh(source);
        return;
    }
    SubdivisionLevel& current = buffer(0);
    readCompact(source, current);
    const int done = run(current, buffer(1), levels, target);
    if (done == levels)
        return;
    if (done > 0)
        current.moveInto(target);
    else
        target.copy_mesh(source);
}

bool Subdivision::placeVertices(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    const int nv = o.faceCount() + o.edgeCount() + o.vertexCount();
    reserveFresh(n.position, nv);
    reserveFresh(n.vertexSmooth, nv);
    n.position.assign(nv, Vec3());
    n.vertexSmooth.assign(nv, 1);
    calcAssociatedVertexOnFace(o, n);
    return calcAssociatedVertexOnEdge(o, n) && calcAssociatedVertexOnVertex(o, n);
}

bool Subdivision::subdivideLevel(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    if (!placeVertices(o, n))
        return false;
    reserveFresh(n.vertexHalfedge, n.position.size());
    n.vertexHalfedge.assign(n.position.size(), -1);
    return connectSubdividedFaces(o, n);
}

bool Subdivision::subdivideLastLevel(const SubdivisionLevel& o, SubdivisionLevel& n, QMesh& mesh)
{
    return placeVertices(o, n) && connectInto(o, n, mesh);
}

void Subdivision::calcAssociatedVertexOnFace(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    const int limit = static_cast<int>(o.to.size());
    for (int f = 0; f < o.faceCount(); ++f) {
        Vec3 sum;
        int k = 0;
        const int start = o.faceHalfedge[f];
        if (start < 0)
            continue;
        int h = start;
        do {
            sum += o.position[o.to[h]];
            ++k;
            h = o.next[h];
        } while (h >= 0 && h != start && k <= limit);
        n.position[f] = sum / k;
    }
}

bool Subdivision::calcAssociatedVertexOnEdge(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    const NewVertices at {o.faceCount(), o.edgeCount()};
    for (int e = 0; e < o.edgeCount(); ++e) {
        const int h = 2 * e;
        const int f1 = o.face[h];
        const int f2 = o.face[h + 1];
        if (f1 < 0 && f2 < 0) {
            std::cout << "Isolated Edge!" << std::endl;
            return false;
        }
        const Vec3 m = (o.position[o.to[h]] + o.position[o.to[h + 1]]) * 0.5;
        Vec3 point = m;
        if (o.edgeSmooth[e] == 1) {
            const Vec3 g = f1 >= 0 && f2 >= 0
                               ? (n.position[at.facePoint(f1)] + n.position[at.facePoint(f2)]) * 0.5
                               : m;
            point = (g + m) * 0.5;
        }
        n.position[at.edgePoint(e)] = point;
    }
    return true;
}

bool Subdivision::calcAssociatedVertexOnVertex(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    const NewVertices at {o.faceCount(), o.edgeCount()};
    const int limit = static_cast<int>(o.to.size());
    for (int v = 0; v < o.vertexCount(); ++v) {
        const Vec3& p = o.position[v];
        const int smooth = o.vertexSmooth[v];
        const int nvp = at.vertexPoint(v);
        n.vertexSmooth[nvp] = smooth;
        Vec3 moved = p;
        const int start = o.vertexHalfedge[v];
        if (smooth > 0 && start >= 0) {
            auto edgePoint = [&](int h) { return n.position[at.edgePoint(h >> 1)]; };
            int nSharp = 0;
            int valence = 0;
            int nBoundary = 0;
            int sharp[2] = {-1, -1};
            int first[2] = {-1, -1};
            Vec3 boundarySum;
            Vec3 neighbourSum;
            int h = start;
            do {
                if (valence < 2)
                    first[valence] = h;
                ++valence;
                neighbourSum += o.position[o.to[h]];
                if (o.edgeSmooth[h >> 1] == 0) {
                    if (nSharp < 2)
                        sharp[nSharp] = h;
                    ++nSharp;
                }
                if (o.face[h] < 0 || o.face[h ^ 1] < 0) {
                    boundarySum += edgePoint(h);
                    ++nBoundary;
                }
                h = o.next[h ^ 1];
            } while (h >= 0 && h != start && valence <= limit);
            if (h < 0) {
                std::cout << "ERROR" << std::endl;
                return false;
            }
            const bool onBoundary = o.face[start] < 0;
            auto boundaryRule = [&]() {
                if (nBoundary == 0) {
                    std::cout << "ERROR" << std::endl;
                    return false;
                }
                moved = (p + boundarySum / nBoundary) * 0.5;
                return true;
            };
            if (nSharp == 2) {
                if (onBoundary) {
                    if (!boundaryRule())
                        return false;
                } else {
                    moved = ((edgePoint(sharp[0]) + edgePoint(sharp[1])) * 0.5 + p) * 0.5;
                }
            } else if (nSharp >= 3) {
                moved = p;
            } else if (onBoundary) {
                if (!boundaryRule())
                    return false;
            } else if (valence == 2) {
                moved = (edgePoint(first[0]) + edgePoint(first[1])) * 0.5;
            } else {
                const double k = 2.0 / valence;
                moved = p * (1.0 - k) + (neighbourSum / valence) * k;
            }
        } else if (smooth > 0) {
            std::cout << "Error:calcAssociatedVertexOnVertex: mesh->valence(vh) == 0" << std::endl;
        }
        n.position[nvp] = moved;
    }
    return true;
}

namespace {

// Where connectQuads writes the new level's connectivity. Each sink gets
// every value before the level is complete; it is only given a level that
// connectQuads has already walked with the CountingSink without a failure.

// Writes nothing: the walk only checks that the level can be made and
// counts its faces.
struct CountingSink {
    void setTo(int, int) { }
    void link(int, int) { }
    void setFace(int, int) { }
    void addFace(int, int) { }
    void setEdgeSmooth(int, int) { }
    void setVertexHalfedge(int, int) { }
};

// Into the tables of a level that further levels read.
struct LevelSink {
    SubdivisionLevel& n;
    void setTo(int h, int v) { n.to[h] = v; }
    void link(int h, int next) { n.next[h] = next; }
    void setFace(int h, int f) { n.face[h] = f; }
    void addFace(int, int h) { n.faceHalfedge.push_back(h); }
    void setEdgeSmooth(int e, int value) { n.edgeSmooth[e] = value; }
    void setVertexHalfedge(int v, int h) { n.vertexHalfedge[v] = h; }
};

// Straight into a mesh sized for the level (resetToSize), for the last
// level: the same mesh as the level tables and SubdivisionLevel::moveInto
// would give, without the tables.
struct MeshSink {
    QMesh& mesh;
    void setTo(int h, int v) { mesh.set_vertex_handle(HH(h), VH(v)); }
    // Sets next's previous half-edge too.
    void link(int h, int next) { mesh.set_next_halfedge_handle(HH(h), HH(next)); }
    void setFace(int h, int f) { mesh.set_face_handle(HH(h), FH(f)); }
    void addFace(int f, int h)
    {
        mesh.set_halfedge_handle(FH(f), HH(h));
        mesh.setFaceSmooth(f, 1);
    }
    void setEdgeSmooth(int e, int value) { mesh.setEdgeSmooth(2 * e, value); }
    void setVertexHalfedge(int v, int h) { mesh.set_halfedge_handle(VH(v), HH(h)); }
};

// Per old half-edge: the new inner edge it makes (edge point to face
// point), numbered after the edges that halve the old ones, or -1 outside
// any face. Returns how many there are.
int numberInnerEdges(const SubdivisionLevel& o, std::vector<int>& inner)
{
    const int oldHalfedges = static_cast<int>(o.to.size());
    reserveFresh(inner, oldHalfedges);
    inner.assign(oldHalfedges, -1);
    int innerCount = 0;
    for (int h = 0; h < oldHalfedges; ++h)
        if (o.face[h] >= 0)
            inner[h] = oldHalfedges + innerCount++;
    return innerCount;
}

// The connectivity of the level after o, into sink: new edges per old
// half-edge h the half of its edge at h's start (edge h, from the vertex
// point to the edge point), then the inner edges (see numberInnerEdges);
// quads vertex by vertex around each old vertex. Returns the number of
// faces, or -1 when the level cannot be completed (the sink may have been
// given values by then).
template <typename Sink>
int connectQuads(const SubdivisionLevel& o, const std::vector<int>& inner, Sink&& sink)
{
    const NewVertices at {o.faceCount(), o.edgeCount()};
    const int oldHalfedges = static_cast<int>(o.to.size());
    for (int h = 0; h < oldHalfedges; ++h) {
        // Half edge: vertex point of from(h) -> edge point of h's edge.
        sink.setTo(2 * h, at.edgePoint(h >> 1));
        sink.setTo(2 * h + 1, at.vertexPoint(o.from(h)));
        sink.setEdgeSmooth(h, o.edgeSmooth[h >> 1]);
        if (inner[h] >= 0) {
            // Inner edge: edge point -> face point.
            sink.setTo(2 * inner[h], at.facePoint(o.face[h]));
            sink.setTo(2 * inner[h] + 1, at.edgePoint(h >> 1));
            sink.setEdgeSmooth(inner[h], 1);
        }
    }
    // Quads, vertex by vertex around each vertex.
    int faces = 0;
    const int limit = oldHalfedges;
    for (int v = 0; v < o.vertexCount(); ++v) {
        const int start = o.vertexHalfedge[v];
        if (start < 0)
            continue;
        int h = start;
        int steps = 0;
        do {
            const int g = h ^ 1;  // ends at v
            if (o.face[g] >= 0) {
                const int ng = o.next[g];  // leaves v in that face
                if (ng < 0 || inner[ng] < 0)
                    return -1;
                const int q[4] = {2 * ng, 2 * inner[ng], 2 * inner[g] + 1, 2 * h + 1};
                for (int k = 0; k < 4; ++k) {
                    sink.link(q[k], q[(k + 1) % 4]);
                    sink.setFace(q[k], faces);
                }
                sink.addFace(faces, q[3]);
                ++faces;
            }
            h = o.next[g];
            ++steps;
        } while (h >= 0 && h != start && steps <= limit);
        if (h < 0)
            return -1;
    }
    // Boundary: each old boundary half-edge a -> b becomes a -> e -> b.
    for (int hb = 0; hb < oldHalfedges; ++hb) {
        if (o.face[hb] >= 0)
            continue;
        const int after = o.next[hb];
        if (after < 0)
            return -1;
        sink.link(2 * hb, 2 * (hb ^ 1) + 1);
        sink.link(2 * (hb ^ 1) + 1, 2 * after);
    }
    // Outgoing half-edges, boundary ones on the boundary.
    for (int f = 0; f < o.faceCount(); ++f)
        sink.setVertexHalfedge(at.facePoint(f), 2 * inner[o.faceHalfedge[f]] + 1);
    for (int e = 0; e < o.edgeCount(); ++e) {
        const int h = 2 * e;
        int out;
        if (o.face[h] < 0)
            out = 2 * (h + 1) + 1;  // edge point -> b along the boundary
        else if (o.face[h + 1] < 0)
            out = 2 * h + 1;
        else
            out = 2 * inner[h];
        sink.setVertexHalfedge(at.edgePoint(e), out);
    }
    for (int v = 0; v < o.vertexCount(); ++v) {
        const int start = o.vertexHalfedge[v];
        sink.setVertexHalfedge(at.vertexPoint(v), start >= 0 ? 2 * start : -1);
    }
    return faces;
}

}  // namespace

bool Subdivision::connectSubdividedFaces(const SubdivisionLevel& o, SubdivisionLevel& n)
{
    std::vector<int>& inner = innerEdges();
    const int edges = static_cast<int>(o.to.size()) + numberInnerEdges(o, inner);
    for (std::vector<int>* perHalfedge : {&n.to, &n.next, &n.face})
        reserveFresh(*perHalfedge, 2 * edges);
    reserveFresh(n.edgeSmooth, edges);
    reserveFresh(n.faceHalfedge, edges - static_cast<int>(o.to.size()));
    n.to.assign(2 * edges, -1);
    n.next.assign(2 * edges, -1);
    n.face.assign(2 * edges, -1);
    n.edgeSmooth.assign(edges, 1);
    n.faceHalfedge.clear();
    return connectQuads(o, inner, LevelSink {n}) >= 0;
}

bool Subdivision::connectInto(const SubdivisionLevel& o, SubdivisionLevel& n, QMesh& mesh)
{
    std::vector<int>& inner = innerEdges();
    const int edges = static_cast<int>(o.to.size()) + numberInnerEdges(o, inner);
    const int faces = connectQuads(o, inner, CountingSink {});
    if (faces < 0)
        return false;
    // From here on nothing fails: the mesh takes the positions and flags
    // and gets the connectivity.
    mesh.resetToSizeTaking(n.position, n.vertexSmooth, edges, faces);
    connectQuads(o, inner, MeshSink {mesh});
    return true;
}

}  // namespace CageModeling
}  // namespace ZEL
