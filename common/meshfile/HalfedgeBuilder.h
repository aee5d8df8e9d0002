#pragma once

#include "common/OMesh.h"

#include <cstdint>
#include <vector>

namespace ZEL {

// Builds a triangle mesh's connectivity in plain arrays, exactly as the mesh
// library's add_vertex and add_face would build it in the mesh (the same
// numbering of vertices, halfedges and faces, the same next links and
// outgoing halfedges, the same refusals), then moves it into a mesh in one
// go.
//
// The mesh grows every per-element property one element at a time, each
// growth a call per property that zero-fills the new element; for a file
// of a million triangles that is most of the time of building it. Here the
// mesh is sized once, at the end, and the properties a reader leaves at
// their default (colours, texture coordinates) are given back to the
// system as they are sized, so their pages cost nothing until something
// writes them.
class HalfedgeBuilder {
public:
    // Room for about this many vertices and triangles.
    void reserve(std::size_t vertices, std::size_t triangles);

    // A new vertex that takes its position from source (an index the caller
    // resolves in moveInto()); returns its number.
    int addVertex(std::uint32_t source);

    // The triangle a, b, c (distinct vertices) as add_face adds it; -1, and
    // nothing changed, when the library's add_face would refuse it (a
    // complex vertex or edge, or a patch that cannot be relinked).
    int addTriangle(int a, int b, int c);

    // Marks the triangle, its edges and its vertices non-manifold (a
    // triangle split off on vertices of its own).
    void markNonManifold(int face);

    // The triangle a, b, c (distinct vertices) as the library's importer
    // adds a face: on the shared vertices when the mesh can take it there,
    // else on three new vertices with the same sources, marked
    // non-manifold. Returns the face's number.
    int addTriangleOrSplit(int a, int b, int c);

    int vertexCount() const { return static_cast<int>(source_.size()); }
    int faceCount() const { return static_cast<int>(faceHalfedge_.size()); }
    std::uint32_t source(int vertex) const { return source_[static_cast<std::size_t>(vertex)]; }

    // Moves the connectivity into mesh, which must be empty, with the
    // point of each vertex from point(source); the builder is left empty.
    template <class PointOf> void moveInto(OMesh& mesh, const PointOf& point)
    {
        reserveMesh(mesh);
        prepareVertices(mesh);
        mesh.resize(source_.size(), 0, 0);
        for (std::size_t v = 0; v < source_.size(); ++v) {
            const OMesh::VertexHandle vh(static_cast<int>(v));
            mesh.set_point(vh, point(source_[v]));
            mesh.set_halfedge_handle(vh, OMesh::HalfedgeHandle(outgoing_[v]));
        }
        std::vector<std::uint32_t>().swap(source_);
        std::vector<int>().swap(outgoing_);
        moveRest(mesh);
    }

private:
    bool isBoundaryVertex(int v) const;
    int findHalfedge(int from, int to) const;
    int newEdge(int from, int to);
    void setNext(int h, int next);
    void adjustOutgoing(int v);
    // Reserves the whole mesh, its storage not yet touched, backed by huge
    // pages where the system has them.
    void reserveMesh(OMesh& mesh) const;
    // Each just before the mesh is resized to that many vertices, edges or
    // faces: sizes the properties that keep their defaults and hands their
    // pages back (a resize to fewer would drop them again), and makes the
    // storage of the properties the resize writes present at once. One
    // kind at a time, so no storage is present before it is needed.
    void prepareVertices(OMesh& mesh) const;
    void prepareEdges(OMesh& mesh) const;
    void prepareFaces(OMesh& mesh) const;
    // Halfedges, edges, faces and the marks.
    void moveRest(OMesh& mesh);

    // Halfedges 2e and 2e + 1 make edge e. Their links side by side: a
    // walk around a vertex reads one cache line per step.
    struct Halfedge {
        int next;
        int prev;
        int to;
        int face;
    };
    std::vector<Halfedge> he_;
    // Per vertex.
    std::vector<int> outgoing_;
    std::vector<std::uint32_t> source_;
    // Per face.
    std::vector<int> faceHalfedge_;
    std::vector<int> nonManifold_;
};

}  // namespace ZEL
