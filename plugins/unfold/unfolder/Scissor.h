#pragma once

#include "common/OMesh.h"
#include "plugins/unfold/unfolder/NetPlan.h"
#include "plugins/unfold/unfolder/NetRecord.h"
#include "plugins/unfold/unfolder/SegmentGrid.h"

#include <list>
#include <vector>

namespace ZEL {

// Faces that meet at less than 8 degrees, always laid out together: the
// seed first, then the faces in the order the flood fill reached them.
struct TiedPart {
    std::vector<int> faces;
    bool unfolded = false;
};

// One edge of a net's outline seen from inside the net: the net half-edge
// and the mesh half-edge of the placed face on that edge. Across the
// opposite of the mesh half-edge lies the face that could be attached.
struct BoundaryEdge {
    int netHalfedge;
    int meshHalfedge;
};

// A net: its flat mesh (z = 0), its outline and what it hands out, and the
// outline's segments in a grid for the overlap test.
struct Net {
    OMesh mesh;
    std::list<BoundaryEdge> outline;
    NetRecord record;
    SegmentGrid segments;
};

// Unfolds a triangle mesh into flat nets without overlap. Faces meeting at
// less than 8 degrees are tied into parts that are always laid out whole;
// nets grow breadth first from the largest part, taking a neighbouring part
// only when all of it fits without crossing the net's outline, and a new
// net starts when nothing fits.
//
// Use once: setMesh, initialize, unfoldAll, exportNets. The records handed
// out live as long as the Scissor.
//
// Order of work, fixed because it decides the result: candidates by net
// half-edge index, then mesh half-edge index, both descending; the mesh
// library's numbering of each net's elements. A part is first planned
// against the net (NetPlan) and added to the net's mesh only when all of it
// fits; new segments are tested against the outline through a grid. Both
// give what trying on a copy of the net and scanning the outline would.
class Scissor : public OMesh {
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

    // Segment counts an attach attempt changed (+1 held, -1 dropped), in
    // order, to undo them when the part does not fit.
    using SegmentLog = std::vector<std::pair<int, int>>;

    void normalize();
    void tieFaces(float threshold);
    void startNet(FaceHandle face);
    // Plans the faces of part reachable from the work list's entries, in
    // passes until one places nothing; the work list ends as the outline of
    // what grew. The net's outline and the work list are the segments a new
    // face must not cross. Planned faces lose their FaceMark. log is null
    // when nothing will be undone.
    void unfoldPartInto(Net& net, NetPlan& plan, std::list<BoundaryEdge>& work, TiedPart* part,
                        SegmentLog* log);
    // Adds the planned faces to the net: mesh, record and fold classes.
    void commit(Net& net, const NetPlan& plan);
    void holdSegment(Net& net, const NetPlan& plan, int h, SegmentLog* log);
    void dropSegment(Net& net, int h, SegmentLog* log);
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

// Whether the segment b-x or x-a crosses an edge of the outline list, each
// entry standing for its net half-edge's segment in netMesh.
bool crossesBoundary(const OMesh& netMesh, const std::list<BoundaryEdge>& list, const Vec3& b,
                     const Vec3& x, const Vec3& a);

}  // namespace ZEL
