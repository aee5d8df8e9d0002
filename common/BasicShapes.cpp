/*
 * Each generator clamps its counts, appends all vertices in a fixed order, then adds triangles by
 * vertex index through addTriangle. Small index lambdas turn (ring, position) pairs into those
 * indices and wrap around each ring, so seams close without duplicate vertices. Caps and poles are
 * closed by fans to one centre or apex vertex added after the rings. Coordinates pass through
 * single(), so stored values are those a float holds.
 */
#include "common/BasicShapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZEL {

namespace {

// kTwoPi is exactly twice kPi, so angles built from either agree.
constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;

// Coordinates are stored as single-precision values.
inline double single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

inline int addPoint(OMesh& mesh, double x, double y, double z)
{
    // Returns the new vertex's index; the index lambdas below rely on vertices being numbered in
    // the order they are added.
    return mesh.add_vertex(Vec3(single(x), single(y), single(z))).idx();
}

// Point of a ring around the z axis, computed in single precision.
inline int addRingPoint(OMesh& mesh, int k, int segments, double radius, double z)
{
    // Angle and radius are rounded to float first, so cos and sin run in single precision; k = 0
    // lies on the positive x axis.
    const float t = static_cast<float>(kTwoPi * k / segments);
    const float rho = static_cast<float>(radius);
    return addPoint(mesh, std::cos(t) * rho, std::sin(t) * rho, static_cast<float>(z));
}

}  // namespace

void BasicShapes::addTriangle(OMesh& mesh, int a, int b, int c)
{
    if (a == b || b == c || a == c)
        return;
    mesh.add_face(OMesh::VertexHandle(a), OMesh::VertexHandle(b), OMesh::VertexHandle(c));
}

std::shared_ptr<OMesh> BasicShapes::cube(int n)
{
    n = std::max(n, 1);
    auto mesh = std::make_shared<OMesh>();
    OMesh& m = *mesh;
    // side is the grid points per edge and ring the points around one level; for n = 2 that is 3
    // and 8, giving 9 + 8 + 9 = 26 vertices.
    const int side = n + 1;
    const int ring = 4 * n;
    const double step = 20.0 / n;

    // Bottom grid at z = -10, rows from y = 10 down, columns from x = 10 down.
    const int bottom = 0;
    // Row r, column c sits at (10 - c step, 10 - r step), so the bottom grid's axes run opposite
    // to the top grid's; ringAt allows for this.
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            addPoint(m, 10.0 - c * step, 10.0 - r * step, -10.0);

    // Inner rings, counter-clockwise from (-10, -10) seen from above.
    const int inner = bottom + side * side;
    // Only levels 1 to n - 1 get points of their own; levels 0 and n reuse the grids' borders, so
    // no edge point is duplicated.
    for (int l = 1; l < n; ++l) {
        const double z = 20.0 * l / n - 10.0;
        for (int s = 0; s < n; ++s)
            addPoint(m, -10.0 + s * step, -10.0, z);
        for (int s = 0; s < n; ++s)
            addPoint(m, 10.0, -10.0 + s * step, z);
        for (int s = 0; s < n; ++s)
            addPoint(m, 10.0 - s * step, 10.0, z);
        for (int s = 0; s < n; ++s)
            addPoint(m, -10.0, 10.0 - s * step, z);
    }

    // Top grid at z = 10, rows from y = -10 up, columns from x = -10 up.
    const int top = inner + (n - 1) * ring;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            addPoint(m, c * step - 10.0, r * step - 10.0, 10.0);

    auto bottomAt = [&](int r, int c) { return bottom + r * side + c; };
    auto topAt = [&](int r, int c) { return top + r * side + c; };

    // Vertex at position s (taken modulo the ring) of level l = 0 .. n; the
    // levels 0 and n are the borders of the bottom and top grids.
    auto ringAt = [&](int l, int s) {
        // Lets callers pass s + 1 at the last position, closing the ring back to position 0.
        s %= ring;
        int i, j;  // grid steps from (-10, -10) in x and y
        // Picks the side s lies on; for n = 2, s = 5 falls on the third side with i = 1, j = 2,
        // the point (0, 10).
        if (s < n) {
            i = s;
            j = 0;
        } else if (s < 2 * n) {
            i = n;
            j = s - n;
        } else if (s < 3 * n) {
            i = 3 * n - s;
            j = n;
        } else {
            i = 0;
            j = 4 * n - s;
        }
        // The bottom grid counts from x = 10 and y = 10 down, hence n - i and n - j; the top grid
        // counts from -10 up, so it takes j and i as they are. For n = 2, (i, j) = (1, 2) gives
        // bottomAt(0, 1), at x = 0, y = 10.
        if (l == 0)
            return bottomAt(n - j, n - i);
        if (l == n)
            return topAt(j, i);
        return inner + (l - 1) * ring + s;
    };

    // Each bottom cell becomes two triangles wound clockwise seen from above, so they face down;
    // the cube has 12 n^2 triangles in all.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            addTriangle(m, bottomAt(r, c), bottomAt(r + 1, c), bottomAt(r + 1, c + 1));
            addTriangle(m, bottomAt(r, c), bottomAt(r + 1, c + 1), bottomAt(r, c + 1));
        }
    // f picks one of the four sides; s = f n + k runs along the ring and l up the levels, each
    // cell split along the diagonal from (l, s) to (l + 1, s + 1).
    for (int f = 0; f < 4; ++f)
        for (int l = 0; l < n; ++l)
            for (int k = 0; k < n; ++k) {
                const int s = f * n + k;
                addTriangle(m, ringAt(l, s), ringAt(l, s + 1), ringAt(l + 1, s + 1));
                addTriangle(m, ringAt(l, s), ringAt(l + 1, s + 1), ringAt(l + 1, s));
            }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Top cells are wound counter-clockwise seen from above, so they face up.
            addTriangle(m, topAt(r, c), topAt(r, c + 1), topAt(r + 1, c + 1));
            addTriangle(m, topAt(r, c), topAt(r + 1, c + 1), topAt(r + 1, c));
        }
    return mesh;
}

