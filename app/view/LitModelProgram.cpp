#include <GL/glew.h>

#include "app/view/LitModelProgram.h"

#include "app/view/GLShader.h"

#include <algorithm>
#include <cmath>

namespace ZEL {

namespace {

// Whether the lighting in force is the one the program reproduces.
bool lightingMatchesProgram()
{
    GLint twoSided = GL_FALSE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    if (!glIsEnabled(GL_LIGHTING) || !twoSided || glIsEnabled(GL_COLOR_MATERIAL)
        || glIsEnabled(GL_NORMALIZE) || glIsEnabled(GL_RESCALE_NORMAL)
        || glIsEnabled(GL_TEXTURE_2D))
        return false;
    GLint lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    for (GLint i = 0; i < lights; ++i) {
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        const bool on = glIsEnabled(light) == GL_TRUE;
        if (on != (i < 2))
            return false;
        if (!on)
            continue;
        GLfloat position[4] = {0, 0, 0, 0};
        GLfloat specular[4] = {0, 0, 0, 0};
        GLfloat exponent = 0.0f;
        glGetLightfv(light, GL_POSITION, position);
        glGetLightfv(light, GL_SPECULAR, specular);
        glGetLightfv(light, GL_SPOT_EXPONENT, &exponent);
        if (position[3] != 0.0f || specular[0] != 0.0f || specular[1] != 0.0f
            || specular[2] != 0.0f || exponent != 0.0f)
            return false;
    }
    return true;
}

// v normalised in the fixed pipeline's steps: the inverse square root of
// the squared length, times each component.
void normalise(GLfloat v[3])
{
    const GLfloat squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const GLfloat scale = squared != 0.0f ? 1.0f / std::sqrt(squared) : 0.0f;
    for (int i = 0; i < 3; ++i)
        v[i] *= scale;
}

// The eye-space direction towards a directional light, normalised.
void lightDirection(GLenum light, GLfloat direction[3])
{
    GLfloat position[4] = {0, 0, 0, 0};
    glGetLightfv(light, GL_POSITION, position);
    std::copy(position, position + 3, direction);
    normalise(direction);
}

// What a directional light's spot cone (exponent 0) makes of all its light:
// the fixed pipeline lights a vertex with it only while the way from the
// light lies strictly inside the cone, which for parallel light is the same
// for every vertex. 1 without a cone.
GLfloat spotFactor(GLenum light, const GLfloat direction[3])
{
    GLfloat cutoff = 180.0f;
    glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
    if (cutoff == 180.0f)
        return 1.0f;
    GLfloat axis[4] = {0, 0, 0, 0};
    glGetLightfv(light, GL_SPOT_DIRECTION, axis);
    normalise(axis);
    const GLfloat cosCutoff =
        std::max(static_cast<GLfloat>(std::cos(cutoff * M_PI / 180.0)), 0.0f);
    const GLfloat along =
        -direction[0] * axis[0] + -direction[1] * axis[1] + -direction[2] * axis[2];
    return cosCutoff < along ? 1.0f : 0.0f;
}

}  // namespace

LitModelProgram::LitModelProgram() = default;

LitModelProgram::~LitModelProgram() = default;

bool LitModelProgram::bind()
{
    bound = false;
    if (!tried) {
        tried = true;
        shader = std::make_unique<GLShader>();
        if (shader->load(":/shader/litmodel.vert", ":/shader/litmodel.frag") == 0)
            shader.reset();
    }
    if (!shader || !lightingMatchesProgram())
        return false;
    GLfloat directions[2][3];
    GLfloat factors[2];
    for (int i = 0; i < 2; ++i) {
        const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        lightDirection(light, directions[i]);
        factors[i] = spotFactor(light, directions[i]);
    }
    glUseProgram(shader->program);
    glUniform3fv(glGetUniformLocation(shader->program, "lightDirection"), 2, &directions[0][0]);
    glUniform1fv(glGetUniformLocation(shader->program, "lightFactor"), 2, factors);
    bound = true;
    return true;
}

void LitModelProgram::release()
{
    if (!bound)
        return;
    glUseProgram(0);
    bound = false;
}

}  // namespace ZEL
