#pragma once

#include "common/Vec.h"

#include <memory>
#include <vector>

namespace ZEL {
namespace CSG {

class Polygon;
using PolygonPtr = std::shared_ptr<Polygon>;
using PolygonList = std::vector<PolygonPtr>;

// Distance below which a point counts as lying in a plane. The booleans
// use this coarser tolerance rather than the 1e-7 of the vector code.
constexpr double kPlaneEpsilon = 1e-5;

// The plane of points p with normal . p = w. Planes made from points have
// a unit normal; a default plane has a zero normal and stands for "no plane
// yet".
class Plane {
public:
    // Side of a point, or of a polygon as the OR of its corners' sides.
    enum Side { COPLANAR = 0, FRONT = 1, BACK = 2, SPANNING = 3 };

    Plane() = default;
    Plane(const Vec3& normal, double w) : normal(normal), w(w) {}

    Vec3 normal;
    double w = 0.0;

    // The plane through a, b, c; the corners turn counter-clockwise around
    // the normal. Collinear points give a zero normal.
    static Plane fromPoints(const Vec3& a, const Vec3& b, const Vec3& c);

    bool isValid() const { return normal.sqrLength() > 0.0; }
    double distance(const Vec3& p) const { return dot(normal, p) - w; }

    // Negates the normal and w: the same points, the other side in front.
    void flip()
    {
        normal = -normal;
        w = -w;
    }

    // Sorts the polygon into one of the four lists by where it lies. A
    // polygon lying in the plane goes to coplanarFront when it faces the
    // same way, else to coplanarBack; a polygon crossing the plane is cut
    // into a front and a back piece, which keep its winding and its plane.
    // The lists are appended to.
    void splitPolygon(const PolygonPtr& polygon, PolygonList& coplanarFront,
                      PolygonList& coplanarBack, PolygonList& front, PolygonList& back) const;

    // Low-level parts of splitPolygon, shared with the tree code.
    // classify writes the side of each of the n corners into types and
    // returns their OR.
    int classify(const Vec3* v, int n, int* types) const;
    // Cuts a spanning corner list; front and back must each have room for
    // 2n points. The piece sizes are returned in frontCount and backCount.
    void cutSpanning(const Vec3* v, int n, const int* types, Vec3* front, int& frontCount,
                     Vec3* back, int& backCount) const;
};

}  // namespace CSG
}  // namespace ZEL
