/*
 * Turns a skeleton into a triangle surface in stages that share this object's state. prepare plans
 * the grid box and cell from the node balls, then lists node and inner balls in centres and radii.
 * estimatedTriangles predicts the output size from those lists on the planned grid, without
 * sampling. sample splats the lists into samples. extractMesh runs MarchingCubes over samples and
 * splits its flat vertex list into x, y and z arrays. plan or prepare must come before
 * estimatedTriangles and sample, and sample before extractMesh. release frees the samples
 * afterwards.
 */
#include "plugins/skelmesh/core/IsoSurfaceGrid.h"

#include "plugins/skelmesh/core/MarchingCubes.h"
#include "plugins/skelmesh/core/ProgressTool.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SurfaceLog.h"

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace BMesh {

namespace {

// One ball's contribution for a squared distance; 0 outside its support.
// Both sampling paths call this with the same squared distance, so their
// sums agree bit for bit.
inline double contribution(double d2, double r2)
{
    // The negated comparison also yields 0 when d2 or r2 is NaN. Example: d2 = r2 / 2 gives t =
    // 0.5 and a contribution of 0.25.
    if (!(d2 <= r2))
        return 0.0;
    const double t = 1.0 - d2 / r2;
    return t * t;
}

// Squared distance in one fixed association (z, then y, then x), shared by
// both sampling paths.
inline double squaredDistance(double dx, double dy, double dz)
{
    // Keeping one association means fieldValue and sampleBySplatting round identically for the
    // same dx, dy and dz.
    return (dz * dz + dy * dy) + dx * dx;
}

}  // namespace

bool IsoSurfaceGrid::plan(const std::vector<Vec3>& ballCentres, const std::vector<double>& ballRadii,
                          size_t budgetBytes)
{
    // Counts are reset first, so any failed plan leaves sampleCount() at 0.
    cellCount[0] = cellCount[1] = cellCount[2] = 0;
    if (ballCentres.empty() || ballCentres.size() != ballRadii.size())
        return false;
    Vec3 lo(1000.0, 1000.0, 1000.0);
    Vec3 hi(-1000.0, -1000.0, -1000.0);
    double rmax = -1000.0;
    for (size_t n = 0; n < ballCentres.size(); ++n) {
        lo.minimize(ballCentres[n]);
        hi.maximize(ballCentres[n]);
        rmax = std::max(rmax, ballRadii[n]);
    }
    // Example: a largest node radius of 0.5 widens the box by 0.8 on every side.
    const double margin = (radiusScale + 0.1) * rmax;
    for (int a = 0; a < 3; ++a) {
        origin[a] = lo[a] - margin;
        extent[a] = (hi[a] + margin) - (lo[a] - margin);
        // The negated test also rejects a NaN extent; an infinite coordinate or radius fails the
        // isfinite checks.
        if (!std::isfinite(origin[a]) || !std::isfinite(extent[a]) || !(extent[a] >= 0.0))
            return false;
    }
    // Grow the cell until the per-sample arrays fit the budget.
    const double budgetSamples = double(budgetBytes) / double(bytesPerSample);
    double cell = defaultCellSize;
    for (int attempt = 0; attempt < 64; ++attempt) {
        double total = 1.0;
        int counts[3];
        for (int a = 0; a < 3; ++a) {
            // Samples per axis are trunc(extent / cell) + 1. Example: an extent of 1.0 with a cell
            // of 0.02 gives about 51, though rounding can drop it to 50.
            const double c = std::trunc((cell + extent[a]) / cell);
            // Only the stored count is clamped to fit an int; total uses the unclamped value, so a
            // huge axis still fails the budget test.
            counts[a] = int(std::min(c, 2.0e9));
            total *= c;
        }
        if (total <= budgetSamples) {
            cellSize = cell;
            for (int a = 0; a < 3; ++a) {
                cellCount[a] = counts[a];
                // On success the extent grows by one cell beyond the widened box.
                extent[a] += cell;
            }
            return true;
        }
        // The cell grows by the cube root of the overshoot, plus 0.05 percent. Example: a total 8
        // times the budget multiplies the cell by about 2.001. After 64 attempts the plan fails.
        cell *= std::max(1.0005, std::cbrt(total / budgetSamples) * 1.0005);
    }
    return false;
}

bool IsoSurfaceGrid::prepare(SkeletonBalls& skeleton, size_t budgetBytes)
{
    centres.clear();
    radii.clear();
    // Only nodes go into plan. Inner balls are appended after it, so they never affect the box or
    // the cell.
    for (const auto& node : skeleton.nodes) {
        centres.push_back(node->position);
        radii.push_back(node->radius);
    }
    if (!plan(centres, radii, budgetBytes))
        return false;
    qCDebug(skeletonSurfaceLog, "slotGenerateMesh01:%d %d %d", cellCount[0], cellCount[1], cellCount[2]);
    // Inner balls are rebuilt only after a successful plan.
    skeleton.rebuildInnerBalls();
    for (const auto& ball : skeleton.innerBalls) {
        centres.push_back(ball->position);
        radii.push_back(ball->radius);
    }
    return true;
}

void IsoSurfaceGrid::sample()
{
    qCDebug(skeletonSurfaceLog, "setData_default");
    sampleBySplatting(centres, radii, true);
}

bool IsoSurfaceGrid::setUp(SkeletonBalls& skeleton, size_t budgetBytes)
{
    if (!prepare(skeleton, budgetBytes))
        return false;
    sample();
    return true;
}

double IsoSurfaceGrid::estimatedTriangles() const
{
    constexpr double coarseCells = 2.0e6;
    if (cellCount[0] <= 0 || cellCount[1] <= 0 || cellCount[2] <= 0)
        return 0.0;
    // The coarse step keeps the coarse grid near two million cells. Example: 16 million samples
    // give cbrt(8) = 2, a step of 2; 100 million give ceil(3.68) = 4.
    const int step = std::max(1, int(std::ceil(std::cbrt(double(sampleCount()) / coarseCells))));
    const double h = step * cellSize;
    int n[3];
    for (int a = 0; a < 3; ++a)
        n[a] = (cellCount[a] + step - 1) / step;
    std::vector<unsigned char> filled(size_t(n[0]) * n[1] * n[2], 0);
    auto at = [&](int i, int j, int k) -> unsigned char& {
        return filled[i + size_t(n[0]) * (j + size_t(n[1]) * k)];
    };
    auto cellOf = [&](int axis, double x) {
        // Points outside the box are clamped into the edge cells, never out of range.
        return int(std::clamp(std::floor((x - origin[axis]) / h), 0.0, double(n[axis] - 1)));
    };
    // Where a lone ball's field, (1 - d^2 / R^2)^2, falls to the iso level.
    const double isoRadius = radiusScale * std::sqrt(1.0 - std::sqrt(isoLevel));
    for (size_t b = 0; b < centres.size(); ++b) {
        const Vec3& c = centres[b];
        const double r = isoRadius * radii[b];
        // The centre's cell is marked even when no coarse cell centre falls inside the radius, so
        // small balls still count.
        at(cellOf(0, c[0]), cellOf(1, c[1]), cellOf(2, c[2])) = 1;
        // A zero, negative or NaN radius marks only the centre cell.
        if (!(r > 0.0))
            continue;
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            from[a] = cellOf(a, c[a] - r);
            to[a] = cellOf(a, c[a] + r);
        }
        for (int k = from[2]; k <= to[2]; ++k) {
            // Coarse cells are tested at their centres, (k + 0.5) cells from the origin.
            const double dz = origin[2] + (k + 0.5) * h - c[2];
            for (int j = from[1]; j <= to[1]; ++j) {
                const double dy = origin[1] + (j + 0.5) * h - c[1];
                for (int i = from[0]; i <= to[0]; ++i) {
                    const double dx = origin[0] + (i + 0.5) * h - c[0];
                    if (dx * dx + dy * dy + dz * dz <= r * r)
                        at(i, j, k) = 1;
                }
            }
        }
    }
    double openFaces = 0.0;
    for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
            for (int i = 0; i < n[0]; ++i) {
                if (!at(i, j, k))
                    continue;
                // A face counts as open when it lies on the grid boundary or next to an unfilled
                // cell.
                openFaces += (i == 0 || !at(i - 1, j, k)) + (i + 1 == n[0] || !at(i + 1, j, k))
                             + (j == 0 || !at(i, j - 1, k)) + (j + 1 == n[1] || !at(i, j + 1, k))
                             + (k == 0 || !at(i, j, k - 1)) + (k + 1 == n[2] || !at(i, j, k + 1));
            }
    // Each open coarse face stands for step by step fine cells, at two triangles each. Example:
    // one isolated filled cell with step 1 gives 6 faces and 12 triangles.
    return 2.0 * openFaces * double(step) * double(step);
}

