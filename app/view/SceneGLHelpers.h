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

}  // namespace ZEL::SceneGL
