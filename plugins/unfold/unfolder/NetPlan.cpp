/*
 * Predicts the vertex and half-edge numbers a net will have once planned triangles are added, so
 * positions and outline edges can be worked out and tested before the mesh changes. Numbers below
 * the net's current counts are read from the mesh; higher ones are derived from the planned faces
 * in the order they were planned.
 */
#include "plugins/unfold/unfolder/NetPlan.h"

namespace ZEL {

NetPlan::NetPlan(const OMesh& net)
    : net(net),
      vertices(static_cast<int>(net.n_vertices())),
      halfedges(static_cast<int>(net.n_halfedges()))
{
}

Vec3 NetPlan::point(int v) const
{
    // E.g. with 6 net vertices, vertex 7 is the corner of planned face 1.
    return v < vertices ? net.point(OMesh::VertexHandle(v)) : planned[v - vertices].corner;
}

// Planned half-edge i (counted from the first new one) of face i / 4:
// a->x, x->a, x->b, b->x.
int NetPlan::from(int h) const
{
    // Example: with 12 half-edges, h = 17 gives i = 5, face 1, slot 1 (x->a), so from returns x =
    // V + 1.
    if (h < halfedges)
        return net.from_vertex_handle(OMesh::HalfedgeHandle(h)).idx();
    const int i = h - halfedges;
    const Face& f = planned[i / 4];
    const int x = vertices + i / 4;
    switch (i % 4) {
    case 0:
        return f.a;
    case 3:
        return f.b;
    default:
        return x;
    }
}

int NetPlan::to(int h) const
{
    if (h < halfedges)
        return net.to_vertex_handle(OMesh::HalfedgeHandle(h)).idx();
    const int i = h - halfedges;
    const Face& f = planned[i / 4];
    const int x = vertices + i / 4;
    switch (i % 4) {
    case 1:
        return f.a;
    case 2:
        return f.b;
    default:
        return x;
    }
}

int NetPlan::cornerOpposite(int h) const
{
    // In a triangle the next half-edge ends at the third corner.
    if (h < halfedges)
        return net.to_vertex_handle(net.next_halfedge_handle(OMesh::HalfedgeHandle(h))).idx();
    const int i = h - halfedges;
    const Face& f = planned[i / 4];
    // Only slots 0 and 2, the two half-edges that lie inside the new face, have a face of their
    // own.
    return i % 4 == 0 ? f.b : f.a;  // a->x faces b, x->b faces a
}

std::pair<int, int> NetPlan::addFace(const Face& face)
{
    // Each planned face takes four half-edge numbers, which holds only because it adds exactly two
    // new edges; face k therefore starts at halfedges + 4k.
    const int first = halfedges + 4 * static_cast<int>(planned.size());
    planned.push_back(face);
    return {first, first + 2};
}

}  // namespace ZEL
