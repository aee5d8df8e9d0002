/*
 * Counts the quantised world face normals of the models into a histogram and picks the most common
 * key. It then draws one normal of that key at random and turns it to point straight down, as an
 * axis and angle about the centre of the combined box.
 */
#include "app/model/LayDownGeometry.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ZEL {

int LayDownGeometry::normalKey(double nx, double ny)
{
    auto step = [](double v) {
        if (!std::isfinite(v))
            return 0;
        // Truncation rounds toward zero, so 0.57 gives step 11 and -0.57 gives -11; the clamp
        // keeps each step within ±20.
        const double t = std::trunc(v * kNormalKeySteps);
        return static_cast<int>(std::clamp(t, double(-kNormalKeySteps), double(kNormalKeySteps)));
    };
    // The key lies in [-840, 840], so (0.57, -0.25) gives 11 * 41 - 5 = 446.
    return step(nx) * (2 * kNormalKeySteps + 1) + step(ny);
}

void LayDownGeometry::normalHistogram(const Model3D* model, std::vector<int>& counts, AABB& box)
{
    if (!model)
        return;
    if (counts.size() < static_cast<size_t>(kNormalKeyCount))
        counts.resize(kNormalKeyCount, 0);
    forEachWorldNormal(model, [&counts](const Vec3& n) {
        ++counts[normalKey(n.raw(0), n.raw(1)) + kNormalKeyOffset];
    });
    const AABB b = model->boundingBox();
    if (!b.empty)
        box.extend(b);
}

bool LayDownGeometry::downTurn(const QList<Model3D*>& models, QRandomGenerator& random,
                               Vec3& centre, Vec3& axis, double& angle)
{
    std::vector<int> counts(kNormalKeyCount, 0);
    AABB box;
    for (const Model3D* m : models)
        normalHistogram(m, counts, box);
    int winner = -1;
    int most = 0;
    for (int k = 0; k < kNormalKeyCount; ++k) {
        // Strict comparison keeps the smaller key on a tie.
        if (counts[k] > most) {
            most = counts[k];
            winner = k;
        }
    }
    if (winner < 0 || box.empty)
        return false;

    // most is positive here. The second pass counts down over the winning key's normals, in the
    // same order as the first pass, so the index-th of them is picked.
    int index = static_cast<int>(random.bounded(static_cast<quint32>(most)));
    Vec3 n;
    bool found = false;
    for (const Model3D* m : models) {
        if (!m)
            continue;
        forEachWorldNormal(m, [&](const Vec3& v) {
            if (found || normalKey(v.raw(0), v.raw(1)) + kNormalKeyOffset != winner)
                return;
            if (index-- == 0) {
                n = v;
                found = true;
            }
        });
        if (found)
            break;
    }
    if (!found || n.length() == 0.0)
        return false;

    centre = (box.min + box.max) / 2.0;
    // n · (0, 0, -1) = -nz gives the angle, and n × (0, 0, -1) = (-ny, nx, 0) gives the axis.
    angle = std::acos(std::clamp(-n.raw(2), -1.0, 1.0));
    axis = Vec3(-n.raw(1), n.raw(0), 0.0);
    // A vertical normal gives a vanishing cross product, so no axis can be taken from it.
    if (axis.length() < 1e-6) {
        axis = Vec3(0.0, 0.0, 1.0);
        angle = 0.0;
    } else {
        axis.normalize();
    }
    return true;
}

}  // namespace ZEL
