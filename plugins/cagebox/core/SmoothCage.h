#pragma once

namespace ZEL {

class QMesh;

namespace CageModeling {

// Sets the smoothing flags of the cage (vertexSmooth, edgeSmooth on both
// halves, faceSmooth) that tell the subdivision what to keep sharp. Each
// returns whether some flag changed; an index outside the cage changes
// nothing and gives false.
class SmoothCage {
public:
    virtual ~SmoothCage();

    // The face, its corners and its edges to state.
    bool smoothFace(QMesh* cage, int f, int state);
    // The edge; with smart also its two ends and the faces on both sides.
    bool smoothEdge(QMesh* cage, int e, int state, bool smart);
    // The vertex; with smart also every edge at it and every face around it.
    bool smoothVertex(QMesh* cage, int v, int state, bool smart);
};

}  // namespace CageModeling
}  // namespace ZEL