std::shared_ptr<OMesh> BasicShapes::sphere(int a, double r)
{
    // d is raised to a multiple of 8: a = 4 gives 8, a = 10 gives 16; g = d / 2 steps lead from
    // pole to pole.
    int d = std::max(a, 4);
    if (d % 8 != 0)
        d += 8 - d % 8;
    if (r < 1.0)
        r = 1.0;
    const int g = d / 2;
    auto mesh = std::make_shared<OMesh>();
    OMesh& m = *mesh;

    // Meridian i holds g - 1 points at theta = pi j / g for j = 1 to g - 1, leaving the poles out;
    // they follow at indices d (g - 1) and d (g - 1) + 1. For d = 8: 24 points plus 2 poles, and
    // 48 triangles.
    for (int i = 0; i < d; ++i) {
        const double phi = 2.0 * i * kPi / d;
        for (int j = 1; j < g; ++j) {
            const double theta = 2.0 * j * kPi / d;
            addPoint(m, r * std::sin(theta) * std::sin(phi), r * std::sin(theta) * std::cos(phi),
                     r * std::cos(theta));
        }
    }
    const int north = addPoint(m, 0.0, 0.0, r);
    const int south = addPoint(m, 0.0, 0.0, -r);

    // Wrapping i modulo d makes meridian d meridian 0 again, closing the seam.
    auto at = [&](int i, int j) { return (i % d) * (g - 1) + (j - 1); };
    for (int i = 0; i < d; ++i)
        for (int j = 1; j <= g - 2; ++j) {
            // Strips lie between latitudes j and j + 1 up to g - 2; the first and last latitudes
            // are closed by the pole fans below.
            addTriangle(m, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            addTriangle(m, at(i + 1, j), at(i, j + 1), at(i, j));
        }
    for (int i = 0; i < d; ++i)
        addTriangle(m, at(i + 1, 1), at(i, 1), north);
    for (int i = 0; i < d; ++i)
        addTriangle(m, at(i, g - 1), at(i + 1, g - 1), south);
    return mesh;
}

std::shared_ptr<OMesh> BasicShapes::cylinder(int a, int b, double r)
{
    const int d = std::max(a, 3);
    b = std::max(b, 1);
    auto mesh = std::make_shared<OMesh>();
    OMesh& m = *mesh;

    // The rings follow the profile from the bottom centre out over the
    // bottom cap, up the side and in over the top cap.
    const int bottomCentre = addPoint(m, 0.0, 0.0, -10.0);
    // rings ends at 3b - 1: b cap rings at z = -10 growing to radius r, b - 1 side rings, b top
    // rings shrinking from radius r. For b = 1, d = 3: the two rims only, 8 vertices and 12
    // triangles.
    int rings = 0;
    for (int h = 1; h <= b; ++h, ++rings)
        for (int k = 0; k < d; ++k)
            addRingPoint(m, k, d, r * h / b, -10.0);
    for (int l = 1; l < b; ++l, ++rings)
        for (int k = 0; k < d; ++k)
            addRingPoint(m, k, d, r, 20.0 * l / b - 10.0);
    for (int h = b; h >= 1; --h, ++rings)
        for (int k = 0; k < d; ++k)
            addRingPoint(m, k, d, r * h / b, 10.0);
    const int topCentre = addPoint(m, 0.0, 0.0, 10.0);

    auto at = [&](int q, int k) { return 1 + q * d + k % d; };
    for (int k = 0; k < d; ++k)
        addTriangle(m, bottomCentre, at(0, k + 1), at(0, k));
    // The profile is one sequence of rings, so one loop of strips joins bottom cap, side and top
    // cap alike.
    for (int q = 0; q + 1 < rings; ++q)
        for (int k = 0; k < d; ++k) {
            addTriangle(m, at(q, k), at(q, k + 1), at(q + 1, k + 1));
            addTriangle(m, at(q, k), at(q + 1, k + 1), at(q + 1, k));
        }
    for (int k = 0; k < d; ++k)
        addTriangle(m, at(rings - 1, k), at(rings - 1, k + 1), topCentre);
    return mesh;
}

std::shared_ptr<OMesh> BasicShapes::cone(int a, int b, double r, double h)
{
    const int n = std::max(a, 3);
    const int steps = std::max(b, 1);
    auto mesh = std::make_shared<OMesh>();
    OMesh& m = *mesh;

    // Ring k at height k h / steps has radius (steps - k) r / steps: ring 0 is the base rim, and
    // the zero-radius ring k = steps is replaced by the apex vertex.
    for (int k = 0; k < steps; ++k) {
        const double z = static_cast<float>(k * h / steps);
        const double rho = (steps - k) * r / steps;
        for (int o = 0; o < n; ++o)
            addRingPoint(m, o, n, rho, z);
    }
    // The apex takes index steps n and the base centre steps n + 1.
    const int apex = addPoint(m, 0.0, 0.0, h);
    const int baseCentre = addPoint(m, 0.0, 0.0, 0.0);

    // (o + n) % n lets the base fan pass o - 1 = -1 for o = 0.
    auto at = [&](int k, int o) { return k * n + (o + n) % n; };
    for (int o = 0; o < n; ++o)
        addTriangle(m, at(0, o), at(0, o - 1), baseCentre);
    for (int k = 0; k + 1 < steps; ++k)
        for (int o = 0; o < n; ++o) {
            addTriangle(m, at(k, o), at(k, o + 1), at(k + 1, o + 1));
            addTriangle(m, at(k, o), at(k + 1, o + 1), at(k + 1, o));
        }
    for (int o = 0; o < n; ++o)
        addTriangle(m, at(steps - 1, o), at(steps - 1, o + 1), apex);
    return mesh;
}

std::shared_ptr<OMesh> BasicShapes::paraboloid(int a, int b)
{
    // c is made even: b = 3 gives 4, and b = 1 is lifted to 2 by max. Each meridian then holds e =
    // c / 2 dome points and e - 1 disc points, c - 1 in all.
    int c = std::max(b, 2);
    if (b > 1 && b % 2 != 0)
        ++c;
    const int d = std::max(a, 4);
    const int e = c / 2;
    const int perMeridian = c - 1;
    auto mesh = std::make_shared<OMesh>();
    OMesh& m = *mesh;

    for (int i = 0; i < d; ++i) {
        const double phi = 2.0 * i * kPi / d;
        const double cp = std::cos(phi);
        const double sp = std::sin(phi);
        // Down the dome from next to the apex to the rim of radius 10 on z = 0.
        for (int k = 0; k < e; ++k) {
            // z is computed from the float-rounded radius; k = e - 1 gives rho = 10 and z = 0, the
            // rim shared by dome and disc. For c = 4: dome radii 5 (z 15) and 10, then one disc
            // point at radius 5.
            const double rho = single(20.0 * (k + 1) / c);
            const double z = 20.0 - 0.2 * rho * rho;
            addPoint(m, rho * cp, rho * sp, z);
        }
        // In over the base disc towards its centre.
        for (int o = e - 1; o >= 1; --o) {
            const double rho = 20.0 * o / c;
            addPoint(m, rho * cp, rho * sp, 0.0);
        }
    }
    const int apex = addPoint(m, 0.0, 0.0, 20.0);
    const int baseCentre = addPoint(m, 0.0, 0.0, 0.0);

    // k runs along a meridian from 0 next to the apex to c - 2 nearest the base centre.
    auto at = [&](int i, int k) { return (i % d) * perMeridian + k; };
    for (int i = 0; i < d; ++i) {
        // c - 2 strips join the c - 1 points; for c = 2 the meridian is only the rim point, the
        // loop is skipped and the two fans close the shape.
        for (int k = 0; k <= c - 3; ++k) {
            addTriangle(m, at(i, k), at(i, k + 1), at(i + 1, k + 1));
            addTriangle(m, at(i, k), at(i + 1, k + 1), at(i + 1, k));
        }
        addTriangle(m, at(i, 0), at(i + 1, 0), apex);
        addTriangle(m, at(i + 1, c - 2), at(i, c - 2), baseCentre);
    }
    return mesh;
}

std::shared_ptr<OMesh> BasicShapes::torus(int a, int b, double /*size*/)
{
    a = std::max(a, 3);
    const int m = std::max(b, 3);
    constexpr double ringRadius = 8.0;
    constexpr double tubeRadius = 2.0;
    auto mesh = std::make_shared<OMesh>();
    OMesh& out = *mesh;

    // Point (D, h) lies at angle u around the z axis and v around the tube, at distance 8 + 2 sin
    // v from the axis and height 2 cos v; a m vertices and 2 a m triangles.
    for (int D = 0; D < a; ++D) {
        const double u = kTwoPi * D / a;
        for (int h = 0; h < m; ++h) {
            const double v = kTwoPi * h / m;
            const double rho = ringRadius + tubeRadius * std::sin(v);
            addPoint(out, rho * std::sin(u), rho * std::cos(u), tubeRadius * std::cos(v));
        }
    }

    // Both indices wrap, so the last segment in each direction joins back to the first.
    auto at = [&](int D, int h) { return (D % a) * m + h % m; };
    for (int D = 0; D < a; ++D)
        for (int h = 0; h < m; ++h) {
            addTriangle(out, at(D + 1, h), at(D + 1, h + 1), at(D, h + 1));
            addTriangle(out, at(D + 1, h), at(D, h + 1), at(D, h));
        }
    return mesh;
}

}  // namespace ZEL
