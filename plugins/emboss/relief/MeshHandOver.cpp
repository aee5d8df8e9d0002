/*
 * Measures and rescales meshes, and rebuilds one mesh from another's triangles with positions
 * rounded to float, as a binary STL file carries them. moveAsStlInto merges corners through a hash
 * map keyed by the rounded position. Its hash and equality both work on the three floats, so
 * toFloat gives +0 and -0 one form before any lookup.
 */
#include "plugins/emboss/relief/MeshHandOver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace ZEL {

namespace {

struct FloatPoint {
    float v[3];

    bool operator==(const FloatPoint& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2];
    }
};

struct FloatPointHash {
    size_t operator()(const FloatPoint& p) const noexcept
    {
        // Mixes the bit pattern of each coordinate into the hash in turn, so the hash follows the
        // same float values that operator== compares.
        uint64_t h = 1469598103934665603ull;
        for (float f : p.v) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

FloatPoint toFloat(const Vec3& p)
{
    FloatPoint f;
    for (int i = 0; i < 3; ++i) {
        f.v[i] = static_cast<float>(p.raw(i));
        // -0 compares equal to +0 but has other bits; without this, (-0, 1, 2) and (0, 1, 2) would
        // be equal keys that hash apart and become two vertices.
        if (f.v[i] == 0.0f)
            f.v[i] = 0.0f;  // -0 and +0 are one position
    }
    return f;
}

}  // namespace

double largestExtent(const OMesh& mesh)
{
    const int n = static_cast<int>(mesh.n_vertices());
    if (n == 0)
        return 0.0;
    Vec3 lower = mesh.vertexPoint(0);
    Vec3 upper = lower;
    for (int i = 1; i < n; ++i) {
        const Vec3& p = mesh.point(OMesh::VertexHandle(i));
        lower.minimize(p);
        upper.maximize(p);
    }
    const Vec3 d = upper - lower;
    return std::max({std::abs(d.raw(0)), std::abs(d.raw(1)), std::abs(d.raw(2))});
}

void scaleToSize(OMesh& mesh, double size)
{
    bool first = true;
    Vec3 lower, upper;
    for (const auto v : mesh.vertices()) {
        const Vec3& p = mesh.point(v);
        if (first) {
            lower = upper = p;
            first = false;
        } else {
            lower.minimize(p);
            upper.maximize(p);
        }
    }
    if (first)
        return;
    // Example: a box from (0,0,0) to (6,8,0) gives r = 5 and centre (3,4,0); with size 10, k = 2
    // and the corner (6,8,0) maps to (6,8,0).
    const double r = norm(upper - lower) / 2;
    if (!(r > 0.0))
        return;
    const Vec3 centre = (lower + upper) * 0.5;
    const double k = size / r;
    for (const auto v : mesh.vertices())
        mesh.set_point(v, (mesh.point(v) - centre) * k);
}

void moveAsStlInto(const OMesh& source, OMesh& target)
{
    target.clear();
    target.garbage_collection();
    const size_t faces = source.n_faces();
    target.reserve(source.n_vertices(), source.n_vertices() + faces, faces);

    // Holds the target index each rounded position was first given, so target vertices are
    // numbered in order of first use.
    std::unordered_map<FloatPoint, int, FloatPointHash> index;
    index.reserve(source.n_vertices() * 2);
    std::vector<OMesh::VertexHandle> corners(3);
    for (const auto f : source.faces()) {
        if (source.valence(f) != 3)
            continue;
        int k = 0;
        for (const auto v : source.fv_range(f)) {
            const FloatPoint p = toFloat(source.point(v));
            auto it = index.find(p);
            if (it == index.end()) {
                const auto vh =
                    target.add_vertex(Vec3(double(p.v[0]), double(p.v[1]), double(p.v[2])));
                it = index.emplace(p, vh.idx()).first;
            }
            corners[k++] = OMesh::VertexHandle(it->second);
        }
        // Two corners that round to one position would make a degenerate triangle, so the face is
        // dropped.
        if (corners[0] == corners[1] || corners[0] == corners[2] || corners[1] == corners[2])
            continue;
        target.add_face(corners);
    }
    target.update_face_normals();
}

}  // namespace ZEL
