#pragma once

#include "common/OMesh.h"
#include "plugins/triwrap/PlanarTypes.h"

#include <QImage>

namespace ZEL {

// Mesh operations that turn traced outlines of a drawing into a flat shape
// with holes and thicken it into a closed solid. Everything works in image
// pixel coordinates (x to the right, y downwards, flat meshes at z = 0).
// "Updating the normals" means OMesh::update_normals(): face normals, then
// vertex normals, then half-edge normals where the mesh has them.
class FilledShapeMesh {
public:
    // Clears mesh and fills it with one vertex per dark pixel (red below
    // 100) at (x, y, 0), numbered row by row from the top, and for every
    // dark pixel with dark right and lower neighbours the triangle
    // (x, y), (x+1, y), (x, y+1), plus (x+1, y+1), (x, y+1), (x+1, y) when
    // the lower-right neighbour is dark too. Updates the normals. True when
    // the mesh has a face.
    static bool meshFromPixels(const QImage& image, OMesh& mesh);

    // Whether meshFromPixels would give a face, without building anything.
    static bool pixelsMakeFace(const QImage& image);

    // One averaging pass, vertices in index order, in place (later vertices
    // see the moved positions of earlier ones): a boundary vertex moves to
    // the mean of its neighbours across boundary edges, an interior vertex
    // to the mean of all its neighbours, a vertex without such neighbours
    // to the origin. Always true.
    static bool smoothMesh(OMesh& mesh);

    // True, with the crossing in point, when the segments a-b and c-d lie in
    // one plane and each has the other's ends strictly on its two sides
    // (tolerance 1e-7). Touching, collinear and parallel segments: false.
    static bool segmentCrossing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                                Vec3& point);

    // A hole marker for the outline: for each edge a probe from its middle
    // towards its left side (x right, y up), sqrt(length / 4) long, cut back
    // halfway to every other edge it crosses, in edge order; the end of the
    // longest probe. False (point untouched) below 10 points.
    static bool findInteriorPoint(const Outline& outline, Vec3& point);

    // Collects the hole markers of the outlines in order and re-meshes.
    static void remeshFromOutlines(OMesh& mesh, OutlineList outlines);

    // Replaces mesh by the triangulation of the closed outlines with the
    // regions holding a marker carved out, all triangles turned like the
    // first, whose normal then points along +z. No outline, or input the
    // triangulator cannot take, gives an empty mesh.
    static void remeshOutline(const OutlineList& outlines, const PointList& holes, OMesh& mesh);

    // Thickens a flat triangle mesh by depth against the normal of its face 0:
    // a reversed copy of every face moved back by depth, and two wall
    // triangles along every boundary edge. The image is not read. False
    // (nothing changes) for a mesh without faces.
    static bool extrudeShape(const QImage& image, double depth, OMesh& mesh);

    // The thickening both extrusions share: with N the unit normal of face
    // 0, moves the flat layer by layerShift N, adds a copy of every vertex at
    // its old place plus copyShift N (vertex i's copy is vertex n + i), a
    // copy of every face on the copies in reversed order, and for every
    // boundary half-edge u -> w of the layer the wall triangles (u, w, w') and
    // (w', u', u). Updates the normals. False (nothing changes) without faces.
    static bool thicken(OMesh& mesh, double layerShift, double copyShift);
};

}  // namespace ZEL
