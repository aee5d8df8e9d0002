#pragma once

#include "app/model/Polygon.h"

#include "common/OMesh.h"
#include "common/Vec.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>

namespace ZEL {

// The boolean engine: combines one mesh with a list of others by union,
// intersection or difference, one other mesh at a time. A step whose two
// meshes are closed and cross cleanly is cut exactly (MeshCorefinement):
// its result is closed and free of crossing faces by construction. Any
// other step (touching or coplanar faces, open operands) goes through BSP
// trees of the triangles, and the surviving polygons are welded back into
// a triangle mesh; every later step then does too.
//
// The input meshes are only read; positions are taken as stored (callers
// pass world-space copies). Each operation reports progress within the
// [from, to] range it is given, in percent: 90% spread evenly over the other
// meshes, the rest for building the result mesh; the values never go back.
// signalFinish is emitted at the end.
// Once `cancelled` is set the operation stops at its next check and
// returns an empty mesh, which the caller discards; the inputs are left as
// they were. A result without faces (nothing left) is an empty mesh too.
// A result carries points, normals (not computed) and status only: no
// colours nor texture coordinates (see makeGeometryOnlyMesh).
class MeshBoolean : public QObject {
    Q_OBJECT

public:
    explicit MeshBoolean(QObject* parent = nullptr);
    ~MeshBoolean() override;

    // Set by the caller (the cancel button of its progress dialog); checked
    // while trees are built and polygons clipped. Never cleared.
    bool cancelled = false;

    // a united with every mesh of others, in turn.
    std::shared_ptr<OMesh> unite(OMesh* a, const QList<OMesh*>& others, double from, double to);
    // a intersected with every mesh of others, in turn.
    std::shared_ptr<OMesh> intersection(OMesh* a, const QList<OMesh*>& others, double from,
                                        double to);
    // a minus every mesh of others, in turn.
    std::shared_ptr<OMesh> subtraction(OMesh* a, const QList<OMesh*>& others, double from,
                                       double to);

    // One polygon per face of the mesh, in face order; faces of zero area
    // (collinear corners, or an edge shorter than 1e-7) are left out.
    // Faces of more than three corners are fanned into triangles.
    static void meshToPolygons(const OMesh& mesh, CSG::PolygonList& out);

    // A triangle mesh of the polygons (see PolygonSoupMesher::build);
    // detachedFaces() and openEdges() report what could not be joined.
    std::shared_ptr<OMesh> polygonsToMesh(const CSG::PolygonList& polygons);

    // See PolygonSoupMesher::weldVertex.
    static int weldVertex(const Vec3& p, OMesh& mesh, std::map<Vec<3, int>, int>& keys);

    // Emits signalProgressRate with the value truncated to an int.
    void reportProgress(double value);

    // Triangles of the last result that the mesh could take only with their
    // own copies of corners it shares with neighbours (see PolygonSoupMesher).
    int detachedFaces() const { return detachedFaces_; }

    // Edges of the last result with a face on one side only: 0 when the
    // result is closed. Closed operands give closed results except, rarely,
    // for slivers where their surfaces nearly touch on the tree path; a
    // caller may then warn that the result has small holes.
    int openEdges() const { return openEdges_; }

signals:
    void signalProgressRate(int rate);
    void signalFinish();
    void signalClipPolygonTime(float seconds);
    void signalRemoveBoundaryTime(float seconds);

private:
    enum class Operation { Union, Intersection, Difference };
    std::shared_ptr<OMesh> run(Operation operation, OMesh* a, const QList<OMesh*>& others,
                               double from, double to);
    // polygonsToMesh, releasing the list as soon as it is read.
    std::shared_ptr<OMesh> buildMesh(CSG::PolygonList&& polygons);

    int detachedFaces_ = 0;
    int openEdges_ = 0;
};

}  // namespace ZEL
