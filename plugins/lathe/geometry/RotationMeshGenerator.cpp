/*
 * Builds a surface of revolution. Copies of the profile, each turned once more about the Y axis,
 * are appended to the mesh, and neighbouring copies are then stitched into triangles.
 */
#include "plugins/lathe/geometry/RotationMeshGenerator.h"

#include "common/Quaternion.h"

#include <cmath>

namespace ZEL {

bool RotationMeshGenerator::generate(PointList profile, std::shared_ptr<OMesh>& mesh,
                                     double step)
{
    const int n = profile.size();
    if (n < 2 || !mesh || !std::isfinite(step) || step < 1.0 || step >= 361.0)
        return false;
    // For a step of 30.7, trunc gives 30, so there are 12 rings of 30 degrees each.
    const int rings = 360 / static_cast<int>(step);
    const int degrees = 360 / rings;
    const double angle = degrees * 3.141592653 / 180.0;
    const Matrix turn = Quaternion::fromAxisAngle(Vec3(0.0, 1.0, 0.0), angle).toMatrix();

    OMesh& m = *mesh;
    // Face indices below are offsets from base, so vertices already in the mesh are left alone.
    const int base = static_cast<int>(m.n_vertices());
    const size_t count = static_cast<size_t>(rings) * n;
    m.reserve(m.n_vertices() + count, m.n_edges() + 3 * count, m.n_faces() + 2 * count);

    for (int r = 0; r < rings; ++r) {
        for (const Vec3& p : profile)
            m.add_vertex(p);
        // The profile is taken by value, so turning it in place changes only this copy. Each ring
        // is therefore the previous ring turned once more.
        for (Vec3& p : profile)
            p = turn.rotateVector(p);
    }

    using VH = OMesh::VertexHandle;
    const int end = base + static_cast<int>(count);
    // A single ring (a step of 181 degrees or more) has nothing to join.
    for (int i = base; rings > 1 && i < end; ++i) {
        // With n = 4, base 0 and 3 rings (count 12), i = 3 is the last point of ring 0, which
        // gives i2 = 0, d = 7 and d2 = 4. For i = 10, d = 14 − 12 = 2 and d2 = 3.
        const int j = (i - base) % n;
        const int i2 = j < n - 1 ? i + 1 : i - n + 1;
        int d = i + n;
        if (d >= end)
            d -= static_cast<int>(count);
        const int d2 = j < n - 1 ? d + 1 : d - n + 1;
        // The two triangles split the quad i, i2, d2, d along its i2–d diagonal.
        m.add_face(VH(i), VH(d), VH(i2));
        m.add_face(VH(i2), VH(d), VH(d2));
    }
    m.update_normals();
    return true;
}

}  // namespace ZEL
