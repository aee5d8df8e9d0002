#pragma once

#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>

namespace ZEL {

class QMesh;

namespace CageModeling {

// The split steps of the cage, used by the split operation and by the
// replay of its records. Stored designs address elements by index, so the
// order of removals and additions is fixed: faces are removed with the
// mesh's face deletion (isolated vertices stay), the cage is compacted by
// garbage collection (each freed slot takes the last live element) and
// new faces are appended, as each function tells. New vertices take the
// vertexSmooth of the vertex they come from; every function that changed
// the cage recomputes its normals.
class SplitCage {
public:
    virtual ~SplitCage();

    // Insets face f: a ring of quads around an inner face whose corners lie
    // at centroid + ratio (corner - centroid). The ring's radial edges are
    // sharp when nothing around f is smooth (a pinned region), else smooth.
    // Vertices are added first, then f is deleted, the cage compacted, the
    // quads and the inner face added. Returns the inner face (the last
    // face), or -1 for an index outside the faces.
    int splitFace(QMesh* cage, int f, float ratio);

    // Cuts both faces of edge e parallel to it at ratio along their side
    // edges (from e's ends); the faces beyond those side edges take the new
    // vertices. Returns the edge that still joins e's two ends (e itself on
    // a closed cage), or -1 for an index outside the edges.
    int splitEdge(QMesh* cage, int e, float ratio);

    // Cuts the face of two points on its boundary along the segment
    // between them (points as CageSplitPoint describes, the first at the
    // lower face position). A point on an edge becomes a new vertex that
    // the face across that edge takes too; the cut edge is sharp. Returns
    // the face added last, the points' face when the points are the same,
    // neighbouring or on one edge (nothing cut), and -1 for points that do
    // not name a face of the cage.
    int freeSplit(QMesh* cage, const QList<CageSplitPoint>& points);

    // Cuts corner v off: every edge at v gets a vertex at ratio from v, and
    // each face around v is replaced by a corner face (cut vertex, v, cut
    // vertex) and the rest. Nothing for an index outside the vertices, a
    // vertex with fewer than two edges, or one of two edges between two
    // faces.
    void splitVertex(QMesh* cage, int v, float ratio);

    // Moves the inner face of a face split made at r0 to r1 (nothing when
    // r0 is 0 or g is outside the faces).
    void resizeFaceSplit(QMesh* cage, int g, float r0, float r1);
    // Moves the cut vertices of an edge split made at r0 to r1 (nothing
    // when r0 is 0 or e is outside the edges).
    void resizeEdgeSplit(QMesh* cage, int e, float r0, float r1);

private:
    void cutAlongHalfedge(QMesh& cage, int h, float ratio);
};

}  // namespace CageModeling
}  // namespace ZEL
