#pragma once

#include <array>
#include <vector>

namespace ZEL::PenBody {

using Point = std::array<float, 3>;
using Triangle = std::array<Point, 3>;

// The pen body of the lettering plug-in's pen layout: a closed, convex body
// lying along +x, `length` long including a conical tip of a seventh of it,
// `height` high in z (from 0) and as wide in y (centred on y = 0), with an
// octagonal cross-section whose flat top spans |y| <= 0.4 height, which
// leaves room for the text band. Every triangle is wound anticlockwise seen
// from outside.
std::vector<Triangle> penBodyTriangles(float length = 140.0f, float height = 12.0f);

// Binary STL of the triangles, normals included.
std::vector<unsigned char> binaryStl(const std::vector<Triangle>& triangles);

}  // namespace ZEL::PenBody
