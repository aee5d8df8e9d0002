#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZEL {
namespace BMesh {

// Polygonises the zero level of a sampled scalar field (positive inside) with
// Marching Cubes 33 (Lewiner, Lopes, Vieira and Tavares, 2003): the published
// case and sub-case tables (MarchingCubes33Tables.h), the face tests on
// ambiguous faces, the interior tests and the extra vertex inside the cube.
//
// One vertex per grid edge whose ends differ in sign, shared by every cube
// around the edge. A face test looks at the face's four values alone and
// decides a tie (saddle exactly at the level) as "separated" whichever cube
// asks, so the two cubes sharing a face always agree: the surface is closed,
// manifold and consistently oriented wherever the field does not reach the
// grid's boundary with positive values.
//
// Triangles are wound clockwise seen from outside (the caller reverses them).
// Sample values whose magnitude is below 1.1920929e-7 count as 1.1920929e-7.
// Like the published implementation, the run prints on standard output when
// its buffers grow ("%d allocated vertices" / "%d allocated triangles", from
// 65536 each), "Marching Cubes end: cpu %ld" when it ends, and any
// inconsistency it meets (an invalid triangle, an impossible case 13, an
// invalid face code, edge or ambiguous case), followed by the cube's values;
// none of them stops the run.
class MarchingCubes {
public:
    // The published tilings, one per case and sub-case. A trailing underscore
    // marks the tiling seen from the other side.
    enum Tiling {
        None,
        T1, T2, T3_1, T3_2, T4_1_1, T4_1_2, T5, T6_1_1, T6_1_2, T6_2,
        T7_1, T7_2, T7_3, T7_4_1, T7_4_2, T8, T9,
        T10_1_1, T10_1_1_, T10_1_2, T10_2, T10_2_, T11,
        T12_1_1, T12_1_1_, T12_1_2, T12_2, T12_2_,
        T13_1, T13_1_, T13_2, T13_2_, T13_3, T13_3_, T13_4, T13_5_1, T13_5_2, T14,
        TilingCount
    };

    // One cube's triangulation. edges points into the tables: 3 *
    // triangleCount codes, 0..11 for the cube edges (numbered as in
    // MarchingCubes33Tables.h), 12 for the vertex inside the cube.
    struct CubeTiling {
        int caseNumber = 0;
        Tiling tiling = None;
        const signed char* edges = nullptr;
        int triangleCount = 0;
    };

    // The value a cube corner takes: v, or 1.1920929e-7 when |v| is smaller.
    static float cornerValue(float v);

    // Classifies a cube whose corner values (cornerValue applied, corner
    // order of MarchingCubes33Tables.h) are given, running the face and
    // interior tests its case needs. Prints the diagnostics it meets.
    static CubeTiling tileCube(const float values[8]);

    // data: nx * ny * nz samples, sample (i, j, k) at i + nx * (j + ny * k),
    // located at origin + (i, j, k) * cellSize. Counts the triangles as it
    // makes them and stops at the first cube whose triangles would take the
    // count past maxTriangles: it then returns false, with the lists holding
    // what came before (at most maxTriangles triangles, in a buffer that
    // never grows past that, and the vertices of the cubes they come from),
    // and prints no end line. Returns true when the whole surface was made.
    bool run(const float* data, int nx, int ny, int nz, const double origin[3], double cellSize,
             size_t maxTriangles = SIZE_MAX);

    // x, y, z per vertex, in creation order.
    std::vector<float> vertices;
    // Three vertex indices per triangle; -1 where a table named an edge the
    // surface does not cross (reported as an invalid triangle).
    std::vector<int> triangles;

    size_t vertexCount() const { return vertices.size() / 3; }
    size_t triangleCount() const { return triangles.size() / 3; }

private:
    void addTriangle(int a, int b, int c, const float cube[8], size_t maxTriangles);
    int addVertex(double x, double y, double z);

    size_t vertexCapacity = 0;
    size_t triangleCapacity = 0;
};

}  // namespace BMesh
}  // namespace ZEL
