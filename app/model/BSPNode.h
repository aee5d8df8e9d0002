#pragma once

#include "app/model/Plane.h"
#include "app/model/Polygon.h"

#include "common/Vec.h"

namespace ZEL {

class MeshBoolean;

namespace CSG {

// Where clipPolygons sends polygons that lie in a node's plane:
// 0: facing the same way as the plane to the back, the other way to the front;
// 1: all to the back;
// 2: facing the same way to the front, the other way to the back.
// Set by the polygon-level operations before each clip.
extern int coplanarMode;

// Nodes made since the last tree construction; drives the build progress.
extern int nodeCounter;

// A node of a binary space partitioning tree built from the polygons of one
// closed surface. Space in front of every plane on a path down to a missing
// front child is outside the surface; space behind a missing back child is
// inside. The tree only classifies: clipping hands out the caller's own
// polygons, whole where nothing of them is cut away, or pieces of them.
//
// Building, inverting, clipping and destroying walk the tree with explicit
// stacks, so the depth of a tree is never limited by the call stack.
//
// The engine arguments may be null (no progress, no cancelling).
class BSPNode {
public:
    // Up to this many polygons a node is split along the plane of its
    // middle polygon; with more, across the middle of their box.
    static constexpr int kMaxPlanePolygons = 50;
    // A box thinner than this along its longest side is not cut across its
    // middle any more; its polygons' own planes separate them instead.
    static constexpr double kMinAxisSplitExtent = 1e-3;
    static constexpr int kNodesPerProgress = 15000;
    static constexpr int kPolygonsPerProgress = 5000;

    // An empty node without a plane; it classifies nothing as inside.
    BSPNode() = default;
    // A tree of the polygons. Resets nodeCounter to 1 and reports the build
    // progress within [from, to].
    BSPNode(const PolygonList& polygons, double from, double to, MeshBoolean* engine);
    virtual ~BSPNode();

    BSPNode(const BSPNode&) = delete;
    BSPNode& operator=(const BSPNode&) = delete;

    BSPNode* front = nullptr;  // owned
    BSPNode* back = nullptr;   // owned
    Plane plane;               // zero until built
    PolygonList polygons;      // input polygons lying in plane
    int splitAxis = 0;         // from chooseSplitPlane: 0 x, 1 y, 2 z
    Vec3 boxMin;               // from chooseSplitPlane
    Vec3 boxSize;              // from chooseSplitPlane

    // Adds the polygons below this node, depth first, front before back.
    // Stops when the engine is cancelled.
    void build(const PolygonList& polygons, double from, double to, MeshBoolean* engine);

    // Box of all corners of the polygons (stored in boxMin and boxSize) and
    // the plane across the middle of its longest side (axis in splitAxis;
    // ties keep the earlier axis).
    Plane chooseSplitPlane(const PolygonList& polygons);

    // Swaps inside and outside: flips every plane and swaps the children.
    // The nodes' polygons are left as they are.
    void invert();

    // Sends the polygons down the tree as one list. Pieces are added to out
    // only where something was cut away beside them; removed tells whether
    // anything of the list was cut away. When removed is false, nothing was
    // added and the caller keeps the list whole.
    void clipPolygons(const PolygonList& polygons, PolygonList& out, bool& removed) const;

    // Clips the polygons one at a time: a polygon of which nothing is cut
    // away is added to out whole, otherwise its surviving pieces are.
    // Reports progress within [from, to] and checks for cancelling every
    // kPolygonsPerProgress polygons.
    void clipTo(const PolygonList& polygons, PolygonList& out, double from, double to,
                MeshBoolean* engine) const;
};

// Polygon-level booleans of two closed surfaces given as polygon lists. The
// surviving polygons are appended to out: first the parts of a, clipped by
// a tree of b, then the parts of b, clipped by a tree of a. The progress
// within [from, to] runs 0-5% building the tree of a, to 10% building the
// tree of b, to 55% clipping a and to 100% clipping b.
// A face both operands share is kept from a only. subtractPolygons turns
// the polygons of b that it keeps inside out in place. An empty operand
// counts as empty space. When the engine is cancelled they stop early and
// out is incomplete.
void unitePolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                   MeshBoolean* engine);
void intersectPolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                       MeshBoolean* engine);
void subtractPolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                      MeshBoolean* engine);

}  // namespace CSG
}  // namespace ZEL
