/*
 * Combines one mesh with each of a list of others in turn, trying the exact cut of
 * MeshCorefinement::combine on each step; from the first step it does not finish, the running
 * result goes on as polygons through the CSG tree functions. run holds both paths: the exact loop
 * keeps the result as a mesh, while the tree loop keeps it as a PolygonList that buildMesh finally
 * welds through PolygonSoupMesher. Progress covers [from, to], with 90% for the steps, and
 * resumeAt keeps the tree path from reporting less than the exact path already did.
 */
#include "app/model/MeshBoolean.h"

#include "app/model/BSPNode.h"
#include "app/model/MeshCorefinement.h"
#include "app/model/ModelLog.h"
#include "app/model/PolygonSoupMesher.h"


#include <algorithm>
#include <vector>

namespace ZEL {

MeshBoolean::MeshBoolean(QObject* parent) : QObject(parent) {}

MeshBoolean::~MeshBoolean() = default;

std::shared_ptr<OMesh> MeshBoolean::unite(OMesh* a, const QList<OMesh*>& others, double from,
                                          double to)
{
    return run(Operation::Union, a, others, from, to);
}

std::shared_ptr<OMesh> MeshBoolean::intersection(OMesh* a, const QList<OMesh*>& others,
                                                 double from, double to)
{
    return run(Operation::Intersection, a, others, from, to);
}

std::shared_ptr<OMesh> MeshBoolean::subtraction(OMesh* a, const QList<OMesh*>& others,
                                                double from, double to)
{
    return run(Operation::Difference, a, others, from, to);
}

void MeshBoolean::reportProgress(double value)
{
    // The cast truncates toward zero, so 42.7 is reported as 42.
    emit signalProgressRate(static_cast<int>(value));
}

std::shared_ptr<OMesh> MeshBoolean::run(Operation operation, OMesh* a,
                                        const QList<OMesh*>& others, double from, double to)
{
    // Results of the exact path report 0 for both counters; only buildMesh sets them.
    detachedFaces_ = 0;
    openEdges_ = 0;
    if (operation == Operation::Union)
        reportProgress(0.0);

    const int n = others.size();
    // Example: from 10, to 90, four other meshes gives 0.9 * 80 / 4 = 18 per step, so the steps
    // span 10 to 82 and building the result takes 82 to 90.
    const double step = n > 0 ? 0.9 * (to - from) / n : 0.0;

    // Each step goes the exact way while it can; from the first step it
    // refuses on, the rest goes through the trees, starting from the part
    // of the step's progress already reported.
    const MeshCorefinement::Operation exactOperation =
        operation == Operation::Union ? MeshCorefinement::Operation::Union
        : operation == Operation::Intersection ? MeshCorefinement::Operation::Intersection
                                               : MeshCorefinement::Operation::Difference;
    std::shared_ptr<OMesh> exact;
    int i = 0;
    double resumeAt = from;
    // A null a or null other mesh ends the exact loop early, leaving i at that step for the tree
    // loop.
    for (; i < n && a && others[i] && !cancelled; ++i) {
        const double f = from + i * step;
        // The callback maps the part (0 to 1) of combine's work onto this step's range. The max
        // keeps values from going back when combine's second, shifted pass restarts its parts from
        // 0, and returning false makes combine stop.
        const MeshCorefinement::Progress progress = [&](double part) {
            resumeAt = std::max(resumeAt, f + part * step);
            reportProgress(resumeAt);
            return !cancelled;
        };
        std::shared_ptr<OMesh> next;
        const MeshCorefinement::Status status = MeshCorefinement::combine(
            exact ? *exact : *a, *others[i], exactOperation, next, progress);
        // On Refused or Cancelled, exact still holds the result of the steps before, and i marks
        // the step the trees must redo.
        if (status != MeshCorefinement::Status::Done)
            break;
        exact = std::move(next);
    }
    // With no other meshes exact stays null, so a is rebuilt through the polygon path.
    if (cancelled || (i == n && exact)) {
        if (operation == Operation::Intersection)
            qCDebug(lcModel) << "local end: " << from + 0.9 * (to - from);
        std::shared_ptr<OMesh> mesh = std::make_shared<OMesh>();
        // A result without faces is returned as a fresh empty mesh.
        if (!cancelled && exact->n_faces() > 0)
            mesh = exact;
        if (!cancelled)
            reportProgress(to);
        emit signalFinish();
        return mesh;
    }

    CSG::PolygonList result;
    if (exact)
        meshToPolygons(*exact, result);
    else if (a)
        meshToPolygons(*a, result);
    // The mesh form is dropped once its polygons are taken, before any tree is built.
    exact.reset();

    for (; i < n && !cancelled; ++i) {
        // Each other mesh is turned into polygons only when its turn comes,
        // and released with its trees right after.
        CSG::PolygonList other;
        if (others[i])
            meshToPolygons(*others[i], other);
        CSG::PolygonList next;
        // The max starts the redone step where the exact attempt's progress already stood.
        const double f = std::max(from + i * step, resumeAt);
        const double t = from + (i + 1) * step;
        switch (operation) {
        case Operation::Union:
            CSG::unitePolygons(result, other, next, f, t, this);
            break;
        case Operation::Intersection:
            CSG::intersectPolygons(result, other, next, f, t, this);
            break;
        case Operation::Difference:
            CSG::subtractPolygons(result, other, next, f, t, this);
            break;
        }
        // The swap makes next the running result; the old list is freed when next leaves scope.
        result.swap(next);
    }
    if (operation == Operation::Intersection)
        qCDebug(lcModel) << "local end: " << from + 0.9 * (to - from);

    // A cancelled result is discarded by the caller; welding it would only
    // keep the user waiting.
    std::shared_ptr<OMesh> mesh;
    if (cancelled) {
        mesh = std::make_shared<OMesh>();
    } else {
        mesh = buildMesh(std::move(result));
        reportProgress(to);
    }
    emit signalFinish();
    return mesh;
}

void MeshBoolean::meshToPolygons(const OMesh& mesh, CSG::PolygonList& out)
{
    out.reserve(out.size() + mesh.n_faces());
    const bool hasStatus = mesh.has_face_status();
    std::vector<Vec3> corners;
    for (OMesh::FaceIter it = mesh.faces_begin(); it != mesh.faces_end(); ++it) {
        const OMesh::FaceHandle f = *it;
        if (hasStatus && mesh.status(f).deleted())
            continue;
        // The corners in the face's own order, starting at the to-vertex of
        // its halfedge, as faceVertexIndices reads them.
        corners.clear();
        const OMesh::HalfedgeHandle h0 = mesh.halfedge_handle(f);
        OMesh::HalfedgeHandle h = h0;
        do {
            corners.push_back(mesh.point(mesh.to_vertex_handle(h)));
            h = mesh.next_halfedge_handle(h);
        } while (h != h0 && corners.size() < mesh.n_halfedges());
        if (corners.size() < 3)
            continue;
        // Fanned from corner 0: a quad gives (0, 1, 2) and (0, 2, 3).
        for (size_t j = 1; j + 1 < corners.size(); ++j) {
            const Vec3& p0 = corners[0];
            const Vec3& p1 = corners[j];
            const Vec3& p2 = corners[j + 1];
            Vec3 e1 = p2 - p0;
            Vec3 e2 = p1 - p0;
            e1.normalize();
            e2.normalize();
            Vec3 n = cross(e1, e2);
            n.normalize();
            if (n.length() > 1e-7)
                out.push_back(std::make_shared<CSG::Polygon>(std::vector<Vec3>{p0, p1, p2}));
        }
    }
}

std::shared_ptr<OMesh> MeshBoolean::polygonsToMesh(const CSG::PolygonList& polygons)
{
    // buildMesh consumes its list, so a copy of the caller's list is passed.
    return buildMesh(CSG::PolygonList(polygons));
}

std::shared_ptr<OMesh> MeshBoolean::buildMesh(CSG::PolygonList&& polygons)
{
    PolygonSoupMesher::Result built = PolygonSoupMesher::build(std::move(polygons));
    // Kept for detachedFaces() and openEdges() until the next run or build.
    detachedFaces_ = built.detachedFaces;
    openEdges_ = built.openEdges;
    return built.mesh;
}

int MeshBoolean::weldVertex(const Vec3& p, OMesh& mesh, std::map<Vec<3, int>, int>& keys)
{
    return PolygonSoupMesher::weldVertex(p, mesh, keys);
}

}  // namespace ZEL
