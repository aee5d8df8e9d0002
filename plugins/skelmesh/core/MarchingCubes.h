#pragma once

#include <cstddef>
#include <vector>

namespace ZEL {
namespace BMesh {

// Polygonises the zero level of a sampled scalar field (positive inside)
// into a closed, consistently oriented triangle mesh.
//
// Method: one vertex per grid edge whose ends differ in sign (shared by all
// cubes around the edge). In each cube, every face contributes the segments
// joining its crossed edges; a face with four crossings is resolved by the
// asymptotic decider on its bilinear interpolant, evaluated from the face's
// four values alone, so both cubes sharing the face join the same edges.
// The segments close into loops; a loop of three or four vertices becomes
// one or two triangles, a longer loop a fan around an extra vertex at the
// loop's centroid. Shared edge vertices and face-consistent loops make the
// result watertight and manifold wherever the field does not touch the
// grid boundary with positive values.
//
// Triangles are wound clockwise seen from outside (the caller reverses them).
// Sample values whose magnitude is below 1.1920929e-7 count as 1.1920929e-7.
class MarchingCubes {
public:
    // data: nx * ny * nz samples, sample (i, j, k) at i + nx * (j + ny * k),
    // located at origin + (i, j, k) * cellSize.
    void run(const float* data, int nx, int ny, int nz, const double origin[3], double cellSize);

    // x, y, z per vertex, in creation order.
    std::vector<float> vertices;
    // Three vertex indices per triangle.
    std::vector<int> triangles;

    size_t vertexCount() const { return vertices.size() / 3; }
    size_t triangleCount() const { return triangles.size() / 3; }
};

}  // namespace BMesh
}  // namespace ZEL
