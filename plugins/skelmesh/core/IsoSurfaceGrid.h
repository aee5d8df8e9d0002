#pragma once

#include "common/Vec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZEL {
namespace BMesh {

class SkeletonBalls;

// The metaball field of a skeleton sampled on a regular grid. Every node and
// inner ball of radius r adds (1 - d^2 / R^2)^2 within R = 1.5 r of its
// centre; the stored sample is the sum minus isoLevel (0.1), as a float, so
// the surface is the zero level and the inside is positive.
//
// The grid box comes from the nodes alone: their centres' bounds widened by
// (1.5 + 0.1) times the largest node radius. The cell is 0.02 unless the
// per-sample arrays (a double accumulator and the float samples, 12 bytes a
// sample) would exceed the memory budget; then it grows just enough to fit.
class IsoSurfaceGrid {
public:
    static constexpr double radiusScale = 1.5;
    static constexpr double isoLevel = 0.1;
    static constexpr double defaultCellSize = 0.02;
    static constexpr size_t bytesPerSample = sizeof(double) + sizeof(float);
    static constexpr size_t defaultBudgetBytes = size_t(1) << 30;

    // Grid of `centres` / `radii` (the nodes) for a cell of defaultCellSize,
    // or larger when the budget demands. False for an empty skeleton or a
    // non-finite box; nothing is allocated.
    bool plan(const std::vector<Vec3>& centres, const std::vector<double>& radii,
              size_t budgetBytes = defaultBudgetBytes);

    // The balls of a skeleton on their grid, not sampled yet: plan from the
    // nodes (printing "slotGenerateMesh01:nx ny nz"), rebuild the inner
    // balls and list every ball in centres / radii. False when the plan
    // fails.
    bool prepare(SkeletonBalls& skeleton, size_t budgetBytes = defaultBudgetBytes);
    // Samples the prepared balls by splatting (printing "setData_default"
    // first), reporting progress through the current ProgressTool.
    // std::bad_alloc passes through.
    void sample();
    // Whole set-up for a skeleton: prepare, then sample. False when the
    // plan fails.
    bool setUp(SkeletonBalls& skeleton, size_t budgetBytes = defaultBudgetBytes);

    // The surfaces' triangles bound the work and memory of a build (about
    // 200 bytes each on the way to the mesh): a skeleton whose balls would
    // give more than this on their grid is refused before sampling, and a
    // surface that gives more all the same is stopped as its triangles are
    // made (extractMesh). Drawn figures give a few hundred thousand; 9,999
    // balls in rows across 500 units gave 18 million in 4.4 GB.
    static constexpr size_t maxTriangles = 4000000;
    // About how many triangles extractMesh gives for the prepared balls
    // (centres / radii) on the planned grid, found without sampling: each
    // ball fills the cells of a coarse grid (at most about two million
    // cells, each one or more grid cells wide) that lie within the radius
    // where its field alone reaches the iso level, and the cell of its
    // centre; the surface crosses about as many grid cells as fit on the
    // filled cells' open faces, and gives two triangles in each. Close to
    // the real count for shapes wider than a coarse cell, above it for
    // finer ones.
    double estimatedTriangles() const;

    // The field at p for the balls, minus isoLevel.
    static double fieldValue(const Vec3& p, const std::vector<Vec3>& centres, const std::vector<double>& radii);

    // Fills samples by adding each ball, in list order, over its support
    // only. Equal, sample for sample, to sampleByLoop.
    void sampleBySplatting(const std::vector<Vec3>& centres, const std::vector<double>& radii, bool reportProgress);
    // Reference: fieldValue at every sample.
    void sampleByLoop(const std::vector<Vec3>& centres, const std::vector<double>& radii);

    // Polygonises the zero level: vertex coordinates and 3 * triangleCount
    // indices (wound clockwise seen from outside). The lists are emptied
    // first. Returns false, with the lists empty, when the surface has more
    // than maxTriangles triangles: the polygoniser stops at the first cube
    // that passes the count (MarchingCubes::run).
    bool extractMesh(std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& zs, int& triangleCount,
                     std::vector<int>& indices, size_t maxTriangles = SIZE_MAX) const;

    // Position of sample (i, j, k).
    Vec3 samplePosition(int i, int j, int k) const
    {
        return Vec3(origin[0] + i * cellSize, origin[1] + j * cellSize, origin[2] + k * cellSize);
    }
    size_t sampleCount() const { return size_t(cellCount[0]) * cellCount[1] * cellCount[2]; }
    size_t index(int i, int j, int k) const { return i + size_t(cellCount[0]) * (j + size_t(cellCount[1]) * k); }
    // Whether plan() had to enlarge the cell.
    bool cellEnlarged() const { return cellSize > defaultCellSize; }
    // Frees the samples.
    void release();

    Vec3 origin;
    Vec3 extent;
    double cellSize = defaultCellSize;
    int cellCount[3] = {0, 0, 0};
    std::vector<float> samples;
    // Node and inner-ball centres and radii that setUp sampled.
    std::vector<Vec3> centres;
    std::vector<double> radii;
};

}  // namespace BMesh
}  // namespace ZEL
