#pragma once

#include "common/OMesh.h"

#include <memory>

namespace ZEL {

// The generators of the basic shapes that the program builds in code rather
// than reads from the shape library's files. They build closed triangle
// meshes whose triangles are all counter-clockwise seen from outside. Their
// vertex and triangle orders are fixed, so the same arguments always give
// the same mesh.
class BasicShapes {
public:
    // Cube of edge 20 centred at the origin, each side cut into n x n cells
    // (n at least 1).
    static std::shared_ptr<OMesh> cube(int n);

    // Sphere of radius r (at least 1) around the origin with a segments
    // around the z axis (at least 4, raised to a multiple of 8) and half as
    // many from pole to pole.
    static std::shared_ptr<OMesh> sphere(int a, double r);

    // Cylinder of radius r from z = -10 to z = 10 with a segments (at least
    // 3) and b rings (at least 1) on each cap and up the side.
    static std::shared_ptr<OMesh> cylinder(int a, int b, double r);

    // Cone with its base disc of radius r on z = 0 and its apex at (0, 0, h),
    // a segments (at least 3), b steps up the side (at least 1).
    static std::shared_ptr<OMesh> cone(int a, int b, double r, double h);

    // Dome z = 20 - 0.2 rho^2 from the apex (0, 0, 20) down to the rim of
    // radius 10 on z = 0, closed by a flat disc; a segments (at least 4) and
    // b profile steps (at least 2, odd values raised by one).
    static std::shared_ptr<OMesh> paraboloid(int a, int b);

    // Torus of ring radius 8 and tube radius 2 around the z axis, a segments
    // around the ring and b around the tube (each at least 3). size is not
    // used: the torus always has these measures.
    static std::shared_ptr<OMesh> torus(int a, int b, double size);

    // Adds the triangle (a, b, c) of vertex indices to mesh; a triangle with
    // two equal indices is skipped.
    static void addTriangle(OMesh& mesh, int a, int b, int c);
};

}  // namespace ZEL
