/*
 * Builds triangle meshes for preset shapes, then checks and writes them. Boxes, rounded boxes, a
 * die, solids of revolution, extruded 2D polygons and cell-grid lettering all gather triangles in
 * a Mesh. Each ends with orientOutward, which flips the whole mesh when its signed volume is
 * negative. Rounded boxes and the die share roundedSurface, which lays a grid over each face of an
 * outer box and projects it onto the rounded surface; a per-cell hook lets the die cut its pips.
 * isClosed and pinchedVertices check a result by merging vertices on float-rounded coordinates,
 * and writeBinaryStl saves it.
 */
#include "tools/presetgen/PresetMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

namespace PresetGen {

namespace {

// Applies f to every point; a mirroring f needs orientOutward afterwards.
Mesh mapped(const Mesh& mesh, const std::function<P3(P3)>& f)
{
    Mesh out;
    out.triangles.reserve(mesh.triangles.size());
    for (const Triangle& t : mesh.triangles)
        out.add(f(t[0]), f(t[1]), f(t[2]));
    out.orientOutward();
    return out;
}

// Twice the signed area of triangle o, a, b. It is positive when the three turn counter-clockwise:
// o(0,0), a(1,0), b(0,1) gives 1.
double cross2(P2 o, P2 a, P2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum: twice the polygon's signed area, positive for counter-clockwise order. The modulo
// closes the ring from the last point back to the first.
double polygonArea2(const std::vector<P2>& poly)
{
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& p = poly[i];
        const P2& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Points on an edge or corner count as inside. The test holds only for a counter-clockwise a, b,
// c, which is the order of triangulate's ears.
bool pointInTriangle2(P2 p, P2 a, P2 b, P2 c)
{
    const double d1 = cross2(a, b, p);
    const double d2 = cross2(b, c, p);
    const double d3 = cross2(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Rounded-box surface point for a point p on the outer box of half extents
// h + r: the inner box point nearest to p, pushed out by r towards p.
P3 roundPoint(P3 p, P3 h, double r)
{
    // Over a flat part q differs from p only along the face normal, so the result lies on the flat
    // face. Over an edge or a corner it lands on a cylinder or sphere of radius r around the inner
    // box.
    const P3 q{std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y),
               std::clamp(p.z, -h.z, h.z)};
    return q + normalized(p - q) * r;
}

// Grid coordinates along one axis of a rounded box face: the quarter round
// in k equal angle steps at each end, the flat part through `inner` (which
// runs from -h to h).
std::vector<double> roundedAxis(double h, double r, int k, const std::vector<double>& inner)
{
    std::vector<double> values;
    // With k = 3 the outer values are h plus r times tan 15°, tan 30° and 1. After roundPoint
    // these sit at 15°, 30° and 45° around the edge's quarter round, and the neighbouring face
    // covers the other 45°. i == k writes h + r exactly, so both faces produce identical points on
    // the diagonal.
    for (int i = k; i >= 1; --i)
        values.push_back(i == k ? -(h + r) : -(h + r * std::tan(i * kPi / 4.0 / k)));
    values.insert(values.end(), inner.begin(), inner.end());
    for (int i = 1; i <= k; ++i)
        values.push_back(i == k ? h + r : h + r * std::tan(i * kPi / 4.0 / k));
    return values;
}

// One box face: the axis its normal lies along, the sign of that normal, and the two axes its grid
// runs along.
struct Face {
    int normalAxis;  // 0 x, 1 y, 2 z
    double sign;
    int uAxis;
    int vAxis;
};

// The six faces with u x v = outward normal.
const Face kFaces[6] = {
    {0, +1, 1, 2}, {0, -1, 2, 1}, {1, +1, 2, 0}, {1, -1, 0, 2}, {2, +1, 0, 1}, {2, -1, 1, 0},
};

// Lets a loop write a P3 component by axis number; any axis other than 0 or 1 selects z.
double& axisRef(P3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

double axisOf(const P3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Rounded box surface over grids per axis; `cell` may replace a face cell's
// two triangles (returns true when it did).
Mesh roundedSurface(P3 h, double r, const std::vector<double> axes[3],
                    const std::function<bool(Mesh&, const Face&, int, int, P3[4])>& cell)
{
    Mesh mesh;
    for (const Face& f : kFaces) {
        const std::vector<double>& us = axes[f.uAxis];
        const std::vector<double>& vs = axes[f.vAxis];
        // The grid lies on the outer box face at plus or minus (h + r) along the normal axis.
        const double fixed = f.sign * (axisOf(h, f.normalAxis) + r);
        auto point = [&](size_t i, size_t j) {
            P3 p;
            axisRef(p, f.normalAxis) = fixed;
            axisRef(p, f.uAxis) = us[i];
            axisRef(p, f.vAxis) = vs[j];
            return roundPoint(p, h, r);
        };
        for (size_t i = 0; i + 1 < us.size(); ++i) {
            for (size_t j = 0; j + 1 < vs.size(); ++j) {
                // Corners go around the cell with u and then v rising. Since u x v points outward,
                // each quad winds outward.
                P3 corners[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1),
                                 point(i, j + 1)};
                // The hook gets the cell's indices and its projected corners. A cell it fills
                // itself is not given the plain quad.
                if (cell && cell(mesh, f, int(i), int(j), corners))
                    continue;
                mesh.quad(corners[0], corners[1], corners[2], corners[3]);
            }
        }
    }
    return mesh;
}

}  // namespace

double dot(P3 a, P3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

P3 cross(P3 a, P3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector is returned unchanged. This keeps roundPoint at q when r is 0 and p equals q, as
// in box.
P3 normalized(P3 a)
{
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? a * (1.0 / n) : a;
}

// Splits along the a-c diagonal and keeps the a, b, c, d winding in both halves.
void Mesh::quad(P3 a, P3 b, P3 c, P3 d)
{
    add(a, b, c);
    add(a, c, d);
}

void Mesh::append(const Mesh& other)
{
    triangles.insert(triangles.end(), other.triangles.begin(), other.triangles.end());
}

Mesh Mesh::translated(P3 offset) const
{
    Mesh out = *this;
    for (Triangle& t : out.triangles)
        for (P3& p : t)
            p = p + offset;
    return out;
}

// Sum of triple products, which is six times the enclosed volume of a closed mesh. It is positive
// when triangles wind counter-clockwise seen from outside; the unit corner tetrahedron gives 1.
double Mesh::signedVolume6() const
{
    double v = 0;
    for (const Triangle& t : triangles)
        v += dot(t[0], cross(t[1], t[2]));
    return v;
}

// Flips every triangle together, so the mesh must already wind consistently; this turns a wholly
// inward mesh outward.
void Mesh::orientOutward()
{
    if (signedVolume6() < 0)
        for (Triangle& t : triangles)
            std::swap(t[1], t[2]);
}

// An empty mesh leaves lo at 1e30 and hi at -1e30.
void Mesh::bounds(P3& lo, P3& hi) const
{
    lo = {1e30, 1e30, 1e30};
    hi = {-1e30, -1e30, -1e30};
    for (const Triangle& t : triangles)
        for (const P3& p : t) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
}

// With r = 0 and two grid values per axis, each face is one cell, giving 12 triangles. They are
// built around the origin and then moved to the midpoint of lo and hi.
Mesh box(P3 lo, P3 hi)
{
    const P3 h = (hi - lo) * 0.5;
    const std::vector<double> axes[3] = {{-h.x, h.x}, {-h.y, h.y}, {-h.z, h.z}};
    Mesh mesh = roundedSurface(h, 0.0, axes, nullptr);
    mesh.orientOutward();
    return mesh.translated((lo + hi) * 0.5);
}

// h is the flat half extent, so the box reaches h + r from the centre on each axis. Each face gets
// 2k + 1 cells per axis.
Mesh roundedBox(P3 centre, P3 h, double r, int k)
{
    const std::vector<double> axes[3] = {roundedAxis(h.x, r, k, {-h.x, h.x}),
                                         roundedAxis(h.y, r, k, {-h.y, h.y}),
                                         roundedAxis(h.z, r, k, {-h.z, h.z})};
    Mesh mesh = roundedSurface(h, r, axes, nullptr);
    mesh.orientOutward();
    return mesh.translated(centre);
}

// Cube of edge size centred on the origin with rounding r and sunken pips. The inner grid cuts the
// flat part into seven strips per axis; the odd strips are w wide and centred at -d, 0 and d. For
// size 1 and r 0.1, h is 0.4, d is 0.248 and w is 0.2.
Mesh die(double size, double r)
{
    const int k = 3;
    const double h = size / 2 - r;
    const double d = 0.62 * h;
    const double w = 0.5 * h;
    const std::vector<double> inner = {-h, -d - w / 2, -d + w / 2, -w / 2, w / 2,
                                       d - w / 2, d + w / 2, h};
    const std::vector<double> axis = roundedAxis(h, r, k, inner);
    const std::vector<double> axes[3] = {axis, axis, axis};

    // Pips of each face on its 3 x 3 places (u, v in -1, 0, 1); opposite
    // faces add up to seven.
    auto pattern = [](int pips) {
        std::vector<std::pair<int, int>> p;
        if (pips % 2 == 1)
            p.push_back({0, 0});
        if (pips >= 2) {
            p.push_back({-1, -1});
            p.push_back({1, 1});
        }
        if (pips >= 4) {
            p.push_back({-1, 1});
            p.push_back({1, -1});
        }
        if (pips == 6) {
            p.push_back({-1, 0});
            p.push_back({1, 0});
        }
        return p;
    };
    const int facePips[6] = {3, 4, 5, 2, 1, 6};  // +x, -x, +y, -y, +z, -z
    const double depth = 0.09 * size;
    const P3 hv{h, h, h};

    auto cell = [&](Mesh& mesh, const Face& f, int i, int j, P3 c[4]) {
        // Flat cells start at index k. The pip strips are iu 1, 3 and 5, which (iu - 3) / 2 maps
        // to -1, 0 and 1.
        const int iu = i - k;
        const int iv = j - k;
        if (iu < 0 || iv < 0 || iu > 6 || iv > 6 || iu % 2 == 0 || iv % 2 == 0)
            return false;
        const int pu = (iu - 3) / 2;
        const int pv = (iv - 3) / 2;
        // The pointer difference gives the face's index. This works because roundedSurface passes
        // references into kFaces itself.
        const int face = int(&f - kFaces);
        bool hit = false;
        for (auto [u, v] : pattern(facePips[face]))
            hit = hit || (u == pu && v == pv);
        if (!hit)
            return false;
        P3 n;
        axisRef(n, f.normalAxis) = f.sign;
        const P3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
        P3 in[4];
        // Each pip is a square pit. Its floor is the cell shrunk to 55% about its centre and sunk
        // depth along the inward normal; four wall quads join it to the cell's edge.
        for (int m = 0; m < 4; ++m)
            in[m] = centre + (c[m] - centre) * 0.55 - n * depth;
        for (int m = 0; m < 4; ++m)
            mesh.quad(c[m], c[(m + 1) % 4], in[(m + 1) % 4], in[m]);
        mesh.quad(in[0], in[1], in[2], in[3]);
        return true;
    };
    Mesh mesh = roundedSurface(hv, r, axes, cell);
    mesh.orientOutward();
    return mesh;
}

// Profile points are (radius, height), swept around z in segments steps starting at angle phase. A
// point with radius exactly 0 lies on the axis and becomes one vertex, so edges touching the axis
// give fans of triangles. An edge with both ends on the axis adds nothing.
Mesh revolve(const std::vector<P2>& profile, int segments, double phase)
{
    std::vector<double> cs(segments), sn(segments);
    for (int j = 0; j < segments; ++j) {
        const double a = phase + 2.0 * kPi * j / segments;
        cs[j] = std::cos(a);
        sn[j] = std::sin(a);
    }
    auto at = [&](const P2& p, int j) {
        if (p.x == 0.0)
            return P3{0.0, 0.0, p.y};
        return P3{p.x * cs[j], p.x * sn[j], p.y};
    };
    Mesh mesh;
    const size_t n = profile.size();
    for (size_t i = 0; i < n; ++i) {
        const P2& a = profile[i];
        const P2& b = profile[(i + 1) % n];
        if (a.x == 0.0 && b.x == 0.0)
            continue;
        for (int j = 0; j < segments; ++j) {
            const int j1 = (j + 1) % segments;
            if (a.x == 0.0)
                mesh.add(at(a, j), at(b, j), at(b, j1));
            else if (b.x == 0.0)
                mesh.add(at(a, j), at(b, j), at(a, j1));
            else
                mesh.quad(at(a, j), at(b, j), at(b, j1), at(a, j1));
        }
    }
    mesh.orientOutward();
    return mesh;
}

Mesh cylinder(P3 base, double r, double h, int segments)
{
    // The profile runs bottom centre, rim, top rim, top centre. revolve skips the closing edge
    // down the axis, leaving two cap fans and the side.
    return revolve({{0, 0}, {r, 0}, {r, h}, {0, h}}, segments).translated(base);
}

Mesh sphere(P3 centre, double r, int segments)
{
    std::vector<P2> profile;
    // segments / 2 latitude steps run from the south pole to the north pole; 16 segments give 8
    // steps of 22.5°. The poles get an exact 0 radius so revolve fans them.
    const int rings = segments / 2;
    for (int i = 0; i <= rings; ++i) {
        const double a = -kPi / 2 + kPi * i / rings;
        profile.push_back({i == 0 || i == rings ? 0.0 : r * std::cos(a),
                           i == 0 ? -r : i == rings ? r : r * std::sin(a)});
    }
    return revolve(profile, segments).translated(centre);
}

Mesh cylinderX(P3 centre, double r, double length, int segments)
{
    const Mesh m = cylinder({0, 0, -length / 2}, r, length, segments);
    // Swapping x and z lays the axis along x. The swap is a mirror, which mapped corrects by
    // reorienting.
    return mapped(m, [&](P3 p) { return P3{p.z, p.y, p.x} + centre; });
}

Mesh cylinderY(P3 centre, double r, double length, int segments)
{
    const Mesh m = cylinder({0, 0, -length / 2}, r, length, segments);
    return mapped(m, [&](P3 p) { return P3{p.x, p.z, p.y} + centre; });
}

// Ear clipping. It returns counter-clockwise triangles as indices into polygon, n - 2 of them for
// n points, or an empty list when a pass finds no ear.
std::vector<std::array<int, 3>> triangulate(const std::vector<P2>& polygon)
{
    std::vector<int> idx(polygon.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = int(i);
    if (polygonArea2(polygon) < 0)
        std::reverse(idx.begin(), idx.end());
    std::vector<std::array<int, 3>> out;
    while (idx.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const int a = idx[(i + idx.size() - 1) % idx.size()];
            const int b = idx[i];
            const int c = idx[(i + 1) % idx.size()];
            // Skips reflex and straight corners; the 1e-12 margin also rejects nearly collinear
            // ears.
            if (cross2(polygon[a], polygon[b], polygon[c]) <= 1e-12)
                continue;
            bool inside = false;
            for (int other : idx) {
                if (other == a || other == b || other == c)
                    continue;
                // A vertex lying on the ear's border also blocks it, because pointInTriangle2
                // counts edges as inside.
                if (pointInTriangle2(polygon[other], polygon[a], polygon[b], polygon[c])) {
                    inside = true;
                    break;
                }
            }
            if (inside)
                continue;
            out.push_back({a, b, c});
            // After each clip the scan starts again from the front of the shortened ring.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped)
            return {};  // not a simple polygon
    }
    out.push_back({idx[0], idx[1], idx[2]});
    return out;
}

namespace {

// Extrusion in a frame: polygon point (a, b) at height t maps to f(a, b, t).
Mesh extrude(const std::vector<P2>& polygon, double t0, double t1,
             const std::function<P3(double, double, double)>& f)
{
    // Made counter-clockwise first, so the t1 cap winds toward rising t in the frame and the t0
    // cap winds the other way. Side quads run from t0 to t1 along each edge. orientOutward then
    // corrects frames that mirror, such as extrudeXZ's swap of y and z.
    std::vector<P2> poly = polygon;
    if (polygonArea2(poly) < 0)
        std::reverse(poly.begin(), poly.end());
    Mesh mesh;
    for (const auto& tri : triangulate(poly)) {
        const P2 &a = poly[tri[0]], &b = poly[tri[1]], &c = poly[tri[2]];
        mesh.add(f(a.x, a.y, t1), f(b.x, b.y, t1), f(c.x, c.y, t1));
        mesh.add(f(a.x, a.y, t0), f(c.x, c.y, t0), f(b.x, b.y, t0));
    }
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& a = poly[i];
        const P2& b = poly[(i + 1) % poly.size()];
        mesh.quad(f(a.x, a.y, t0), f(b.x, b.y, t0), f(b.x, b.y, t1), f(a.x, a.y, t1));
    }
    mesh.orientOutward();
    return mesh;
}

}  // namespace

Mesh extrudeXZ(const std::vector<P2>& polygon, double y0, double y1)
{
    return extrude(polygon, y0, y1, [](double a, double b, double t) { return P3{a, t, b}; });
}

Mesh extrudeXY(const std::vector<P2>& polygon, double z0, double z1)
{
    return extrude(polygon, z0, z1, [](double a, double b, double t) { return P3{a, b, t}; });
}

// Rows are listed top first, so row 0 gets the highest z. Each cell is cell wide in x and z, and
// the glyph spans y from 0 to thickness.
Mesh cellGlyph(const std::vector<std::u32string>& rows, double cell, double thickness)
{
    // Sides of a cell's piece: bottom, right, top, left.
    enum Side { B = 1, R = 2, T = 4, L = 8 };
    // Bits for the cell sides a piece fills completely; each triangle piece fills two sides plus a
    // diagonal.
    auto sides = [](char32_t c) -> int {
        switch (c) {
        case U'#': return B | R | T | L;
        case U'◤': return T | L;
        case U'◥': return T | R;
        case U'◣': return B | L;
        case U'◢': return B | R;
        default: return 0;
        }
    };
    const int nRows = int(rows.size());
    // Anything outside the grid counts as an empty cell, so pieces on the border always get walls
    // there.
    auto at = [&](int col, int row) -> char32_t {
        if (row < 0 || row >= nRows || col < 0 || col >= int(rows[row].size()))
            return U'.';
        return rows[row][col];
    };

    Mesh mesh;
    for (int row = 0; row < nRows; ++row) {
        for (int col = 0; col < int(rows[row].size()); ++col) {
            const char32_t c = at(col, row);
            const int s = sides(c);
            if (!s)
                continue;
            const double x0 = col * cell, x1 = (col + 1) * cell;
            const double z1 = (nRows - row) * cell, z0 = z1 - cell;
            const P2 bl{x0, z0}, br{x1, z0}, tr{x1, z1}, tl{x0, z1};
            std::vector<P2> poly;  // counter-clockwise in (x, z)
            switch (c) {
            case U'#': poly = {bl, br, tr, tl}; break;
            case U'◤': poly = {tl, bl, tr}; break;
            case U'◥': poly = {br, tr, tl}; break;
            case U'◣': poly = {bl, br, tl}; break;
            case U'◢': poly = {bl, br, tr}; break;
            }
            auto front = [&](P2 p) { return P3{p.x, 0.0, p.y}; };
            auto back = [&](P2 p) { return P3{p.x, thickness, p.y}; };
            // Caps: the front (y = 0) faces -y.
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                // Each cap is a fan from poly[0]; the back cap takes the points in reverse so the
                // two caps face opposite ways.
                mesh.add(front(poly[0]), front(poly[i]), front(poly[i + 1]));
                mesh.add(back(poly[0]), back(poly[i + 1]), back(poly[i]));
            }
            // Walls on every edge that no neighbouring piece shares.
            for (size_t i = 0; i < poly.size(); ++i) {
                const P2 a = poly[i];
                const P2 b = poly[(i + 1) % poly.size()];
                // side stays 0 for a diagonal edge, so that edge is never shared and always gets a
                // wall.
                int side = 0;
                if (a.y == z0 && b.y == z0)
                    side = B;
                else if (a.x == x1 && b.x == x1)
                    side = R;
                else if (a.y == z1 && b.y == z1)
                    side = T;
                else if (a.x == x0 && b.x == x0)
                    side = L;
                bool shared = false;
                // For a # above another #, this bottom edge meets the lower cell's T bit, so no
                // inner wall is built between them.
                if (side == B)
                    shared = sides(at(col, row + 1)) & T;
                else if (side == T)
                    shared = sides(at(col, row - 1)) & B;
                else if (side == R)
                    shared = sides(at(col + 1, row)) & L;
                else if (side == L)
                    shared = sides(at(col - 1, row)) & R;
                if (!shared)
                    mesh.quad(front(a), back(a), back(b), front(b));
            }
        }
    }
    mesh.orientOutward();
    return mesh;
}

// Vertices are keyed by float-rounded coordinates, so points that become equal as floats merge.
// The mesh counts as closed and consistently wound only when each directed edge a→b occurs exactly
// as often as b→a. A degenerate triangle or an empty mesh returns false.
bool isClosed(const Mesh& mesh)
{
    using Key = std::tuple<float, float, float>;
    std::map<Key, int> ids;
    auto id = [&](const P3& p) {
        const Key k{float(p.x), float(p.y), float(p.z)};
        auto it = ids.find(k);
        if (it != ids.end())
            return it->second;
        const int n = int(ids.size());
        ids.emplace(k, n);
        return n;
    };
    std::map<std::pair<int, int>, int> edges;
    for (const Triangle& t : mesh.triangles) {
        const int v[3] = {id(t[0]), id(t[1]), id(t[2])};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            return false;
        for (int i = 0; i < 3; ++i)
            ++edges[{v[i], v[(i + 1) % 3]}];
    }
    for (const auto& [e, count] : edges) {
        auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != count)
            return false;
    }
    return !mesh.triangles.empty();
}

// Counts vertices whose surrounding triangles do not form a single fan.
int pinchedVertices(const Mesh& mesh)
{
    using Key = std::tuple<float, float, float>;
    std::map<Key, int> ids;
    auto id = [&](const P3& p) {
        return ids.emplace(Key{float(p.x), float(p.y), float(p.z)}, int(ids.size())).first->second;
    };
    // For each vertex, the edges opposite it (its link); one closed fan is
    // one cycle of link edges.
    std::map<int, std::map<int, int>> link;
    for (const Triangle& t : mesh.triangles) {
        const int v[3] = {id(t[0]), id(t[1]), id(t[2])};
        for (int i = 0; i < 3; ++i)
            link[v[i]][v[(i + 1) % 3]] = v[(i + 2) % 3];
    }
    int pinched = 0;
    for (auto& [vertex, next] : link) {
        // Walk one cycle from the first link edge.
        const int start = next.begin()->first;
        int at = start;
        size_t steps = 0;
        // Follows link edges from start until the walk returns, runs out of edges, or exceeds the
        // edge count. Fewer steps than link edges means the fan is not one cycle: two cones
        // meeting at a tip make that tip count once.
        do {
            auto it = next.find(at);
            if (it == next.end())
                break;
            at = it->second;
            ++steps;
        } while (at != start && steps <= next.size());
        if (steps != next.size())
            ++pinched;
    }
    return pinched;
}

// Binary STL: an 80-byte header holding the text cut or zero-padded to 80, a 32-bit triangle
// count, then 50 bytes per triangle. Each triangle stores its normal and three corners as 32-bit
// floats, then a zero 2-byte attribute. Twelve triangles give 84 + 600 = 684 bytes.
bool writeBinaryStl(const Mesh& mesh, const std::string& path, const std::string& header)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    char head[80] = {};
    std::memcpy(head, header.data(), std::min<size_t>(header.size(), sizeof head));
    out.write(head, sizeof head);
    // Writes the lowest byte first, so the file is little-endian on any host.
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 24)};
        out.write(reinterpret_cast<const char*>(b), 4);
    };
    auto f32 = [&](double d) {
        const float f = float(d);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    };
    u32(uint32_t(mesh.triangles.size()));
    for (const Triangle& t : mesh.triangles) {
        // The normal comes from the winding, so it points outward after orientOutward; a
        // degenerate triangle gets a zero normal.
        const P3 n = normalized(cross(t[1] - t[0], t[2] - t[0]));
        f32(n.x), f32(n.y), f32(n.z);
        for (const P3& p : t)
            f32(p.x), f32(p.y), f32(p.z);
        const char attr[2] = {0, 0};
        out.write(attr, 2);
    }
    out.close();
    // Checked after close, so a failure while flushing buffered data also returns false.
    return bool(out);
}

}  // namespace PresetGen
