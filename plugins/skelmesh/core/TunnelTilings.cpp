/*
 * Builds, once, inner-vertex versions of the four tunnel tiling tables. The constructor passes
 * each published row to rebuildTunnel. That function groups triangles into connected pieces,
 * copies pieces with no interior side lying in a face, and for each remaining piece finds its two
 * boundary loops. It then triangulates a bridging polygon with triangulatePolygon and fans the
 * rest of the ring around vertex 12. A row that fails any check gets usable = false. tunnelTilings
 * hands out one shared instance.
 */
#include "plugins/skelmesh/core/TunnelTilings.h"

#include "plugins/skelmesh/core/MarchingCubes33Tables.h"

#include <algorithm>
#include <vector>

namespace ZEL {
namespace BMesh {
namespace mc33 {

namespace {

// Faces (bits 0..5 for faces 1..6) each cube edge lies on.
constexpr int kEdgeFaces[12] = {1 | 16, 2 | 16, 4 | 16, 8 | 16, 1 | 32, 2 | 32, 4 | 32, 8 | 32, 1 | 8, 1 | 2, 2 | 4, 4 | 8};

// Two edge codes share a face when their face masks overlap; for example edges 0 (1|16) and 8
// (1|8) share face bit 1. Code 12, the inner vertex, lies in no face.
inline bool inOneFace(int a, int b)
{
    return a < 12 && b < 12 && (kEdgeFaces[a] & kEdgeFaces[b]) != 0;
}

// Triangulates the polygon poly[0..size) (in boundary order) with
// diagonals that cross the cube's inside, by dynamic programming over its
// sub-chains. Triangles keep the polygon's orientation.
bool triangulatePolygon(const int* poly, int size, signed char* out, int& count)
{
    // can[i][j]: the chain i..j closed by the chord j-i can be triangulated;
    // apex[i][j]: the third corner of the triangle on that chord.
    bool can[24][24] = {};
    // Only read for intervals where can is true and that span at least two sides, and the loop
    // below sets apex exactly in those cases.
    int apex[24][24];
    // Polygon sides, including the closing side 0–(size−1), are always allowed; any other chord
    // must not lie in a cube face.
    auto chord = [&](int i, int j) { return j - i == 1 || (i == 0 && j == size - 1) || !inOneFace(poly[i], poly[j]); };
    for (int i = 0; i + 1 < size; ++i)
        can[i][i + 1] = true;
    // Intervals are handled by increasing length, so every sub-chain is decided before the chains
    // that contain it.
    for (int len = 2; len < size; ++len)
        for (int i = 0; i + len < size; ++i) {
            const int j = i + len;
            if (!chord(i, j))
                continue;
            // The first split point k that works is kept, and the loop stops once can[i][j] is
            // set.
            for (int k = i + 1; k < j && !can[i][j]; ++k)
                if (can[i][k] && can[k][j]) {
                    can[i][j] = true;
                    apex[i][j] = k;
                }
        }
    // No triangulation exists without a chord lying in a face.
    if (!can[0][size - 1])
        return false;
    count = 0;
    // An explicit stack replaces recursion. Each interval of two or more sides emits (i, apex, j)
    // and pushes both halves, so n vertices give n − 2 triangles, each in the polygon's own order
    // i < k < j.
    int stack[48][2], top = 0;
    stack[top][0] = 0;
    stack[top++][1] = size - 1;
    while (top > 0) {
        --top;
        const int i = stack[top][0], j = stack[top][1];
        if (j - i < 2)
            continue;
        const int k = apex[i][j];
        out[3 * count] = static_cast<signed char>(poly[i]);
        out[3 * count + 1] = static_cast<signed char>(poly[k]);
        out[3 * count + 2] = static_cast<signed char>(poly[j]);
        ++count;
        stack[top][0] = i;
        stack[top++][1] = k;
        stack[top][0] = k;
        stack[top++][1] = j;
    }
    return true;
}

// Returns false when the row uses the inner vertex already or is not a clean ring; on success out
// holds the rebuilt triangles.
bool rebuildTunnel(const signed char* row, int count, TunnelRow& out)
{
    // Counts the triangle sides joining a and b in either direction; a count of 1 marks a boundary
    // side of the row.
    auto uses = [&](int a, int b) {
        int n = 0;
        for (int t = 0; t < count; ++t)
            for (int k = 0; k < 3; ++k) {
                const int p = row[3 * t + k], q = row[3 * t + (k + 1) % 3];
                if ((p == a && q == b) || (p == b && q == a))
                    ++n;
            }
        return n;
    };
    auto emitTriangle = [&](int a, int b, int c) {
        out.edges[3 * out.triangleCount] = static_cast<signed char>(a);
        out.edges[3 * out.triangleCount + 1] = static_cast<signed char>(b);
        out.edges[3 * out.triangleCount + 2] = static_cast<signed char>(c);
        ++out.triangleCount;
    };
    // Pieces: triangles joined through shared edges.
    int piece[16];
    for (int t = 0; t < count; ++t)
        piece[t] = t;
    // Two triangles join when one has the side (x,y) and the other has (y,x). Labels are merged
    // until nothing changes, so each piece ends labelled with its lowest triangle index.
    for (bool merged = true; merged;) {
        merged = false;
        for (int t = 0; t < count; ++t)
            for (int u = 0; u < count; ++u)
                for (int k = 0; k < 3; ++k)
                    for (int m = 0; m < 3; ++m)
                        if (piece[t] != piece[u] && row[3 * t + k] == row[3 * u + (m + 1) % 3]
                            && row[3 * t + (k + 1) % 3] == row[3 * u + m]) {
                            piece[t] = piece[u] = std::min(piece[t], piece[u]);
                            merged = true;
                        }
    }
    // Reset before emitting, since emitTriangle appends at triangleCount.
    out.triangleCount = 0;
    // p runs over every index, but unused labels match no triangle and emit nothing.
    for (int p = 0; p < count; ++p) {
        bool sheet = false;
        int next[12];
        std::fill(next, next + 12, -1);
        for (int t = 0; t < count; ++t) {
            if (piece[t] != p)
                continue;
            for (int k = 0; k < 3; ++k) {
                const int a = row[3 * t + k], b = row[3 * t + (k + 1) % 3];
                // A row that already contains the inner vertex is not rebuilt.
                if (a == 12 || b == 12)
                    return false;
                // Boundary sides record their loop direction in next. A shared side lying in one
                // face means the piece closes its tunnel with triangles in that face.
                if (uses(a, b) == 1)
                    next[a] = b;
                else if (inOneFace(a, b))
                    sheet = true;
            }
        }
        // Pieces with no such side are copied unchanged.
        if (!sheet) {
            for (int t = 0; t < count; ++t)
                if (piece[t] == p)
                    emitTriangle(row[3 * t], row[3 * t + 1], row[3 * t + 2]);
            continue;
        }
        // The piece's two boundary loops.
        std::vector<int> loops[2];
        bool taken[12] = {};
        int found = 0;
        // Each walk follows next from an untaken boundary vertex until it returns to a taken one.
        // A third loop, or a boundary vertex with no successor, fails the row.
        for (int v = 0; v < 12; ++v) {
            if (next[v] < 0 || taken[v])
                continue;
            if (found == 2)
                return false;
            for (int u = v; !taken[u]; u = next[u]) {
                taken[u] = true;
                loops[found].push_back(u);
                if (next[u] < 0)
                    return false;
            }
            ++found;
        }
        // Only a ring, meaning exactly two boundary loops, can be rebuilt.
        if (found != 2)
            return false;
        const std::vector<int>& l1 = loops[0];
        const std::vector<int>& l2 = loops[1];
        const int m1 = int(l1.size()), m2 = int(l2.size());
        // Every start position and path length on both loops is tried, and the first arrangement
        // that works wins. For m1 = m2 = 3 the polygon has 4 to 6 vertices.
        bool built = false;
        // Cut the ring into a polygon of a path along each loop joined by
        // two rungs, triangulated by diagonals across the cube, and a fan
        // around the inner vertex over the rest.
        for (int i = 0; i < m1 && !built; ++i)
            for (int n1 = 1; n1 < m1 && !built; ++n1)
                for (int j = 0; j < m2 && !built; ++j)
                    for (int n2 = 1; n2 < m2 && !built; ++n2) {
                        // Polygon: l1[i] .. l1[i + n1], then l2[j] .. l2[j + n2].
                        int poly[24], size = 0;
                        for (int n = 0; n <= n1; ++n)
                            poly[size++] = l1[(i + n) % m1];
                        for (int n = 0; n <= n2; ++n)
                            poly[size++] = l2[(j + n) % m2];
                        // The two rungs, from the end of the l1 path to the start of the l2 path
                        // and back, must cross the cube rather than lie in a face.
                        if (inOneFace(poly[n1], poly[n1 + 1]) || inOneFace(poly[size - 1], poly[0]))
                            continue;
                        signed char fan[3 * 16];
                        int fanCount = 0;
                        // Fails before emitting anything, so a rejected arrangement leaves out
                        // untouched.
                        if (!triangulatePolygon(poly, size, fan, fanCount))
                            continue;
                        for (int t = 0; t < fanCount; ++t)
                            emitTriangle(fan[3 * t], fan[3 * t + 1], fan[3 * t + 2]);
                        // The rest of the ring, in its loops' direction.
                        for (int n = n1; n < m1; ++n)
                            emitTriangle(l1[(i + n) % m1], l1[(i + n + 1) % m1], 12);
                        // The rungs are taken against their polygon direction, so around vertex 12
                        // each side is shared by exactly two triangles.
                        emitTriangle(poly[0], poly[size - 1], 12);
                        for (int n = n2; n < m2; ++n)
                            emitTriangle(l2[(j + n) % m2], l2[(j + n + 1) % m2], 12);
                        emitTriangle(poly[n1 + 1], poly[n1], 12);
                        built = true;
                    }
        // With no working arrangement the constructor marks the whole row unusable.
        if (!built)
            return false;
    }
    return true;
}

}  // namespace

// The published rows have 9, 8, 8 and 10 triangles respectively.
TunnelTilings::TunnelTilings()
{
    for (int c = 0; c < 16; ++c)
        t7_4_2[c].usable = rebuildTunnel(tiling7_4_2[c], 9, t7_4_2[c]);
    for (int c = 0; c < 6; ++c)
        t10_1_2[c].usable = rebuildTunnel(tiling10_1_2[c], 8, t10_1_2[c]);
    for (int c = 0; c < 24; ++c)
        t12_1_2[c].usable = rebuildTunnel(tiling12_1_2[c], 8, t12_1_2[c]);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 4; ++s)
            t13_5_2[c][s].usable = rebuildTunnel(tiling13_5_2[c][s], 10, t13_5_2[c][s]);
}

const TunnelTilings& tunnelTilings()
{
    // A function-local static, which the language initialises exactly once, even when first calls
    // happen concurrently.
    static const TunnelTilings tables;
    return tables;
}

}  // namespace mc33
}  // namespace BMesh
}  // namespace ZEL
