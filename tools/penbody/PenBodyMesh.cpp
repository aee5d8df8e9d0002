/*
 * Builds the pen body's triangles and packs them as a binary STL byte buffer. penBodyTriangles
 * sweeps an eight-sided cross-section along x from 0 to the body's end, fans the back shut around
 * a centre point, and narrows the front to a single tip point. Each triangle is flipped if needed
 * so that its normal points away from a point inside the body. binaryStl then writes the header,
 * the count and each triangle's normal and corners in turn.
 */
#include "tools/penbody/PenBodyMesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ZEL::PenBody {

namespace {

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Point normalOf(const Triangle& t)
{
    Point n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
    // A degenerate triangle has a zero-length normal and is left as it is.
    const float len = std::sqrt(dot(n, n));
    if (len > 0)
        for (float& c : n)
            c /= len;
    return n;
}

}  // namespace

std::vector<Triangle> penBodyTriangles(float length, float height)
{
    const float h = height;
    // With the default length of 140 the body is 120 long, which leaves 20 for the tip, a seventh
    // of the length.
    const float body = length * 6.0f / 7.0f;
    // Octagonal cross-section in (y, z).
    const float section[8][2] = {{-0.4f * h, 0.0f},     {0.4f * h, 0.0f},  {0.5f * h, 0.1f * h},
                                 {0.5f * h, 0.9f * h},  {0.4f * h, h},     {-0.4f * h, h},
                                 {-0.5f * h, 0.9f * h}, {-0.5f * h, 0.1f * h}};
    const Point backCentre = {0.0f, 0.0f, 0.5f * h};
    const Point tip = {length, 0.0f, 0.5f * h};
    // This point lies on the body's axis halfway along it. Because the body is convex, every
    // outward normal points away from it.
    const Point inside = {0.5f * body, 0.0f, 0.5f * h};

    std::vector<Triangle> out;
    auto add = [&](const Point& a, const Point& b, const Point& c) {
        Triangle t = {a, b, c};
        const Point centre = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3,
                              (a[2] + b[2] + c[2]) / 3};
        // Convex body: outwards is away from a point inside.
        if (dot(normalOf(t), sub(centre, inside)) < 0)
            std::swap(t[1], t[2]);
        out.push_back(t);
    };
    // Each section edge from corner k to corner n gives four triangles: a back fan, two for the
    // side quad, and one tip triangle. That makes 32 triangles in all.
    for (int k = 0; k < 8; ++k) {
        // The modulo wraps corner 7 back to 0, which closes the ring.
        const int n = (k + 1) % 8;
        const Point b0 = {0.0f, section[k][0], section[k][1]};
        const Point b1 = {0.0f, section[n][0], section[n][1]};
        const Point f0 = {body, section[k][0], section[k][1]};
        const Point f1 = {body, section[n][0], section[n][1]};
        add(backCentre, b0, b1);
        add(b0, f0, f1);
        add(b0, f1, b1);
        add(f0, tip, f1);
    }
    return out;
}

std::vector<unsigned char> binaryStl(const std::vector<Triangle>& triangles)
{
    // The 80-byte header is zero-filled, and the label is copied without its terminating NUL.
    std::vector<unsigned char> bytes(80, 0);
    const char header[] = "pen body";
    std::memcpy(bytes.data(), header, sizeof header - 1);
    // Values are copied from memory as they are, in the machine's byte order.
    auto put = [&bytes](const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
    put(&count, 4);
    for (const Triangle& t : triangles) {
        const Point n = normalOf(t);
        put(n.data(), 12);
        for (const Point& p : t)
            put(p.data(), 12);
        const std::uint16_t attribute = 0;
        put(&attribute, 2);
    }
    // The buffer holds 84 + 50 × triangle-count bytes; for 32 triangles that is 1684.
    return bytes;
}

}  // namespace ZEL::PenBody
