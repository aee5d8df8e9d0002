#pragma once

#include "app/model/Model3D.h"
#include "common/AABB.h"
#include "common/Vec.h"

#include <QList>

#include <cmath>

#include <vector>

class QRandomGenerator;

namespace ZEL {

// The geometry of the rotating lay down, apart from the document: which turn
// brings the most common face direction of a body (one model or a group)
// to point straight down. Headless; the operation manager records the turn.
class LayDownGeometry {
public:
    static constexpr int kNormalKeySteps = 20;
    static constexpr int kNormalKeyCount = (2 * kNormalKeySteps + 1) * (2 * kNormalKeySteps + 1);
    static constexpr int kNormalKeyOffset = kNormalKeyCount / 2;

    // Histogram key of a unit face normal: its x and y quantised in steps of
    // 1/20, x major, so that different quantised directions never share a
    // key. Nearly vertical normals, up or down, all get key 0. A coordinate
    // that is not finite counts as 0.
    static int normalKey(double nx, double ny);

    // Counts the world face normals of model by key into counts (indexed by
    // key + kNormalKeyOffset; resized to kNormalKeyCount entries when
    // shorter) and extends box by the model's box. A null model is ignored.
    static void normalHistogram(const Model3D* model, std::vector<int>& counts, AABB& box);

    // The turn that lays the body of models down: the most common key wins
    // (on a tie the smaller key); one normal of that key, chosen by random in
    // face order over the models in list order, is turned to (0, 0, -1) about
    // the centre of the body's box. A normal already pointing straight up or
    // down gives the z axis and angle 0. Returns false when there is nothing
    // to turn (no face, no box). Null entries are skipped.
    static bool downTurn(const QList<Model3D*>& models, QRandomGenerator& random, Vec3& centre,
                         Vec3& axis, double& angle);

    // Calls fn(normal) with the unit world normal of every face of model, in
    // face order. The stored face normals are in model coordinates; the
    // model's rotation and scale are applied (normals transform with the
    // inverse scale). A face whose normal vanishes passes the zero vector.
    // Does nothing for a mesh without face normals.
    template <typename Fn>
    static void forEachWorldNormal(const Model3D* model, Fn&& fn);
};

template <typename Fn>
void LayDownGeometry::forEachWorldNormal(const Model3D* model, Fn&& fn)
{
    constexpr double kTiny = 1e-7;
    const OMesh* mesh = model->mesh.get();
    if (!mesh || !mesh->has_face_normals())
        return;
    const Matrix& r = model->rotation;
    double inv[3];
    for (int i = 0; i < 3; ++i) {
        const double s = model->scale.raw(i);
        inv[i] = std::fabs(s) > 1e-12 ? 1.0 / s : 0.0;
    }
    const double r00 = r.at(0, 0), r01 = r.at(0, 1), r02 = r.at(0, 2);
    const double r10 = r.at(1, 0), r11 = r.at(1, 1), r12 = r.at(1, 2);
    const double r20 = r.at(2, 0), r21 = r.at(2, 1), r22 = r.at(2, 2);
    const int faces = static_cast<int>(mesh->n_faces());
    for (int f = 0; f < faces; ++f) {
        const Vec3& n = mesh->normal(OMesh::FaceHandle(f));
        const double x = n.raw(0), y = n.raw(1), z = n.raw(2);
        const double wx = (r00 * x + r01 * y + r02 * z) * inv[0];
        const double wy = (r10 * x + r11 * y + r12 * z) * inv[1];
        const double wz = (r20 * x + r21 * y + r22 * z) * inv[2];
        const double len = std::sqrt(wx * wx + wy * wy + wz * wz);
        if (len > kTiny && std::isfinite(len))
            fn(Vec3(wx / len, wy / len, wz / len));
        else
            fn(Vec3());
    }
}

}  // namespace ZEL