double IsoSurfaceGrid::fieldValue(const Vec3& p, const std::vector<Vec3>& ballCentres,
                                  const std::vector<double>& ballRadii)
{
    double sum = 0.0;
    for (size_t n = 0; n < ballCentres.size(); ++n) {
        const double r = radiusScale * ballRadii[n];
        const Vec3& c = ballCentres[n];
        // This uses the same helpers, in the same ball order, as splatting, which is what makes
        // the two paths equal.
        sum += contribution(squaredDistance(p[0] - c[0], p[1] - c[1], p[2] - c[2]), r * r);
    }
    return sum - isoLevel;
}

void IsoSurfaceGrid::sampleByLoop(const std::vector<Vec3>& ballCentres, const std::vector<double>& ballRadii)
{
    // The grid is sized from the current cellCount, so plan must have succeeded first. Visiting
    // order does not change any value.
    samples.assign(sampleCount(), 0.0f);
    for (int i = 0; i < cellCount[0]; ++i)
        for (int j = 0; j < cellCount[1]; ++j)
            for (int k = 0; k < cellCount[2]; ++k)
                samples[index(i, j, k)] = float(fieldValue(samplePosition(i, j, k), ballCentres, ballRadii));
}

void IsoSurfaceGrid::sampleBySplatting(const std::vector<Vec3>& ballCentres, const std::vector<double>& ballRadii,
                                       bool reportProgress)
{
    // Progress is reported only when asked for and when a current ProgressTool exists.
    ProgressTool* progress = reportProgress ? ProgressTool::current() : nullptr;
    if (progress)
        emit progress->signalInitProgress(100, std::string(" "));
    const size_t total = sampleCount();
    // Contributions are summed in double in list order and converted to float once. Adding 0.0 for
    // out-of-support balls changes nothing, so the result matches fieldValue bit for bit.
    std::vector<double> sums(total, 0.0);
    // Sample coordinates per axis, computed once as samplePosition does.
    std::vector<double> coord[3];
    // Coordinates use the same expression as samplePosition, so dx, dy and dz are identical to
    // fieldValue's.
    for (int a = 0; a < 3; ++a) {
        coord[a].resize(size_t(cellCount[a]));
        for (int n = 0; n < cellCount[a]; ++n)
            coord[a][n] = origin[a] + n * cellSize;
    }
    auto range = [&](int axis, double c, double r, int& from, int& to) {
        // The index range is padded by one sample on each side; the d2 <= r2 test decides
        // membership. Example: (c - r - origin) / cellSize = 2.5 gives from = 1.
        const double lo = std::floor((c - r - origin[axis]) / cellSize) - 1.0;
        const double hi = std::ceil((c + r - origin[axis]) / cellSize) + 1.0;
        from = int(std::max(0.0, lo));
        // A ball wholly outside the grid gives from greater than to, and its loops do nothing.
        to = int(std::min(double(cellCount[axis] - 1), hi));
    };
    int reported = 0;
    const size_t balls = ballCentres.size();
    for (size_t n = 0; n < balls; ++n) {
        const double r = radiusScale * ballRadii[n];
        const double r2 = r * r;
        const Vec3& c = ballCentres[n];
        int i0, i1, j0, j1, k0, k1;
        range(0, c[0], r, i0, i1);
        range(1, c[1], r, j0, j1);
        range(2, c[2], r, k0, k1);
        for (int k = k0; k <= k1; ++k) {
            const double dz = coord[2][k] - c[2];
            for (int j = j0; j <= j1; ++j) {
                const double dy = coord[1][j] - c[1];
                // row points at sample (0, j, k), so row[i] is samples index(i, j, k).
                double* row = &sums[index(0, j, k)];
                for (int i = i0; i <= i1; ++i) {
                    const double dx = coord[0][i] - c[0];
                    const double d2 = squaredDistance(dx, dy, dz);
                    if (d2 <= r2) {
                        const double t = 1.0 - d2 / r2;
                        row[i] += t * t;
                    }
                }
            }
        }
        if (progress) {
            // q is the percentage done after ball n. The while loop emits every step, so none is
            // skipped. Example: with 3 balls, the first ball emits 1 through 33.
            const int q = int((n + 1) * 100 / balls);
            while (reported < q)
                emit progress->signalSetProgressPos(++reported);
        }
    }
    samples.resize(total);
    for (size_t s = 0; s < total; ++s)
        samples[s] = float(sums[s] - isoLevel);
    if (progress)
        emit progress->signalFinishProgress();
}

