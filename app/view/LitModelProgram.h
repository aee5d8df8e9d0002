#pragma once

#include <memory>

namespace ZEL {

class GLShader;

// The view's lighting of models (Scene::setLighting: two-sided, lights 0 and
// 1 directional and without specular, materials from glMaterial) as a GLSL
// program that gives each corner both sides' colours, computed in the fixed
// pipeline's own steps, and lets each fragment take its side's colour
// (gl_FrontFacing). It draws the fixed pipeline's picture, and under software
// GL much faster: fixed-function two-sided lighting sends every triangle
// through the rasteriser's slow per-triangle path.
//
// Every call needs the view's OpenGL context current; one object per
// context.
class LitModelProgram {
public:
    LitModelProgram();
    ~LitModelProgram();

    LitModelProgram(const LitModelProgram&) = delete;
    LitModelProgram& operator=(const LitModelProgram&) = delete;

    // Puts the program in place of the fixed pipeline's lighting when the
    // state is the one it reproduces: two-sided lighting on, lights 0 and 1
    // on, directional, without specular and with spot exponent 0, no other
    // light, colour material, normalising and 2D texturing off. The lights'
    // directions are taken as they stand, so set them first (Camera::apply).
    // Compiles at the first call. Returns whether the program is in use;
    // when not (other state, or no program could be made), the fixed
    // pipeline draws as before.
    bool bind();
    // Back to the fixed pipeline after bind(); harmless when bind declined.
    void release();

private:
    std::unique_ptr<GLShader> shader;
    bool tried = false;
    bool bound = false;
};

}  // namespace ZEL
