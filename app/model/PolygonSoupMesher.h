#pragma once

#include "app/model/Polygon.h"

#include "common/OMesh.h"
#include "common/Vec.h"

#include <map>
#include <memory>

namespace ZEL {

// Turns the polygon soup the boolean clipping leaves into a triangle mesh.
//
// The clipping keeps polygons whole where nothing is cut away, so a
// polygon's edge often runs past corners of the polygons across it (a
// T-junction); those corners are added to it, corners the clipping cannot
// tell apart (its plane tolerance, CSG::kPlaneEpsilon) are made one, and
// slivers it left doubled or open at the scale of that tolerance are
// tidied, so that a closed polygon surface gives a closed mesh. Where
// sheets of the surface touch at a corner or an edge, each sheet gets its
// own copies of the corners there. A triangle the mesh still cannot take
// gets its own copies of all its corners; none is dropped.
class PolygonSoupMesher {
public:
    struct Result {
        std::shared_ptr<OMesh> mesh;
        // Triangles the mesh could take only with their own copies of
        // corners they share with neighbours.
        int detachedFaces = 0;
        // Boundary halfedges of the mesh: 0 when it is closed.
        int openEdges = 0;
    };

    // The mesh of the polygons, with corners welded by weldVertex. The
    // list is emptied as soon as it has been read, so polygons nothing else
    // holds are freed early. The mesh carries no colours nor texture
    // coordinates (see makeGeometryOnlyMesh).
    static Result build(CSG::PolygonList&& polygons);

    // The vertex for point p: points whose coordinates truncate to the
    // same thousandths of a millimetre share one vertex, the first one's
    // position winning. Adds a vertex at p when its key is new. Returns the
    // vertex index.
    static int weldVertex(const Vec3& p, OMesh& mesh, std::map<Vec<3, int>, int>& keys);
};

}  // namespace ZEL
