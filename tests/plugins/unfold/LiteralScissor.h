#pragma once

// The unfolder in its most direct form: every attach attempt works on a copy
// of the net, every new segment is compared with every outline segment.
// Kept as the oracle the unfolder is checked against (and as the bench's
// reference); same interface and results as ZEL::Scissor.

#include "plugins/unfold/unfolder/Scissor.h"

namespace ZEL {

// Literal unfolder. Faces meeting at
// less than 8 degrees are tied into parts that are always laid out whole;
// nets grow breadth first from the largest part, taking a neighbouring part
// only when all of it fits without crossing the net's outline, and a new
// net starts when nothing fits.
//
// Use once: setMesh, initialize, unfoldAll, exportNets. The records handed
// out live as long as the Scissor.
class LiteralScissor : public OMesh {
public:
    // Copies mesh (left unchanged) and scales the copy to an average edge
    // length of 1 about its centroid; every tolerance works in these units.
    void setMesh(const OMesh& mesh);
    // Face normals, edge lengths, tied parts; every edge starts as a cut.
    void initialize();
    void unfoldAll();
    // records: one per net, in net order; faceNet: the net of each mesh
    // face (-1 for a face in no net); edgeClass: the FoldClass of each mesh
    // edge. Net points come back in the units of the mesh given to setMesh.
    void exportNets(std::vector<NetRecord*>& records, std::vector<int>& faceNet,
                    std::vector<int>& edgeClass);

    // Signed angle between the normals of the faces on both sides of h,
    // positive across a convex edge; 0 at a border.
    double dihedralAngle(HalfedgeHandle h) const;

    const std::list<Net>& netList() const { return nets; }
    const std::list<TiedPart>& tiedParts() const { return parts; }
    const std::vector<int>& foldClasses() const { return folds; }
    float scaleFactor() const { return scale; }

private:
    struct Candidate {
        Net* net;
        std::list<BoundaryEdge>::iterator entry;
    };

    void normalize();
    void tieFaces(float threshold);
    void startNet(FaceHandle face);
    void unfoldPartInto(OMesh& netMesh, const std::list<BoundaryEdge>& outline, NetRecord& record,
                        std::list<BoundaryEdge>& work, TiedPart* part);
    std::vector<Candidate> collectCandidates();
    bool tryAttach(Net& net, std::list<BoundaryEdge>::iterator entry);
    void rescaleNets();
    int foldClassOf(HalfedgeHandle h) const;
    int partIndex(const TiedPart* part) const;

    std::list<Net> nets;
    std::list<TiedPart> parts;
    OpenMesh::EPropHandleT<float> edgeNorm2;
    OpenMesh::FPropHandleT<TiedPart*> faceMark;
    std::vector<int> folds;
    float scale = 1.0f;
};

}  // namespace ZEL
