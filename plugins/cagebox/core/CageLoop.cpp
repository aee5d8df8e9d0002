/*
 * Moves cage faces to and from CageLoop values: a face is read into corners and edge flags, a loop
 * is added back as a face with those flags restored, and a new corner can be spliced into one side
 * of a loop.
 */
#include "plugins/cagebox/core/CageLoop.h"

namespace ZEL {
namespace CageModeling {

CageLoop faceLoop(const QMesh& cage, int f)
{
    CageLoop loop;
    for (auto h : cage.fh_range(QMesh::FaceHandle(f)))
        loop.add(cage.from_vertex_handle(h), cage.edgeSmooth(h.idx()));
    return loop;
}

QMesh::FaceHandle addCageLoop(QMesh& cage, const CageLoop& loop, int faceSmooth)
{
    const QMesh::FaceHandle face = cage.addFaceChecked(loop.corners);
    if (!face.is_valid())
        return face;
    cage.setFaceSmooth(face.idx(), faceSmooth);
    for (auto h : cage.fh_range(face)) {
        const QMesh::VertexHandle from = cage.from_vertex_handle(h);
        // Flags are found by from-vertex, not by position, so they land right whichever corner the
        // new face's half-edge loop starts from.
        for (int k = 0; k < loop.size(); ++k) {
            if (loop.corners[k] == from) {
                cage.setEdgeSmooth(h.idx(), loop.edgeFlags[k]);
                break;
            }
        }
    }
    return face;
}

CageLoop insertIntoLoop(const CageLoop& loop, QMesh::VertexHandle a, QMesh::VertexHandle b,
                        QMesh::VertexHandle inserted)
{
    CageLoop out;
    const int n = loop.size();
    for (int k = 0; k < n; ++k) {
        out.add(loop.corners[k], loop.edgeFlags[k]);
        const QMesh::VertexHandle next = loop.corners[(k + 1) % n];
        // Side k runs from corner k to corner (k+1)%n, so the last side wraps; e.g. n=4 with
        // a=corner 3 and b=corner 0 puts inserted after corner 3.
        if ((loop.corners[k] == a && next == b) || (loop.corners[k] == b && next == a))
            out.add(inserted, loop.edgeFlags[k]);
    }
    return out;
}

}  // namespace CageModeling
}  // namespace ZEL
