#pragma once

// The mesh of the orientation cube drawn in the corner of the model view:
// a bevelled cube of 24 vertices and 44 triangles. The view code finds its
// regions by triangle index, so the order below is part of the format:
//
// - triangles 0 to 11: the six square faces, two triangles each, in the
//   order back, front, right, left, bottom, top; the corners of face c are
//   vertices 4c to 4c + 3 in order of first appearance;
// - triangles 12 to 19: the eight corner triangles, in the order
//   right-back-bottom, left-back-bottom, left-back-top, right-back-top,
//   right-front-bottom, left-front-bottom, left-front-top, right-front-top;
// - triangles 20 to 43: the twelve bevel strips, two triangles each, in the
//   order right-back, left-back, left-front, right-front, right-bottom,
//   left-bottom, left-top, right-top, back-bottom, back-top, front-top,
//   front-bottom.
//
// The cube is drawn point-mirrored, so every part lies on the side opposite
// to its name: back at -y, front at +y, right at -x, left at +x, bottom at
// +z and top at -z. Triangles are wound counter-clockwise seen from outside.
//
// Within each square face the corners run so that the face label, whose
// picture corners are tied to them, reads upright in the standard view of
// that face: for the four side faces the corners are top-right,
// bottom-right, bottom-left, top-left as seen on screen; for the bottom and
// top faces bottom-left, top-left, top-right, bottom-right.
//
// Plain C++ without dependencies: the generator program writes this text to
// the shipped file, and the tests compare the two.

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ZEL {
namespace CubeGen {

struct Point {
    double x, y, z;
};

using Triangle = std::array<Point, 3>;

// Half width of a square face; the cube's half size is 1, so the bevels are
// 0.3 deep on either side.
constexpr double kFaceHalf = 0.7;

inline Point sub(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Point crossOf(const Point& a, const Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double dotOf(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Point normalOf(const Triangle& t)
{
    const Point n = crossOf(sub(t[1], t[0]), sub(t[2], t[0]));
    const double l = std::sqrt(dotOf(n, n));
    return l > 0.0 ? Point{n.x / l, n.y / l, n.z / l} : n;
}

// t wound so that its normal points along outward.
inline Triangle facing(Triangle t, const Point& outward)
{
    if (dotOf(crossOf(sub(t[1], t[0]), sub(t[2], t[0])), outward) < 0.0)
        std::swap(t[1], t[2]);
    return t;
}

// Point with coordinate value v on axis (0 x, 1 y, 2 z) and the other two
// given in axis order.
inline Point onAxes(int axis, double v, int otherA, double a, int otherB, double b)
{
    double c[3] = {0.0, 0.0, 0.0};
    c[axis] = v;
    c[otherA] = a;
    c[otherB] = b;
    return {c[0], c[1], c[2]};
}

inline std::vector<Triangle> cubeTriangles()
{
    const double b = kFaceHalf;
    std::vector<Triangle> out;

    // Square faces with their corners V0..V3 (see the header comment).
    const Point faces[6][4] = {
        {{b, -1, -b}, {b, -1, b}, {-b, -1, b}, {-b, -1, -b}},  // back, at -y
        {{-b, 1, -b}, {-b, 1, b}, {b, 1, b}, {b, 1, -b}},      // front, at +y
        {{-1, -b, -b}, {-1, -b, b}, {-1, b, b}, {-1, b, -b}},  // right, at -x
        {{1, b, -b}, {1, b, b}, {1, -b, b}, {1, -b, -b}},      // left, at +x
        {{b, -b, 1}, {b, b, 1}, {-b, b, 1}, {-b, -b, 1}},      // bottom, at +z
        {{b, b, -1}, {b, -b, -1}, {-b, -b, -1}, {-b, b, -1}},  // top, at -z
    };
    for (const auto& f : faces) {
        out.push_back({f[0], f[1], f[2]});
        out.push_back({f[0], f[2], f[3]});
    }

    // Corner triangles: one corner of each of the three faces meeting there.
    const int corners[8][3] = {
        {-1, -1, 1},   // right-back-bottom
        {1, -1, 1},    // left-back-bottom
        {1, -1, -1},   // left-back-top
        {-1, -1, -1},  // right-back-top
        {-1, 1, 1},    // right-front-bottom
        {1, 1, 1},     // left-front-bottom
        {1, 1, -1},    // left-front-top
        {-1, 1, -1},   // right-front-top
    };
    for (const auto& c : corners) {
        const double sx = c[0], sy = c[1], sz = c[2];
        const Triangle t = {Point{sx, sy * b, sz * b}, Point{sx * b, sy, sz * b},
                            Point{sx * b, sy * b, sz}};
        out.push_back(facing(t, Point{sx, sy, sz}));
    }

    // Bevel strips between the faces on axis i (side si) and axis j (side sj).
    struct Strip {
        int i;
        double si;
        int j;
        double sj;
    };
    const Strip strips[12] = {
        {0, -1, 1, -1},  // right-back
        {0, 1, 1, -1},   // left-back
        {0, 1, 1, 1},    // left-front
        {0, -1, 1, 1},   // right-front
        {0, -1, 2, 1},   // right-bottom
        {0, 1, 2, 1},    // left-bottom
        {0, 1, 2, -1},   // left-top
        {0, -1, 2, -1},  // right-top
        {1, -1, 2, 1},   // back-bottom
        {1, -1, 2, -1},  // back-top
        {1, 1, 2, -1},   // front-top
        {1, 1, 2, 1},    // front-bottom
    };
    for (const Strip& s : strips) {
        const int k = 3 - s.i - s.j;
        const Point outward = onAxes(s.i, s.si, s.j, s.sj, k, 0.0);
        // The strip's long sides: on face i and on face j.
        const Point iLow = onAxes(s.i, s.si, s.j, s.sj * b, k, -b);
        const Point iHigh = onAxes(s.i, s.si, s.j, s.sj * b, k, b);
        const Point jLow = onAxes(s.i, s.si * b, s.j, s.sj, k, -b);
        const Point jHigh = onAxes(s.i, s.si * b, s.j, s.sj, k, b);
        Triangle first = {iLow, iHigh, jHigh};
        Triangle second = {iLow, jHigh, jLow};
        if (dotOf(crossOf(sub(first[1], first[0]), sub(first[2], first[0])), outward) < 0.0) {
            first = {iLow, jHigh, iHigh};
            second = {iLow, jLow, jHigh};
        }
        out.push_back(first);
        out.push_back(second);
    }
    return out;
}

inline std::string formatNumber(double v)
{
    if (v == 0.0)
        v = 0.0;  // no "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// The cube as an ASCII STL file.
inline std::string cubeStlText()
{
    std::string s = "solid orientation_cube\n";
    for (const Triangle& t : cubeTriangles()) {
        const Point n = normalOf(t);
        s += "  facet normal " + formatNumber(n.x) + " " + formatNumber(n.y) + " " +
             formatNumber(n.z) + "\n    outer loop\n";
        for (const Point& p : t)
            s += "      vertex " + formatNumber(p.x) + " " + formatNumber(p.y) + " " +
                 formatNumber(p.z) + "\n";
        s += "    endloop\n  endfacet\n";
    }
    s += "endsolid orientation_cube\n";
    return s;
}

}  // namespace CubeGen
}  // namespace ZEL
