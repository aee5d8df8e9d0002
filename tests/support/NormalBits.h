#pragma once

// A mesh's normals as bits, so that -0 and 0 and every last digit count:
// the face normals, then the vertex normals when the mesh has them.

#include "common/OMesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace NormalBits {

inline std::vector<std::uint64_t> of(const ZEL::OMesh& mesh)
{
    std::vector<std::uint64_t> bits;
    auto add = [&bits](const ZEL::Vec3& n) {
        for (int i = 0; i < 3; ++i) {
            std::uint64_t b = 0;
            std::memcpy(&b, &n.raw(i), sizeof b);
            bits.push_back(b);
        }
    };
    for (const auto f : mesh.all_faces())
        add(mesh.normal(f));
    if (mesh.has_vertex_normals())
        for (const auto v : mesh.all_vertices())
            add(mesh.normal(v));
    return bits;
}

}  // namespace NormalBits
