#pragma once

// Small triangle-soup meshes for the preset shape library: primitives that
// are closed and outward-oriented, assembled into models and written as
// binary STL.

#include <array>
#include <string>
#include <vector>

namespace PresetGen {

// The circle constant of the shapes' angles (radians).
constexpr double kPi = 3.14159265358979323846;

struct P3 {
    double x = 0, y = 0, z = 0;
};

inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(P3 a, P3 b);
P3 cross(P3 a, P3 b);
P3 normalized(P3 a);

struct P2 {
    double x = 0, y = 0;
};

using Triangle = std::array<P3, 3>;

// A model: one or more closed shells as a triangle list.
struct Mesh {
    std::vector<Triangle> triangles;

    void add(P3 a, P3 b, P3 c) { triangles.push_back({a, b, c}); }
    // Two triangles a b c, a c d.
    void quad(P3 a, P3 b, P3 c, P3 d);
    void append(const Mesh& other);
    Mesh translated(P3 offset) const;
    // Six times the enclosed volume; positive for an outward shell.
    double signedVolume6() const;
    // Reverses every triangle when the enclosed volume is negative.
    void orientOutward();
    // Bounding box corners.
    void bounds(P3& lo, P3& hi) const;
};

// Axis-aligned box.
Mesh box(P3 lo, P3 hi);

// Box of half extents h around centre whose edges and corners are rounded
// with radius r; k steps over each quarter round.
Mesh roundedBox(P3 centre, P3 h, double r, int k);

// Die of edge `size` with rounded edges and the six faces' pips as pits.
Mesh die(double size, double r);

// Surface of revolution about the z axis of a closed profile loop of
// (radius, z) points; points on the axis (radius 0) close the surface there.
// `phase` turns the first segment (radians).
Mesh revolve(const std::vector<P2>& profile, int segments, double phase = 0.0);

Mesh cylinder(P3 base, double r, double h, int segments);
Mesh sphere(P3 centre, double r, int segments);
// Cylinder along the x axis, centred on centre.
Mesh cylinderX(P3 centre, double r, double length, int segments);
Mesh cylinderY(P3 centre, double r, double length, int segments);

// Simple polygon (either orientation) in the x-z plane extruded along y from
// y0 to y1.
Mesh extrudeXZ(const std::vector<P2>& polygon, double y0, double y1);
// Simple polygon in the x-y plane extruded along z from z0 to z1.
Mesh extrudeXY(const std::vector<P2>& polygon, double z0, double z1);

// Triangulates a simple polygon (counter-clockwise) by ear clipping; the
// result indexes the polygon's points.
std::vector<std::array<int, 3>> triangulate(const std::vector<P2>& polygon);

// Cell glyph: rows from the top, one character a cell: '#' full, ' ' or '.'
// empty, and the half cells '◤' '◥' '◣' '◢' (the filled corner). Built in the
// x-z plane with cells of `cell` mm, extruded along y by `thickness`.
Mesh cellGlyph(const std::vector<std::u32string>& rows, double cell, double thickness);

// Checks that every edge of the mesh (vertices matched by exact
// coordinates) is used once in each direction: a closed, consistently
// oriented surface.
bool isClosed(const Mesh& mesh);

// Number of vertices whose triangles form more than one fan (shells that
// touch in a point).
int pinchedVertices(const Mesh& mesh);

// Binary STL; false when the file cannot be written.
bool writeBinaryStl(const Mesh& mesh, const std::string& path, const std::string& header);

}  // namespace PresetGen
