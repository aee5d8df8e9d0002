#pragma once

// Small binary STL fixtures: axis-aligned boxes of 12 triangles with
// outward winding, written with plain file I/O so any test can use it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace TestStl {

// An axis-aligned box [x0,x1] x [y0,y1] x [z0,z1].
struct Box {
    float x0, y0, z0, x1, y1, z1;
};

// Writes the boxes, 12 triangles each, as one binary STL; false on I/O
// failure.
inline bool writeBoxes(const std::string& path, std::initializer_list<Box> boxes)
{
    // Two triangles per face, counter-clockwise seen from outside.
    const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    char header[80];
    std::memset(header, 0, sizeof header);
    std::fwrite(header, 1, 80, f);
    const uint32_t count = uint32_t(12 * boxes.size());
    std::fwrite(&count, 4, 1, f);
    for (const Box& box : boxes) {
        const float x0 = box.x0, y0 = box.y0, z0 = box.z0, x1 = box.x1, y1 = box.y1, z1 = box.z1;
        const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        for (const auto& tri : t) {
            const float* a = c[tri[0]];
            const float* b = c[tri[1]];
            const float* d = c[tri[2]];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
            const float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            if (len > 0) {
                const float inv = 1.0f / __builtin_sqrtf(len);
                n[0] *= inv;
                n[1] *= inv;
                n[2] *= inv;
            }
            std::fwrite(n, 4, 3, f);
            std::fwrite(a, 4, 3, f);
            std::fwrite(b, 4, 3, f);
            std::fwrite(d, 4, 3, f);
            const uint16_t attribute = 0;
            std::fwrite(&attribute, 2, 1, f);
        }
    }
    return std::fclose(f) == 0;
}

// Writes the box [x0,x1] x [y0,y1] x [z0,z1] as binary STL; false on I/O
// failure.
inline bool writeBox(const std::string& path, float x0, float y0, float z0, float x1, float y1,
                     float z1)
{
    return writeBoxes(path, {Box{x0, y0, z0, x1, y1, z1}});
}

// A 20 mm cube standing on the bed, centred on the origin in x and y.
inline bool writeCube20(const std::string& path)
{
    return writeBox(path, -10, -10, 0, 10, 10, 20);
}

}  // namespace TestStl
