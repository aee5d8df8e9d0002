/*
 * Sorts points and polygons against a plane, where a band of kPlaneEpsilon on each side counts as
 * lying in it. Polygons that cross the plane are cut edge by edge into a front and a back corner
 * list; splitPolygon chains classify and cutSpanning.
 */
#include "app/model/Plane.h"

#include "app/model/Polygon.h"

namespace ZEL {
namespace CSG {

Plane Plane::fromPoints(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 e1 = b - a;
    Vec3 e2 = c - a;
    e1.normalize();
    e2.normalize();
    Vec3 n = cross(e1, e2);
    n.normalize();
    return Plane(n, dot(n, a));
}

int Plane::classify(const Vec3* v, int n, int* types) const
{
    int all = COPLANAR;
    for (int i = 0; i < n; ++i) {
        const double t = distance(v[i]);
        // Example: with normal (0,0,1) and w 0, a point at z = -2e-5 is BACK and one at z = 3e-6
        // is COPLANAR.
        const int type = t < -kPlaneEpsilon ? BACK : (t > kPlaneEpsilon ? FRONT : COPLANAR);
        types[i] = type;
        // COPLANAR is 0 and FRONT | BACK equals SPANNING, so the OR is SPANNING exactly when some
        // corners lie strictly on each side.
        all |= type;
    }
    return all;
}

void Plane::cutSpanning(const Vec3* v, int n, const int* types, Vec3* front, int& frontCount,
                        Vec3* back, int& backCount) const
{
    frontCount = 0;
    backCount = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int ti = types[i];
        const int tj = types[j];
        const Vec3& vi = v[i];
        if (ti != BACK)
            front[frontCount++] = vi;
        if (ti != FRONT)
            back[backCount++] = vi;
        // Only an edge from a strictly front corner to a strictly back one, or the reverse, is
        // cut; a coplanar corner has already gone into both pieces.
        if ((ti | tj) == SPANNING) {
            const Vec3 d = v[j] - vi;
            // The denominator cannot be zero: the two ends lie beyond the tolerance on opposite
            // sides, so their distances differ by more than 2e-5.
            const double t = (w - dot(normal, vi)) / dot(normal, d);
            const Vec3 p = vi + d * t;
            front[frontCount++] = p;
            back[backCount++] = p;
        }
    }
}

void Plane::splitPolygon(const PolygonPtr& polygon, PolygonList& coplanarFront,
                         PolygonList& coplanarBack, PolygonList& front, PolygonList& back) const
{
    const std::vector<Vec3>& v = polygon->vertices;
    const int n = static_cast<int>(v.size());
    std::vector<int> types(static_cast<size_t>(n));
    switch (classify(v.data(), n, types.data())) {
    case COPLANAR:
        if (dot(normal, polygon->plane.normal) > 0.0)
            coplanarFront.push_back(polygon);
        else
            coplanarBack.push_back(polygon);
        break;
    case FRONT:
        front.push_back(polygon);
        break;
    case BACK:
        back.push_back(polygon);
        break;
    default: {
        // Each corner adds at most itself and one cut point to each piece, so 2n places always
        // suffice.
        std::vector<Vec3> f(static_cast<size_t>(2 * n));
        std::vector<Vec3> b(static_cast<size_t>(2 * n));
        int nf = 0;
        int nb = 0;
        cutSpanning(v.data(), n, types.data(), f.data(), nf, b.data(), nb);
        if (nf >= 3) {
            f.resize(static_cast<size_t>(nf));
            front.push_back(std::make_shared<Polygon>(std::move(f), polygon->plane));
        }
        if (nb >= 3) {
            b.resize(static_cast<size_t>(nb));
            back.push_back(std::make_shared<Polygon>(std::move(b), polygon->plane));
        }
        break;
    }
    }
}

}  // namespace CSG
}  // namespace ZEL
