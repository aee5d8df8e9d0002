/*
 * Builds small triangle meshes for the unfolder tests by adding vertices and then triangle faces,
 * each builder returning a fresh OMesh by value. cube and twoCubes share addCube, which appends
 * eight corners and splits six square faces into two triangles each; sphere adds a top pole, rings
 * of vertices and a bottom pole; rough starts from sphere and scales every vertex by a random
 * factor from a seeded generator, so one seed always yields the same mesh. Winding comes only from
 * the vertex order given to add_face.
 */
#include "UnfoldMeshes.h"

#include <cmath>
#include <random>
#include <vector>

using ZEL::OMesh;
using ZEL::Vec3;

namespace UnfoldMeshes {

OMesh square()
{
    OMesh m;
    // Handles come out in this order, so VertexHandle(3) is the corner (0, 1, 0). The two faces
    // below share the diagonal from v[0] to v[2].
    const OMesh::VertexHandle v[4] = {m.add_vertex(Vec3(0, 0, 0)), m.add_vertex(Vec3(1, 0, 0)),
                                      m.add_vertex(Vec3(1, 1, 0)), m.add_vertex(Vec3(0, 1, 0))};
    m.add_face(v[0], v[1], v[2]);
    m.add_face(v[0], v[2], v[3]);
    return m;
}

namespace {

void addCube(OMesh& m, double s, const Vec3& o)
{
    OMesh::VertexHandle v[8];
    // Bits of i pick the offset: bit 0 for x, bit 1 for y, bit 2 for z. For example, i = 6 (binary
    // 110) gives o + (0, s, s).
    for (int i = 0; i < 8; ++i)
        v[i] = m.add_vertex(o + Vec3((i & 1) * s, ((i >> 1) & 1) * s, ((i >> 2) & 1) * s));
    // Each row is one square's corners in loop order. For example, {0, 2, 3, 1} is the z = 0 face:
    // 0 to 2 is (0, 1, 0) and 0 to 3 is (1, 1, 0), whose cross product (0, 0, -1) points out of
    // the cube.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each square is fanned from its first corner, so both of its triangles share the diagonal
    // q[0] to q[2].
    for (const auto& q : quads) {
        m.add_face(v[q[0]], v[q[1]], v[q[2]]);
        m.add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
}

}  // namespace

OMesh cube(double size, Vec3 origin)
{
    OMesh m;
    addCube(m, size, origin);
    return m;
}

OMesh twoCubes()
{
    OMesh m;
    addCube(m, 1.0, Vec3(0, 0, 0));
    // addCube always adds new vertices, so the cubes share none. Faces 0 to 11 belong to the first
    // cube and 12 to 23 to the second; the second cube starts at x = 3, two units past the first.
    addCube(m, 1.0, Vec3(3, 0, 0));
    return m;
}

OMesh sphere(int rings, int segments)
{
    OMesh m;
    std::vector<OMesh::VertexHandle> v;
    // Vertices go top pole, then rings - 1 rings of segments vertices each, then bottom pole. For
    // sphere(24, 48) that is 23 rings of 48 vertices.
    const OMesh::VertexHandle top = m.add_vertex(Vec3(0, 0, 1));
    for (int r = 1; r < rings; ++r) {
        const double theta = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * M_PI * s / segments;
            v.push_back(m.add_vertex(
                Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta))));
        }
    }
    const OMesh::VertexHandle bottom = m.add_vertex(Vec3(0, 0, -1));
    // Rings are numbered from 1. s % segments sends s = segments back to 0, which closes each band
    // across the seam.
    auto at = [&](int r, int s) { return v[(r - 1) * segments + (s % segments)]; };
    for (int s = 0; s < segments; ++s)
        m.add_face(top, at(1, s), at(1, s + 1));
    // Each band between ring r and r + 1 gives two triangles per segment, so the sphere has 2 *
    // segments * (rings - 1) faces in all: 2208 for sphere(24, 48).
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            m.add_face(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            m.add_face(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    // The bottom cap lists s + 1 before s, the reverse of the top cap, because the fan is seen
    // from the opposite side.
    for (int s = 0; s < segments; ++s)
        m.add_face(bottom, at(rings - 1, s + 1), at(rings - 1, s));
    return m;
}

OMesh zigzag(int n)
{
    OMesh m;
    std::vector<OMesh::VertexHandle> low, high;
    for (int i = 0; i <= n; ++i) {
        // Odd columns are raised by 0.8, so neighbouring squares tilt in turn, making a fold at
        // every inner column edge.
        const double z = (i % 2) * 0.8;
        low.push_back(m.add_vertex(Vec3(i, 0, z)));
        high.push_back(m.add_vertex(Vec3(i, 1, z)));
    }
    for (int i = 0; i < n; ++i) {
        m.add_face(low[i], low[i + 1], high[i + 1]);
        m.add_face(low[i], high[i + 1], high[i]);
    }
    return m;
}

OMesh rough(int rings, int segments, double jitter, unsigned seed)
{
    OMesh m = sphere(rings, segments);
    std::mt19937 random(seed);
    // The vertices start on the unit sphere, so each one ends at a distance from the origin equal
    // to its own factor in [1 - jitter, 1 + jitter]. The factors are drawn in vertex order.
    std::uniform_real_distribution<double> amount(1 - jitter, 1 + jitter);
    for (const auto v : m.vertices())
        m.set_point(v, m.point(v) * amount(random));
    return m;
}

}  // namespace UnfoldMeshes
