/*
 * Turns a skeleton into a smoothed, lit triangle mesh. buildSkeletonSurface checks the ball limit,
 * then lets IsoSurfaceGrid prepare, estimate, sample and extract. It releases the grid and passes
 * the coordinate and index lists to assembleSurface, then runs smoothOnce before computing
 * normals. Each failing stage maps to one SurfaceResult status, and every failing path leaves the
 * mesh cleared.
 */
#include "plugins/skelmesh/core/SurfaceBuilder.h"

#include "common/OMesh.h"
#include "plugins/skelmesh/core/IsoSurfaceGrid.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"

#include <new>
#include <vector>

namespace ZEL {
namespace BMesh {

void assembleSurface(const double* xs, const double* ys, const double* zs, size_t vertexCount, const int* indices,
                     size_t triangleCount, OMesh& mesh)
{
    mesh.clear();
    // A closed triangle surface has about three edges per vertex (E = 3V − 6 for a sphere-like
    // one), hence the edge estimate.
    mesh.reserve(vertexCount, vertexCount * 3, triangleCount);
    for (size_t v = 0; v < vertexCount; ++v)
        mesh.add_vertex(Vec3(xs[v], ys[v], zs[v]));
    // Converted once so indices compare as signed ints; with 4 vertices an index of 4 or −1 drops
    // its whole triangle.
    const int n = int(vertexCount);
    for (size_t t = 0; t < triangleCount; ++t) {
        const int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
            continue;
        // Swapping b and c turns the polygoniser's clockwise order into the counter-clockwise
        // order from which the mesh derives outward face normals.
        mesh.add_face(OMesh::VertexHandle(a), OMesh::VertexHandle(c), OMesh::VertexHandle(b));
    }
}

void smoothOnce(OMesh& mesh, double factor)
{
    for (auto vh : mesh.vertices()) {
        Vec3 sum(0.0, 0.0, 0.0);
        int count = 0;
        // Each outgoing halfedge reaches one neighbour, so count ends as the vertex's valence.
        for (auto heh : mesh.voh_range(vh)) {
            sum += mesh.point(mesh.to_vertex_handle(heh));
            ++count;
        }
        // An isolated vertex has no neighbours to average, and dividing by zero is avoided; it
        // stays put.
        if (count == 0)
            continue;
        const Vec3 p = mesh.point(vh);
        // With p = (0,0,0), a neighbour average of (1,0,0) and factor 0.3, the vertex moves to
        // (0.3,0,0).
        mesh.set_point(vh, p + (sum / double(count) - p) * factor);
    }
}

SurfaceResult buildSkeletonSurface(SkeletonBalls& skeleton, OMesh& mesh)
{
    return buildSkeletonSurface(skeleton, mesh, IsoSurfaceGrid::defaultBudgetBytes);
}

SurfaceResult buildSkeletonSurface(SkeletonBalls& skeleton, OMesh& mesh, size_t budgetBytes, size_t maxTriangles)
{
    SurfaceResult result;
    mesh.clear();
    // Checked outside the try block, so a refused skeleton never allocates a grid.
    if (!skeleton.withinBallLimit()) {
        result.status = SurfaceResult::TooDetailed;
        return result;
    }
    try {
        IsoSurfaceGrid grid;
        if (!grid.prepare(skeleton, budgetBytes)) {
            result.status = SurfaceResult::EmptySkeleton;
            return result;
        }
        // Written as a negated <= so that a NaN estimate also counts as too detailed.
        if (!(grid.estimatedTriangles() <= double(maxTriangles))) {
            result.status = SurfaceResult::TooDetailed;
            return result;
        }
        grid.sample();
        result.cellSize = grid.cellSize;
        result.cellEnlarged = grid.cellEnlarged();
        for (int a = 0; a < 3; ++a)
            result.cellCount[a] = grid.cellCount[a];
        std::vector<double> xs, ys, zs;
        std::vector<int> indices;
        int triangles = 0;
        // Returns false when extraction stopped at maxTriangles; the lists then hold only part of
        // the surface.
        const bool whole = grid.extractMesh(xs, ys, zs, triangles, indices, maxTriangles);
        // Placed before the completeness check, so the grid is released on both paths.
        grid.release();
        if (!whole) {
            result.status = SurfaceResult::TooDetailed;
            return result;
        }
        assembleSurface(xs.data(), ys.data(), zs.data(), xs.size(), indices.data(), size_t(triangles), mesh);
    } catch (const std::bad_alloc&) {
        // The allocation may fail while assembleSurface is filling the mesh, so the mesh is
        // cleared here too.
        mesh.clear();
        result.status = SurfaceResult::OutOfMemory;
        return result;
    }
    // Reached with no faces when the grid gave no triangles or assembleSurface dropped them all.
    if (mesh.n_faces() == 0) {
        mesh.clear();
        result.status = SurfaceResult::EmptySurface;
        return result;
    }
    // Smoothing needs the mesh's connectivity, and normals come after it because it moves the
    // points.
    smoothOnce(mesh, 0.3);
    mesh.update_face_normals();
    mesh.update_vertex_normals();
    result.status = SurfaceResult::Ok;
    return result;
}

}  // namespace BMesh
}  // namespace ZEL
