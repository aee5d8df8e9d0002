/*
 * Implements OMesh's bounding-box fit and its index-based accessors, all of which reach points
 * through handles built from plain indices.
 */
#include "common/OMesh.h"

namespace ZEL {

void OMesh::fitToSize(double size)
{
    const int n = static_cast<int>(n_vertices());
    if (n == 0)
        return;
    Vec3 lower = point(VertexHandle(0));
    Vec3 upper = lower;
    for (int i = 1; i < n; ++i) {
        const Vec3& p = point(VertexHandle(i));
        lower.minimize(p);
        upper.maximize(p);
    }
    // For example, a box (0,0,0)–(2,1,0) fitted to size 10 gives centre (1,0.5,0), e 2 and k 5, so
    // corner (2,1,0) moves to (5,2.5,0).
    const Vec3 centre = (lower + upper) * 0.5;
    const Vec3 extent = upper - lower;
    double e = extent.raw(0);
    if (extent.raw(1) > e)
        e = extent.raw(1);
    if (extent.raw(2) > e)
        e = extent.raw(2);
    // The negated test also catches a NaN extent.
    if (!(e > 0.0))
        return;  // a single point has no size to fit
    const double k = size / e;
    for (int i = 0; i < n; ++i) {
        Vec3& p = point(VertexHandle(i));
        p = k * (p - centre);
    }
}

Vec3 OMesh::vertexPoint(int i) const
{
    return point(VertexHandle(i));
}

Vec<3, int> OMesh::faceVertexIndices(int f) const
{
    Vec<3, int> r;
    HalfedgeHandle h = halfedge_handle(FaceHandle(f));
    // Only three corners are read; any further corners of a polygon are ignored.
    for (int k = 0; k < 3; ++k) {
        r.raw(k) = to_vertex_handle(h).idx();
        h = next_halfedge_handle(h);
    }
    return r;
}

}  // namespace ZEL
