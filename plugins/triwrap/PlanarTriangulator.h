#pragma once

#include "plugins/triwrap/PlanarTypes.h"

#include <QString>

#include <vector>

namespace ZEL {

// Constrained Delaunay triangulation of closed outlines lying in one plane
// in space: fits a plane to the points, projects points and hole markers
// onto it, lets the Triangle library triangulate the segments with the holes
// carved out, and maps the result back into space.
class PlanarTriangulator {
public:
    // Triangle's switches; the defaults give "pzYQ".
    struct Options {
        double minAngle = -1.0;         // "q<angle>" when above 0
        double maxArea = -1.0;          // "a<area>" when above 0
        bool convexHull = false;        // "c"
        bool conformingDelaunay = false;  // "D"
        int steinerLimit = -1;          // "S<count>" when above 0
        bool noBoundarySteiner = true;  // "Y": no extra points on the segments
        bool quiet = true;              // "Q"
    };

    PlanarTriangulator() = default;

    // "pz", then "Y", "q", "a", "c", "D", "S", "Q" as the options ask;
    // numbers as QString::number(value, 'g', 6) gives them.
    QString switchString() const;

    // Plane through the points: origin p[0], first axis along p[1] - p[0],
    // normal from the first point from p[3] on that lies off that line, and
    // second axis in the plane, perpendicular to the first, pointing towards
    // that point.
    // False with fewer than two points (nothing changes), with fewer than four
    // (origin and first axis are set, the rest not) or when every point from
    // p[3] on lies on the line through p[0] and p[1].
    bool fitPlane(const PointList& points);

    // Triangulates the outline segments (pairs of indices into points) with
    // the regions holding a hole marker removed. outPoints receives the
    // points of the triangulation in space (on the fitted plane), outTriangles
    // three indices into outPoints each; both are replaced.
    //
    // Triangle ends the whole process on input it cannot take, so nothing is
    // handed to it (and both outputs are empty) when the plane fit fails,
    // when fewer than three distinct points remain after projection, or when
    // a coordinate is not finite. Segments with an index outside the point
    // list are left out, and so are hole markers outside the points' convex
    // hull (they carve nothing, and Triangle's point location can loop on
    // them).
    void triangulate(const PointList& points, const SegmentList& segments,
                     const PointList& holes, PointList& outPoints,
                     TriangleList& outTriangles);

    // What triangulate hands to Triangle: the points projected onto the
    // fitted plane as (x, y) pairs, each point once (segments refer to its
    // first copy), the segments as index pairs, the hole markers it keeps.
    struct ProjectedInput {
        std::vector<double> points;
        std::vector<int> segments;
        std::vector<double> holes;
    };
    // Fits the plane and fills projected; false (projected empty) where
    // triangulate would hand nothing to Triangle.
    bool projectInput(const PointList& points, const SegmentList& segments,
                      const PointList& holes, ProjectedInput& projected);

    // origin + x u + y v.
    Vec3 planeToSpace(double x, double y) const { return origin + u * x + v * y; }

    Options options;

    // The fitted plane; all zero until a fit sets them.
    Vec3 normal;
    Vec3 origin;
    Vec3 u;
    Vec3 v;
};

}  // namespace ZEL
