#pragma once

// A closed UV sphere as binary STL, written with plain file I/O so any test
// can use it: `slices` around z, `stacks` from pole to pole, outward winding.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace TestStl {

inline bool writeSphere(const std::string& path, float cx, float cy, float cz, float r,
                        int slices = 32, int stacks = 16)
{
    auto point = [&](int i, int j) {
        const double theta = M_PI * j / stacks;  // from the top pole
        const double phi = 2 * M_PI * (i % slices) / slices;
        std::vector<float> p = {float(cx + r * std::sin(theta) * std::cos(phi)),
                                float(cy + r * std::sin(theta) * std::sin(phi)),
                                float(cz + r * std::cos(theta))};
        if (j == 0 || j == stacks)
            p[0] = cx, p[1] = cy;  // one point at each pole
        return p;
    };
    std::vector<std::vector<float>> triangles;  // three corners each, flattened
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const auto a = point(i, j), b = point(i, j + 1), c = point(i + 1, j + 1),
                       d = point(i + 1, j);
            if (j != 0)
                triangles.push_back({a[0], a[1], a[2], b[0], b[1], b[2], d[0], d[1], d[2]});
            if (j != stacks - 1)
                triangles.push_back({d[0], d[1], d[2], b[0], b[1], b[2], c[0], c[1], c[2]});
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const char header[80] = {0};
    std::fwrite(header, 1, 80, f);
    const uint32_t count = uint32_t(triangles.size());
    std::fwrite(&count, 4, 1, f);
    const float normal[3] = {0, 0, 0};
    const uint16_t attribute = 0;
    for (const auto& t : triangles) {
        std::fwrite(normal, 4, 3, f);
        std::fwrite(t.data(), 4, 9, f);
        std::fwrite(&attribute, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace TestStl
