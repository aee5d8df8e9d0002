/*
 * Polygonises a sampled scalar field with the Marching Cubes 33 tables. run walks the grid one
 * slab of cubes at a time and builds each cube's eight corner values. tileCube picks the case from
 * the corner signs, settles ambiguous faces with testFace and the cube interior with testInterior,
 * and returns a list of edge codes from the mc33 tables or the tunnel tilings. Codes 0 to 11 name
 * cube edges and 12 names an extra centre vertex. Per-edge slot arrays give one vertex per crossed
 * grid edge, shared between neighbouring cubes. The triangle count is checked before each cube.
 */
#include "plugins/skelmesh/core/MarchingCubes.h"

#include "plugins/skelmesh/core/MarchingCubes33Tables.h"
#include "plugins/skelmesh/core/SurfaceLog.h"
#include "plugins/skelmesh/core/TunnelTilings.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace ZEL {
namespace BMesh {

namespace {

using namespace mc33;

// kTiny is the smallest magnitude a corner may have after cornerValue, and the sign threshold used
// in run. kEpsilon, the same size in double, keeps the divisions in testInterior away from zero
// and sets the tie margin of its final test.
constexpr float kTiny = 1.1920929e-7f;
constexpr double kEpsilon = 1.1920929e-7;
// Starting capacity for both vertices and triangles, doubled as needed.
constexpr size_t kInitialCapacity = 65536;

// Per cube edge: the corner at its lower grid end, the corner at its upper
// end, the axis it runs along and the lower end's offset in the cube.
struct EdgeInfo {
    int low, high, axis, di, dj, dk;
};
// Corners 0 to 3 go round the lower face, (0,0,0), (1,0,0), (1,1,0), (0,1,0); 4 to 7 lie above
// them. Example: edge 2 joins corners 3 and 2, runs along x, and its lower end sits at offset (0,
// 1, 0).
constexpr EdgeInfo kEdges[12] = {
    {0, 1, 0, 0, 0, 0}, {1, 2, 1, 1, 0, 0}, {3, 2, 0, 0, 1, 0}, {0, 3, 1, 0, 0, 0},
    {4, 5, 0, 0, 0, 1}, {5, 6, 1, 1, 0, 1}, {7, 6, 0, 0, 1, 1}, {4, 7, 1, 0, 0, 1},
    {0, 4, 2, 0, 0, 0}, {1, 5, 2, 1, 0, 0}, {2, 6, 2, 1, 1, 0}, {3, 7, 2, 0, 1, 0}};

void printCube(const float v[8])
{
    qCWarning(skeletonSurfaceLog, "\t%f %f %f %f %f %f %f %f", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// Face test: whether the face's positive corners are joined across it (for
// a positive face code; a negative code asks whether the negative corners
// are). The face's corners A B C D go round it, A and C of one sign; the
// bilinear saddle (AC - BD) / (A + C - B - D) has the sign of A (AC - BD).
// The products of floats are exact in double, so the sign is exact and the
// same in both cubes sharing the face; a tie counts as separated.
bool testFace(const float v[8], int face)
{
    // The corners of the six faces, listed in order round each face.
    static constexpr int kCorners[6][4] = {
        {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {0, 3, 2, 1}, {4, 7, 6, 5}};
    const int f = face < 0 ? -face : face;
    // An invalid code is logged and counts as separated.
    if (f < 1 || f > 6) {
        qCWarning(skeletonSurfaceLog, "Invalid face code %d", face);
        printCube(v);
        return false;
    }
    const double a = v[kCorners[f - 1][0]], b = v[kCorners[f - 1][1]];
    const double c = v[kCorners[f - 1][2]], d = v[kCorners[f - 1][3]];
    const double acbd = a * c - b * d;
    // Examples: A = C = 2 and B = D = -1 give AC - BD = 3, so the positive corners are joined. A =
    // C = 1 and B = D = -1 give 0, a tie, so they are separated.
    const bool positiveJoined = a > 0.0 ? acbd > 0.0 : acbd < 0.0;
    // A negative code inverts the answer, so the same table entry can ask about the negative
    // corners.
    return face > 0 ? positiveJoined : !positiveJoined;
}

// Interior test of the publication: follows the trilinear interpolant's
// sections through the cube (planes across z for cases 4 and 10, the plane
// through a reference edge's crossing for cases 6, 7, 12 and 13) and tells
// whether a section joins the two sides through the cube's inside. s is the
// test code's sign.
bool testInterior(const float v[8], int caseNumber, int config, int subconfig, int s)
{
    double t, at = 0.0, bt = 0.0, ct = 0.0, dt = 0.0;
    switch (caseNumber) {
    case 4:
    case 10: {
        // The section's AC - BD is quadratic in the height t. t = -b / (2a) is its extremum, and
        // kEpsilon keeps the division defined when a is 0.
        const double a = (double(v[4]) - v[0]) * (double(v[6]) - v[2]) - (double(v[7]) - v[3]) * (double(v[5]) - v[1]);
        const double b = v[2] * (double(v[4]) - v[0]) + v[0] * (double(v[6]) - v[2]) - v[1] * (double(v[7]) - v[3])
            - v[3] * (double(v[5]) - v[1]);
        t = -b / (2.0 * a + kEpsilon);
        // When the extremum lies outside the cube, the answer follows only from the sign of s.
        if (t < 0.0 || t > 1.0)
            return s > 0;
        // The section's corners are interpolated at height t along the four vertical edges.
        at = v[0] + (double(v[4]) - v[0]) * t;
        bt = v[3] + (double(v[7]) - v[3]) * t;
        ct = v[2] + (double(v[6]) - v[2]) * t;
        dt = v[1] + (double(v[5]) - v[1]) * t;
        break;
    }
    case 6:
    case 7:
    case 12:
    case 13: {
        int edge = -1;
        if (caseNumber == 6)
            edge = test6[config][2];
        else if (caseNumber == 7)
            edge = test7[config][4];
        else if (caseNumber == 12)
            edge = test12[config][3];
        else
            edge = tiling13_5_1[config][subconfig][0];
        // Per reference edge: its two corners (p, q), then the corner pairs
        // of the three parallel edges, in the order B, C, D.
        static constexpr int kSections[12][8] = {
            {0, 1, 3, 2, 7, 6, 4, 5}, {1, 2, 0, 3, 4, 7, 5, 6}, {2, 3, 1, 0, 5, 4, 6, 7},
            {3, 0, 2, 1, 6, 5, 7, 4}, {4, 5, 7, 6, 3, 2, 0, 1}, {5, 6, 4, 7, 0, 3, 1, 2},
            {6, 7, 5, 4, 1, 0, 2, 3}, {7, 4, 6, 5, 2, 1, 3, 0}, {0, 4, 3, 7, 2, 6, 1, 5},
            {1, 5, 0, 4, 3, 7, 2, 6}, {2, 6, 1, 5, 0, 4, 3, 7}, {3, 7, 2, 6, 1, 5, 0, 4}};
        // For an invalid edge, at to dt stay 0, so the test code becomes 15 and the result is s <
        // 0. An unknown case gives the same result.
        if (edge < 0 || edge > 11) {
            qCWarning(skeletonSurfaceLog, "Invalid edge %d", edge);
            printCube(v);
            break;
        }
        const int* e = kSections[edge];
        // t is the zero crossing along the reference edge. The section passes through that zero,
        // so at is 0.
        t = v[e[0]] / (double(v[e[0]]) - v[e[1]] + kEpsilon);
        at = 0.0;
        bt = v[e[2]] + (double(v[e[3]]) - v[e[2]]) * t;
        ct = v[e[4]] + (double(v[e[5]]) - v[e[4]]) * t;
        dt = v[e[6]] + (double(v[e[7]]) - v[e[6]]) * t;
        break;
    }
    default:
        qCWarning(skeletonSurfaceLog, "Invalid ambiguous case %d", caseNumber);
        break;
    }

    int test = 0;
    // Bit 0 is set for at >= 0, bit 1 for bt, bit 2 for ct and bit 3 for dt.
    if (at >= 0.0)
        test += 1;
    if (bt >= 0.0)
        test += 2;
    if (ct >= 0.0)
        test += 4;
    if (dt >= 0.0)
        test += 8;
    switch (test) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 12:
        return s > 0;
    // Codes 5 and 10 have opposite corners of the section with the same sign; the sign of at*ct -
    // bt*dt, measured against kEpsilon, decides them.
    case 5:
        if (at * ct - bt * dt < kEpsilon)
            return s > 0;
        break;
    case 10:
        if (at * ct - bt * dt >= kEpsilon)
            return s > 0;
        break;
    default:
        break;
    }
    // The remaining codes, and codes 5 and 10 that the margin did not settle, return s < 0.
    return s < 0;
}

inline MarchingCubes::CubeTiling tiling(int caseNumber, MarchingCubes::Tiling which, const signed char* edges, int count)
{
    MarchingCubes::CubeTiling t;
    t.caseNumber = caseNumber;
    t.tiling = which;
    t.edges = edges;
    t.triangleCount = count;
    return t;
}

}  // namespace

float MarchingCubes::cornerValue(float v)
{
    // Values within kTiny of zero become +kTiny, so no corner is exactly zero and near-zero values
    // count as positive. Example: -1e-8 becomes kTiny. The positive() test in run draws the same
    // line.
    return std::fabs(v) < kTiny ? kTiny : v;
}

MarchingCubes::CubeTiling MarchingCubes::tileCube(const float v[8])
{
    // Bit p is set when corner p is positive. Example: only corner 0 positive gives index 1.
    int index = 0;
    for (int p = 0; p < 8; ++p)
        if (v[p] > 0.0f)
            index |= 1 << p;
    // The cases table gives the case number and the configuration row used in every per-case
    // table.
    const int c = cases[index][0];
    const int config = cases[index][1];
    switch (c) {
    case 1:
        return tiling(c, T1, tiling1[config], 1);
    case 2:
        return tiling(c, T2, tiling2[config], 2);
    case 3:
        // Joined positive corners across the shared face give T3_2 with four triangles; otherwise
        // T3_1 with two.
        if (testFace(v, test3[config]))
            return tiling(c, T3_2, tiling3_2[config], 4);
        return tiling(c, T3_1, tiling3_1[config], 2);
    case 4:
        if (testInterior(v, c, config, 0, test4[config]))
            return tiling(c, T4_1_1, tiling4_1[config], 2);
        return tiling(c, T4_1_2, tiling4_2[config], 6);
    case 5:
        return tiling(c, T5, tiling5[config], 3);
    case 6:
        if (testFace(v, test6[config][0]))
            return tiling(c, T6_2, tiling6_2[config], 5);
        if (testInterior(v, c, config, 0, test6[config][1]))
            return tiling(c, T6_1_1, tiling6_1_1[config], 3);
        return tiling(c, T6_1_2, tiling6_1_2[config], 9);
    case 7: {
        int sub = 0;
        // sub packs the three face tests, bit f for test f.
        for (int f = 0; f < 3; ++f)
            if (testFace(v, test7[config][f]))
                sub += 1 << f;
        switch (sub) {
        case 0:
            return tiling(c, T7_1, tiling7_1[config], 3);
        case 1: case 2: case 4:
            // sub >> 1 maps the single-bit values 1, 2 and 4 to rows 0, 1 and 2.
            return tiling(c, T7_2, tiling7_2[config][sub >> 1], 5);
        case 3:
            return tiling(c, T7_3, tiling7_3[config][0], 9);
        case 5:
            return tiling(c, T7_3, tiling7_3[config][1], 9);
        case 6:
            return tiling(c, T7_3, tiling7_3[config][2], 9);
        default:
            // With all three faces joined, the tunnel tiling is used only when its row is usable
            // and the interior test passes.
            const TunnelRow& tunnel = tunnelTilings().t7_4_2[config];
            if (tunnel.usable && testInterior(v, c, config, 0, test7[config][3]))
                return tiling(c, T7_4_2, tunnel.edges, tunnel.triangleCount);
            return tiling(c, T7_4_1, tiling7_4_1[config], 5);
        }
    }
    case 8:
        return tiling(c, T8, tiling8[config], 2);
    case 9:
        return tiling(c, T9, tiling9[config], 4);
    case 10:
    case 12: {
        const signed char* tests = c == 10 ? test10[config] : test12[config];
        // Both face tests are run before any result is chosen, since the four branches below
        // depend on the pair.
        const bool first = testFace(v, tests[0]);
        const bool second = testFace(v, tests[1]);
        if (first && second)
            return c == 10 ? tiling(c, T10_1_1_, tiling10_1_1_[config], 4)
                           : tiling(c, T12_1_1_, tiling12_1_1_[config], 4);
        if (first)
            return c == 10 ? tiling(c, T10_2, tiling10_2[config], 8) : tiling(c, T12_2, tiling12_2[config], 8);
        if (second)
            return c == 10 ? tiling(c, T10_2_, tiling10_2_[config], 8) : tiling(c, T12_2_, tiling12_2_[config], 8);
        // When neither face is joined, T10_1_1 or T12_1_1 is used if the tunnel row is unusable or
        // the interior test passes; otherwise the tunnel tiling.
        const TunnelRow& tunnel = c == 10 ? tunnelTilings().t10_1_2[config] : tunnelTilings().t12_1_2[config];
        if (!tunnel.usable || testInterior(v, c, config, 0, tests[2]))
            return c == 10 ? tiling(c, T10_1_1, tiling10_1_1[config], 4)
                           : tiling(c, T12_1_1, tiling12_1_1[config], 4);
        return tiling(c, c == 10 ? T10_1_2 : T12_1_2, tunnel.edges, tunnel.triangleCount);
    }
    case 11:
        return tiling(c, T11, tiling11[config], 4);
    case 13: {
        int faces = 0;
        for (int f = 0; f < 6; ++f)
            if (testFace(v, test13[config][f]))
                faces += 1 << f;
        // subconfig13 maps the six-bit face pattern to a subcase from 0 to 45, and the branches
        // below map ranges of it to table rows.
        const int sub = subconfig13[faces];
        if (sub == 0)
            return tiling(c, T13_1, tiling13_1[config], 4);
        if (sub >= 1 && sub <= 6)
            return tiling(c, T13_2, tiling13_2[config][sub - 1], 6);
        if (sub >= 7 && sub <= 18)
            return tiling(c, T13_3, tiling13_3[config][sub - 7], 10);
        if (sub >= 19 && sub <= 22)
            return tiling(c, T13_4, tiling13_4[config][sub - 19], 12);
        if (sub >= 23 && sub <= 26) {
            const int s = sub - 23;
            const TunnelRow& tunnel = tunnelTilings().t13_5_2[config][s];
            if (!tunnel.usable || testInterior(v, c, config, s, test13[config][6]))
                return tiling(c, T13_5_1, tiling13_5_1[config][s], 6);
            return tiling(c, T13_5_2, tunnel.edges, tunnel.triangleCount);
        }
        if (sub >= 27 && sub <= 38)
            return tiling(c, T13_3_, tiling13_3_[config][sub - 27], 10);
        if (sub >= 39 && sub <= 44)
            return tiling(c, T13_2_, tiling13_2_[config][sub - 39], 6);
        if (sub == 45)
            return tiling(c, T13_1_, tiling13_1_[config], 4);
        // A subcase outside 0 to 45 is logged and the cube gets no triangles.
        qCWarning(skeletonSurfaceLog, "Marching Cubes: Impossible case 13?");
        printCube(v);
        return tiling(c, None, nullptr, 0);
    }
    case 14:
        return tiling(c, T14, tiling14[config], 4);
    default:
        // Any other case number gives no triangles.
        return tiling(c, None, nullptr, 0);
    }
}

int MarchingCubes::addVertex(double x, double y, double z)
{
    const size_t count = vertices.size() / 3;
    // Capacity doubles when the list is full, so reserve calls stay rare. Each vertex takes three
    // floats.
    if (count == vertexCapacity) {
        qCDebug(skeletonSurfaceLog, "%d allocated vertices", int(vertexCapacity));
        vertexCapacity *= 2;
        vertices.reserve(3 * vertexCapacity);
    }
    // Coordinates are computed in double but stored as float.
    vertices.push_back(float(x));
    vertices.push_back(float(y));
    vertices.push_back(float(z));
    return int(count);
}

void MarchingCubes::addTriangle(int a, int b, int c, const float cube[8], size_t maxTriangles)
{
    const size_t count = triangles.size() / 3;
    // Negative indices are logged but still stored.
    if (a < 0 || b < 0 || c < 0) {
        qCWarning(skeletonSurfaceLog, "Marching Cubes: invalid triangle %d", int(count + 1));
        printCube(cube);
    }
    if (count == triangleCapacity) {
        qCDebug(skeletonSurfaceLog, "%d allocated triangles", int(triangleCapacity));
        // Growth is capped at maxTriangles. run's check before each cube keeps the count from
        // passing it, so this cap is never exceeded.
        triangleCapacity = std::min(2 * triangleCapacity, maxTriangles);
        triangles.reserve(3 * triangleCapacity);
    }
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

bool MarchingCubes::run(const float* data, int nx, int ny, int nz, const double origin[3], double cellSize,
                        size_t maxTriangles)
{
    // Each run starts from empty lists, discarding the output of any earlier run.
    vertices.clear();
    triangles.clear();
    vertexCapacity = kInitialCapacity;
    // Example: a cap of 1000 triangles reserves room for only 1000.
    triangleCapacity = std::min(kInitialCapacity, maxTriangles);
    vertices.reserve(3 * vertexCapacity);
    triangles.reserve(3 * triangleCapacity);
    // With fewer than two samples on any axis there are no cubes, and run returns true with empty
    // lists.
    if (nx >= 2 && ny >= 2 && nz >= 2) {
        const size_t row = size_t(nx);
        const size_t layer = row * ny;
        // Vertex index of each grid edge, by its lower end: x and y edges of
        // the slab's lower and upper layers, z edges of the slab.
        std::vector<int> xLow(layer, -1), xHigh(layer, -1), yLow(layer, -1), yHigh(layer, -1), zMid(layer, -1);
        // Slots are indexed [axis][dk]. Every z edge has dk 0, so both z entries point at the same
        // slab array.
        int* edgeSlots[3][2] = {{xLow.data(), xHigh.data()}, {yLow.data(), yHigh.data()}, {zMid.data(), zMid.data()}};

        // Which samples count as positive (cornerValue > 0, that is value >
        // -1.1920929e-7), per layer, packed per cube column: bit 0 (i, j, k),
        // bit 1 (i, j + 1, k), bit 2 (i, j, k + 1), bit 3 (i, j + 1, k + 1).
        std::vector<unsigned char> columns(row);
        // Matches cornerValue: a value counts as positive exactly when cornerValue makes it
        // greater than 0.
        auto positive = [](float value) { return value > -kTiny ? 1 : 0; };

        for (int k = 0; k + 1 < nz; ++k) {
            if (k > 0) {
                // The previous slab's upper layer becomes this slab's lower layer, so vertices on
                // that shared layer are reused. The new upper layer and the z edges start empty.
                std::swap(xLow, xHigh);
                std::swap(yLow, yHigh);
                std::fill(xHigh.begin(), xHigh.end(), -1);
                std::fill(yHigh.begin(), yHigh.end(), -1);
                edgeSlots[0][0] = xLow.data();
                edgeSlots[0][1] = xHigh.data();
                edgeSlots[1][0] = yLow.data();
                edgeSlots[1][1] = yHigh.data();
            }
            std::fill(zMid.begin(), zMid.end(), -1);
            // Samples are laid out as i + nx * (j + ny * k), the same order as
            // IsoSurfaceGrid::index.
            const float* low = data + layer * k;
            const float* high = low + layer;
            for (int j = 0; j + 1 < ny; ++j) {
                const float* l0 = low + row * j;
                const float* l1 = l0 + row;
                const float* h0 = high + row * j;
                const float* h1 = h0 + row;
                // Each column holds the signs of the four samples at this i, rows j and j + 1,
                // layers k and k + 1.
                for (int i = 0; i < nx; ++i)
                    columns[i] = static_cast<unsigned char>(positive(l0[i]) | positive(l1[i]) << 1
                                                            | positive(h0[i]) << 2 | positive(h1[i]) << 3);
                for (int i = 0; i + 1 < nx; ++i) {
                    // All eight corners on one side: nothing to do.
                    const int both = columns[i] & columns[i + 1];
                    // A cube is skipped when its two columns have no positive bit, or when both
                    // are 15, meaning all eight corners are positive.
                    if ((columns[i] | columns[i + 1]) == 0 || both == 15)
                        continue;
                    // Corner order matches the numbering used by kEdges and the face tables.
                    const float v[8] = {cornerValue(l0[i]), cornerValue(l0[i + 1]), cornerValue(l1[i + 1]),
                                        cornerValue(l1[i]),  cornerValue(h0[i]),     cornerValue(h0[i + 1]),
                                        cornerValue(h1[i + 1]), cornerValue(h1[i])};

                    // Vertex on cube edge e: made on first use, -1 when the
                    // surface does not cross the edge.
                    auto edgeVertex = [&](int e) {
                        const EdgeInfo& info = kEdges[e];
                        const float e0 = v[info.low];
                        const float e1 = v[info.high];
                        // Because v has no zero, a strict sign comparison decides whether the edge
                        // is crossed.
                        if ((e0 > 0.0f) == (e1 > 0.0f))
                            return -1;
                        const int gi = i + info.di, gj = j + info.dj;
                        // The slot is keyed by the edge's lower grid end, so the neighbouring
                        // cubes that share this edge find the same vertex.
                        int& slot = edgeSlots[info.axis][info.dk][gi + row * gj];
                        if (slot < 0) {
                            // Linear crossing from the lower end. Example: e0 = 0.3 and e1 = -0.1
                            // give u = 0.75.
                            const double u = double(e0) / (double(e0) - double(e1));
                            // The position is built in grid units, then scaled by cellSize and
                            // shifted by origin.
                            double p[3] = {double(gi), double(gj), double(k + info.dk)};
                            p[info.axis] += u;
                            slot = addVertex(p[0] * cellSize + origin[0], p[1] * cellSize + origin[1],
                                             p[2] * cellSize + origin[2]);
                        }
                        return slot;
                    };
                    // The extra vertex: the average of the cube's edge vertices.
                    int centre = -1;
                    auto centreVertex = [&]() {
                        if (centre >= 0)
                            return centre;
                        // The cube has corners of both signs and its edges connect all corners, so
                        // at least one edge crosses and n is at least 1. This can create vertices
                        // on crossed edges the tiling itself does not use.
                        double sum[3] = {0.0, 0.0, 0.0};
                        int n = 0;
                        for (int e = 0; e < 12; ++e) {
                            const int vi = edgeVertex(e);
                            if (vi < 0)
                                continue;
                            for (int a = 0; a < 3; ++a)
                                sum[a] += vertices[3 * size_t(vi) + a];
                            ++n;
                        }
                        centre = addVertex(sum[0] / n, sum[1] / n, sum[2] / n);
                        return centre;
                    };

                    const CubeTiling t = tileCube(v);
                    // The check is made before any of the cube's triangles are added. On failure,
                    // run returns false with the triangles of earlier cubes still in the lists.
                    if (size_t(t.triangleCount) > maxTriangles - triangleCount())
                        return false;
                    for (int tri = 0; tri < t.triangleCount; ++tri) {
                        int corner[3];
                        for (int m = 0; m < 3; ++m) {
                            const int code = t.edges[3 * tri + m];
                            // Code 12 is the shared centre vertex, made at most once per cube.
                            corner[m] = code == 12 ? centreVertex() : edgeVertex(code);
                        }
                        addTriangle(corner[0], corner[1], corner[2], v, maxTriangles);
                    }
                }
            }
        }
    }
    // std::clock reports processor time used by the program, not wall time.
    qCDebug(skeletonSurfaceLog, "Marching Cubes end: cpu %ld", long(std::clock()));
    return true;
}

}  // namespace BMesh
}  // namespace ZEL
