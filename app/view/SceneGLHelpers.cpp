/*
 * GL state helpers for the scene passes. beginScreenPass() and endScreenPass() must be called as a
 * pair with the same context current. Everything between them draws in clip coordinates with a
 * neutral fixed-function state.
 */
#include "app/view/SceneGLHelpers.h"

namespace ZEL::SceneGL {

Vec3 unitOrZero(const Vec3& v)
{
    // A zero-length vector keeps its zero components rather than dividing by a tiny norm.
    const double n = norm(v);
    return n > kEpsilon ? v / n : v;
}

void setTextureSampling(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void beginScreenPass(int width, int height)
{
    // Each of these bits is restored by the glPopAttrib in endScreenPass(). GL_TRANSFORM_BIT
    // includes the caller's matrix mode.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                 | GL_SCISSOR_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT
                 | GL_TRANSFORM_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The pass leaves GL_MODELVIEW current.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
}

void endScreenPass()
{
    // The matrices are popped before the attributes. Popping the attributes restores the caller's
    // matrix mode, which the glMatrixMode calls here would otherwise change.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace ZEL::SceneGL
