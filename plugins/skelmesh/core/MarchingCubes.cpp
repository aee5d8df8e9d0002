#include "plugins/skelmesh/core/MarchingCubes.h"

#include <algorithm>
#include <cmath>

namespace ZEL {
namespace BMesh {

namespace {

constexpr float kTiny = 1.1920929e-7f;

// Cube corner c sits at (c & 1, (c >> 1) & 1, (c >> 2) & 1).
// Edges 0-3 run along x, 4-7 along y, 8-11 along z.
constexpr int kEdgeCorners[12][2] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7},  //
    {0, 2}, {1, 3}, {4, 6}, {5, 7},  //
    {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Faces as corner cycles, counter-clockwise seen from outside the cube.
constexpr int kFaceCorners[6][4] = {
    {0, 4, 6, 2}, {1, 3, 7, 5},  // -x, +x
    {0, 1, 5, 4}, {2, 6, 7, 3},  // -y, +y
    {0, 2, 3, 1}, {4, 5, 7, 6}}; // -z, +z

struct FaceEdges {
    int edge[6][4];
    FaceEdges()
    {
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 4; ++i) {
                const int a = kFaceCorners[f][i];
                const int b = kFaceCorners[f][(i + 1) % 4];
                for (int e = 0; e < 12; ++e)
                    if ((kEdgeCorners[e][0] == a && kEdgeCorners[e][1] == b)
                        || (kEdgeCorners[e][0] == b && kEdgeCorners[e][1] == a))
                        edge[f][i] = e;
            }
    }
};

const FaceEdges& faceEdges()
{
    static const FaceEdges table;
    return table;
}

inline float clampTiny(float v)
{
    return std::fabs(v) < kTiny ? kTiny : v;
}

// Whether the two positive corners of an ambiguous face (values in cycle
// order, v0 and v2 of one sign) are joined inside the face: the bilinear
// saddle value (v0 v2 - v1 v3) / (v0 + v2 - v1 - v3) is positive. The
// denominator has the sign of v0, so only signs are compared; the result
// does not depend on where the cycle starts or on its direction.
inline bool positiveJoined(const float v[4])
{
    const double num = double(v[0]) * v[2] - double(v[1]) * v[3];
    if (num == 0.0)
        return false;
    return (num > 0.0) == (v[0] > 0.0f);
}

}  // namespace

void MarchingCubes::run(const float* data, int nx, int ny, int nz, const double origin[3], double cellSize)
{
    vertices.clear();
    triangles.clear();
    if (nx < 2 || ny < 2 || nz < 2)
        return;
    const FaceEdges& fe = faceEdges();
    const size_t layer = size_t(nx) * ny;
    // Vertex index of each grid edge: x and y edges of the slab's lower and
    // upper layers, z edges of the slab.
    std::vector<int> xLow(layer, -1), xHigh(layer, -1), yLow(layer, -1), yHigh(layer, -1), zMid(layer, -1);

    auto sample = [&](int i, int j, int k) { return clampTiny(data[i + size_t(nx) * (j + size_t(ny) * k)]); };
    auto addVertex = [&](double x, double y, double z) {
        vertices.push_back(float(x));
        vertices.push_back(float(y));
        vertices.push_back(float(z));
        return int(vertices.size() / 3 - 1);
    };

    for (int k = 0; k + 1 < nz; ++k) {
        if (k > 0) {
            std::swap(xLow, xHigh);
            std::swap(yLow, yHigh);
            std::fill(xHigh.begin(), xHigh.end(), -1);
            std::fill(yHigh.begin(), yHigh.end(), -1);
        }
        std::fill(zMid.begin(), zMid.end(), -1);
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                float v[8];
                int code = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = sample(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                    if (v[c] > 0.0f)
                        code |= 1 << c;
                }
                if (code == 0 || code == 255)
                    continue;

                // Vertex of a crossed cube edge, made on first use.
                auto edgeVertex = [&](int e) {
                    const int c0 = kEdgeCorners[e][0];
                    const int di = c0 & 1, dj = (c0 >> 1) & 1, dk = (c0 >> 2) & 1;
                    const int gi = i + di, gj = j + dj;
                    int* slot;
                    if (e < 4)
                        slot = &(dk ? xHigh : xLow)[gi + size_t(nx) * gj];
                    else if (e < 8)
                        slot = &(dk ? yHigh : yLow)[gi + size_t(nx) * gj];
                    else
                        slot = &zMid[gi + size_t(nx) * gj];
                    if (*slot >= 0)
                        return *slot;
                    const float e0 = v[c0];
                    const float e1 = v[kEdgeCorners[e][1]];
                    const double u = double(e0) / (double(e0) - double(e1));
                    double p[3] = {double(gi), double(gj), double(k + dk)};
                    p[e / 4] += u;
                    *slot = addVertex(p[0] * cellSize + origin[0], p[1] * cellSize + origin[1],
                                      p[2] * cellSize + origin[2]);
                    return *slot;
                };

                // next[e]: the edge the loop reaches from edge e.
                int next[12];
                std::fill(next, next + 12, -1);
                for (int f = 0; f < 6; ++f) {
                    float fv[4];
                    int exits[2], entries[2], nExit = 0, nEntry = 0;
                    int exitAt[4] = {-1, -1, -1, -1}, entryAt[4] = {-1, -1, -1, -1};
                    for (int s = 0; s < 4; ++s) {
                        fv[s] = v[kFaceCorners[f][s]];
                    }
                    for (int s = 0; s < 4; ++s) {
                        const bool in0 = fv[s] > 0.0f;
                        const bool in1 = fv[(s + 1) % 4] > 0.0f;
                        if (in0 && !in1) {
                            exitAt[s] = fe.edge[f][s];
                            exits[nExit++] = s;
                        } else if (!in0 && in1) {
                            entryAt[s] = fe.edge[f][s];
                            entries[nEntry++] = s;
                        }
                    }
                    if (nExit == 1) {
                        next[exitAt[exits[0]]] = entryAt[entries[0]];
                    } else if (nExit == 2) {
                        // Joined positive corners: each exit meets the next
                        // entry round the face; separated: the previous one.
                        const int step = positiveJoined(fv) ? 1 : 3;
                        for (int x = 0; x < 2; ++x) {
                            const int s = exits[x];
                            next[exitAt[s]] = entryAt[(s + step) % 4];
                        }
                    }
                }

                bool done[12] = {};
                int loop[12];
                for (int e = 0; e < 12; ++e) {
                    if (next[e] < 0 || done[e])
                        continue;
                    int n = 0;
                    for (int cur = e; cur >= 0 && !done[cur] && n < 12; cur = next[cur]) {
                        done[cur] = true;
                        loop[n++] = edgeVertex(cur);
                    }
                    if (n < 3)
                        continue;
                    if (n <= 4) {
                        for (int t = 1; t + 1 < n; ++t) {
                            triangles.push_back(loop[0]);
                            triangles.push_back(loop[t]);
                            triangles.push_back(loop[t + 1]);
                        }
                        continue;
                    }
                    double c[3] = {0.0, 0.0, 0.0};
                    for (int t = 0; t < n; ++t)
                        for (int a = 0; a < 3; ++a)
                            c[a] += vertices[3 * size_t(loop[t]) + a];
                    const int centre = addVertex(c[0] / n, c[1] / n, c[2] / n);
                    for (int t = 0; t < n; ++t) {
                        triangles.push_back(centre);
                        triangles.push_back(loop[t]);
                        triangles.push_back(loop[(t + 1) % n]);
                    }
                }
            }
        }
    }
}

}  // namespace BMesh
}  // namespace ZEL
