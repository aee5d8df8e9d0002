#pragma once

// Small GL helpers shared by the passes of the model scene (ModelScene.cpp
// and the Scene*.cpp files beside it). Not for use outside app/view.

#include <GL/glew.h>

#include "common/Vec.h"

namespace ZEL::SceneGL {

// The longest vector that still counts as no direction.
constexpr double kEpsilon = 1e-7;

// v scaled to length 1; v itself when it is (nearly) zero.
Vec3 unitOrZero(const Vec3& v);

// Nearest-texel sampling, clamped at the edges, for a texture read texel by
// texel (shadow map, cover map). Leaves no texture bound.
void setTextureSampling(GLuint texture);

// Starts a pass in window space: pushes the enables, the colour, depth,
// stencil, scissor, viewport, current, texture, transform, lighting and
// polygon state and both matrices; loads identity matrices (vertices are
// then clip coordinates) and a viewport of width x height at the origin;
// turns off depth test and depth writes, lighting, blending, alpha test,
// stencil test, scissor test, culling, fog, 2D texturing and colour
// material; fills polygons and writes every colour channel and stencil
// bit. endScreenPass() puts everything back.
void beginScreenPass(int width, int height);
void endScreenPass();

}  // namespace ZEL::SceneGL
