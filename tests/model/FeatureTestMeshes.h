#pragma once

// Small closed meshes for the feature-edge, repair and buffer tests.

#include "common/OMesh.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace FeatureTestMeshes {

// Cube [-1, 1]^3, each side cut into n x n cells of two triangles, welded
// and wound counter-clockwise seen from outside. n = 1 gives 12 triangles.
inline std::shared_ptr<ZEL::OMesh> cube(int n)
{
    auto m = std::make_shared<ZEL::OMesh>();
    // Lattice coordinates -n..n (step 2 along each side) weld the sides.
    std::map<std::array<int, 3>, ZEL::OMesh::VertexHandle> index;
    auto vertex = [&](const std::array<int, 3>& key) -> ZEL::OMesh::VertexHandle {
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const auto v = m->add_vertex(ZEL::Vec3(double(key[0]) / n, double(key[1]) / n,
                                               double(key[2]) / n));
        index.emplace(key, v);
        return v;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // u x v points along sign * axis.
            int u = (axis + 1) % 3;
            int v = (axis + 2) % 3;
            if (sign < 0)
                std::swap(u, v);
            auto at = [&](int i, int j) {
                std::array<int, 3> key{};
                key[axis] = sign * n;
                key[u] = -n + 2 * i;
                key[v] = -n + 2 * j;
                return vertex(key);
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    m->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                    m->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                }
        }
    }
    m->update_normals();
    return m;
}

// Unit sphere with `segments` around the z axis and segments / 2 bands from
// pole to pole, wound counter-clockwise seen from outside.
inline std::shared_ptr<ZEL::OMesh> sphere(int segments)
{
    auto m = std::make_shared<ZEL::OMesh>();
    const int bands = segments / 2;
    const auto north = m->add_vertex(ZEL::Vec3(0, 0, 1));
    std::vector<std::vector<ZEL::OMesh::VertexHandle>> rings;
    for (int r = 1; r < bands; ++r) {
        const double theta = M_PI * r / bands;
        std::vector<ZEL::OMesh::VertexHandle> ring;
        for (int k = 0; k < segments; ++k) {
            const double phi = 2 * M_PI * k / segments;
            ring.push_back(m->add_vertex(ZEL::Vec3(std::sin(theta) * std::cos(phi),
                                                   std::sin(theta) * std::sin(phi),
                                                   std::cos(theta))));
        }
        rings.push_back(ring);
    }
    const auto south = m->add_vertex(ZEL::Vec3(0, 0, -1));
    for (int k = 0; k < segments; ++k) {
        const int k1 = (k + 1) % segments;
        m->add_face(north, rings.front()[k], rings.front()[k1]);
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            const auto& a = rings[r];
            const auto& b = rings[r + 1];
            m->add_face(a[k], b[k], b[k1]);
            m->add_face(a[k], b[k1], a[k1]);
        }
        m->add_face(south, rings.back()[k1], rings.back()[k]);
    }
    m->update_normals();
    return m;
}

// Closed cylinder of radius 1 around the z axis from z = -1 to z = 1 with
// `segments` side quads (two triangles each) and flat caps made as fans
// from their centres, wound counter-clockwise seen from outside.
inline std::shared_ptr<ZEL::OMesh> cylinder(int segments)
{
    auto m = std::make_shared<ZEL::OMesh>();
    std::vector<ZEL::OMesh::VertexHandle> low;
    std::vector<ZEL::OMesh::VertexHandle> high;
    for (int k = 0; k < segments; ++k) {
        const double phi = 2 * M_PI * k / segments;
        low.push_back(m->add_vertex(ZEL::Vec3(std::cos(phi), std::sin(phi), -1)));
        high.push_back(m->add_vertex(ZEL::Vec3(std::cos(phi), std::sin(phi), 1)));
    }
    const auto bottom = m->add_vertex(ZEL::Vec3(0, 0, -1));
    const auto top = m->add_vertex(ZEL::Vec3(0, 0, 1));
    for (int k = 0; k < segments; ++k) {
        const int k1 = (k + 1) % segments;
        m->add_face(low[k], low[k1], high[k1]);
        m->add_face(low[k], high[k1], high[k]);
        m->add_face(top, high[k], high[k1]);
        m->add_face(bottom, low[k1], low[k]);
    }
    m->update_normals();
    return m;
}

}  // namespace FeatureTestMeshes