bool IsoSurfaceGrid::extractMesh(std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& zs,
                                 int& triangleCount, std::vector<int>& indices, size_t maxTriangles) const
{
    xs.clear();
    ys.clear();
    zs.clear();
    indices.clear();
    triangleCount = 0;
    // Samples that are missing or sized for another plan give success with empty lists, not
    // failure.
    if (samples.size() != sampleCount() || samples.empty())
        return true;
    MarchingCubes cubes;
    const double o[3] = {origin[0], origin[1], origin[2]};
    // On failure the output lists stay empty, because they were cleared above and nothing is
    // copied.
    if (!cubes.run(samples.data(), cellCount[0], cellCount[1], cellCount[2], o, cellSize, maxTriangles))
        return false;
    const size_t nv = cubes.vertexCount();
    xs.resize(nv);
    ys.resize(nv);
    zs.resize(nv);
    for (size_t v = 0; v < nv; ++v) {
        // run stores vertices as flat x, y, z float triples.
        xs[v] = cubes.vertices[3 * v];
        ys[v] = cubes.vertices[3 * v + 1];
        zs[v] = cubes.vertices[3 * v + 2];
    }
    // swap hands over the triangle list without copying it; cubes is discarded afterwards.
    indices.swap(cubes.triangles);
    triangleCount = int(indices.size() / 3);
    return true;
}

void IsoSurfaceGrid::release()
{
    // Swapping with a temporary frees the capacity, which clear() would keep.
    std::vector<float>().swap(samples);
}

}  // namespace BMesh
}  // namespace ZEL
