#pragma once

#include "common/Vec.h"

namespace ZEL {

// Fixed-function materials of the model passes, set with glMaterialfv while
// GL_COLOR_MATERIAL is off.
struct ModelMaterial {
    float frontDiffuse[4] = {0, 0, 0, 0};
    float backDiffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float emission[4] = {0, 0, 0, 0};

    // The material of an opaque model of colour c: front diffuse 0.9 c with
    // alpha 1, ambient and emission from a quarter of that (emission alpha
    // 0.9), back diffuse 0.8 of the front. A selected model's front diffuse
    // is raised by 0.05 per channel (at most 1) after ambient and emission
    // are taken.
    static ModelMaterial solid(const Vec4& c, bool selected);

    // The material of a model in a preview (all previewed models are
    // selected): front and back diffuse 0.9 c with alpha diffuseAlpha,
    // raised by 0.05 per channel; ambient and emission scale times a quarter
    // of the unraised diffuse, emission alpha emissionAlpha. The mirror
    // preview uses (0.95, 0.95, 0.855), the copy preview (0.8, 0.8, 0.72).
    static ModelMaterial preview(const Vec4& c, float diffuseAlpha, float scale,
                                 float emissionAlpha);

    // GL: front diffuse, front specular 0, ambient and emission on both
    // sides, back diffuse, back specular 0, in this order.
    void apply() const;

    // GL: the translucent grey material of hole models, on both sides.
    static void applyHole();
};

}  // namespace ZEL
