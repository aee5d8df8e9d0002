/*
 * Turns a model colour into fixed-function material arrays and loads them into GL. solid() and
 * preview() only compute the four arrays, apply() sends them with glMaterialfv, and applyHole()
 * sets a fixed grey directly, so the GL calls need a current context.
 */
#include <GL/glew.h>

#include "app/view/ModelMaterial.h"

#include <algorithm>

namespace ZEL {

ModelMaterial ModelMaterial::solid(const Vec4& color, bool selected)
{
    // Example: colour (1, 0.5, 0) gives front diffuse (0.9, 0.45, 0) and ambient and emission
    // (0.225, 0.1125, 0).
    const float c[4] = {static_cast<float>(color.raw(0)), static_cast<float>(color.raw(1)),
                        static_cast<float>(color.raw(2)), static_cast<float>(color.raw(3))};
    ModelMaterial m;
    for (int i = 0; i < 3; ++i)
        m.frontDiffuse[i] = 0.9f * c[i];
    m.frontDiffuse[3] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float a = 0.25f * m.frontDiffuse[i];
        m.emission[i] = a;
        m.ambient[i] = a;
    }
    m.emission[3] = 0.9f;
    m.ambient[3] = 0.0f;
    if (selected) {
        for (int i = 0; i < 3; ++i)
            m.frontDiffuse[i] = std::min(m.frontDiffuse[i] + 0.05f, 1.0f);
    }
    // Taken after the raise, so selection also brightens the back: 0.8 × 0.95 = 0.76.
    for (int i = 0; i < 3; ++i)
        m.backDiffuse[i] = 0.8f * m.frontDiffuse[i];
    m.backDiffuse[3] = 1.0f;
    return m;
}

ModelMaterial ModelMaterial::preview(const Vec4& color, float diffuseAlpha, float scale,
                                     float emissionAlpha)
{
    ModelMaterial m;
    for (int i = 0; i < 3; ++i)
        m.frontDiffuse[i] = 0.9f * static_cast<float>(color.raw(i));
    m.frontDiffuse[3] = diffuseAlpha;
    for (int i = 0; i < 3; ++i) {
        // Example: channel 1.0 with scale 0.8 gives 0.8 × 0.25 × 0.9 = 0.18.
        const float a = scale * 0.25f * m.frontDiffuse[i];
        m.emission[i] = a;
        m.ambient[i] = a;
    }
    m.emission[3] = emissionAlpha;
    m.ambient[3] = 0.0f;
    for (int i = 0; i < 3; ++i)
        m.frontDiffuse[i] = std::min(m.frontDiffuse[i] + 0.05f, 1.0f);
    // All four channels are copied, so the back gets diffuseAlpha too, unlike solid(), whose back
    // alpha is fixed at 1.
    for (int i = 0; i < 4; ++i)
        m.backDiffuse[i] = m.frontDiffuse[i];
    return m;
}

void ModelMaterial::apply() const
{
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, frontDiffuse);
    // Zero specular on both sides means these materials show no highlights.
    glMaterialfv(GL_FRONT, GL_SPECULAR, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    glMaterialfv(GL_BACK, GL_SPECULAR, zero);
}

void ModelMaterial::applyHole()
{
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 0.1f};
    const GLfloat emission[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 0.4f};
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 0.2f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    // Unlike apply(), this gives a nonzero specular, and its diffuse alpha of 0.4 shows as
    // translucency only when blending is on.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

}  // namespace ZEL
