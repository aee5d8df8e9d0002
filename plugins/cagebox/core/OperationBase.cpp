/*
 * Routes mouse input between the current operation and the camera handler, and finds the cage
 * element under the mouse by casting the view ray. A press picks the element. A left press on one
 * calls operationStart, and the following drag and release call operationMove and operationEnd,
 * which subclasses fill in. pressedPick holds the active state from press to release, and
 * hoveredPick holds the highlighted element. Hovering and leaving update the mesh's selected bits
 * and ask the manager to refresh.
 */
#include "plugins/cagebox/core/OperationBase.h"

#include "common/Geometry.h"
#include "plugins/cagebox/core/CageGeometry.h"
#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZEL {
namespace CageModeling {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using FH = QMesh::FaceHandle;

OperationBase::OperationBase(SceneGraph::CageModelingNode* node, QMesh* cage,
                             OperationManager* manager)
    : node(node), manager(manager), cage(cage)
{
    enabled = true;
    // Button 0 means no button is held; mouseMove uses this to tell a drag from a hover.
    button = 0;
    // From now on this operation hands the camera what it does not use.
    node->manipulator->enabled = false;
}

OperationBase::~OperationBase() = default;

QString OperationBase::handlerName() const
{
    return QStringLiteral("OperationEventHandler");
}

QString OperationBase::typeName() const
{
    return QStringLiteral("CageModelingOperationBase");
}

SceneGraph::TrackBallManipulator& OperationBase::camera() const
{
    return *node->manipulator;
}

int OperationBase::resize(int, int)
{
    return 0;
}

int OperationBase::mousePress(int x, int y, int b, int m)
{
    // The pick comes first, so isActive reflects what is under the mouse; a left press on empty
    // space goes to the camera.
    pressedPick = pick(x, y);
    if (isActive() && b == 1)
        operationStart(x, y);
    else
        camera().mousePress(x, y, b, m);
    // Stored for every button so the drag reaches the same receiver as the press.
    button = b;
    modifiers = m;
    return 0;
}

int OperationBase::mouseMove(int x, int y)
{
    if (button != 0) {
        if (isActive() && button == 1)
            operationMove(x, y);
        else
            camera().mouseMove(x, y);
    } else {
        hover(pick(x, y));
    }
    return 0;
}

int OperationBase::mouseRelease(int x, int y, int b, int m)
{
    if (isActive() && b == 1) {
        operationEnd(x, y);
        // pressedPick is cleared only by a left release; releasing another button leaves the
        // operation active.
        pressedPick = ElementPick();
    } else {
        camera().mouseRelease(x, y, b, m);
    }
    button = 0;
    return 0;
}

int OperationBase::leave()
{
    // An empty hoveredPick is ignored by setElementSelected.
    setElementSelected(hoveredPick, false);
    hoveredPick = ElementPick();
    manager->refresh();
    return 0;
}

void OperationBase::hover(const ElementPick& p)
{
    // An unchanged pick changes no bits and asks for no refresh.
    if (p == hoveredPick)
        return;
    setElementSelected(hoveredPick, false);
    setElementSelected(p, true);
    hoveredPick = p;
    manager->refresh();
}

int OperationBase::keyRelease(int&, int)
{
    return 0;
}

int OperationBase::keyPress(int&, int)
{
    return 0;
}

int OperationBase::wheel(float* delta)
{
    return camera().wheel(delta);
}

bool OperationBase::isActive() const
{
    // Type 0 is the empty pick.
    return pressedPick.type != 0;
}

void OperationBase::operationStart(int, int)
{
}
void OperationBase::operationMove(int, int)
{
}
void OperationBase::operationEnd(int, int)
{
}
void OperationBase::commit()
{
}

void OperationBase::setPickMask(int m)
{
    mask = m;
}

void OperationBase::apply()
{
}

int OperationBase::pickMask() const
{
    return mask;
}

int OperationBase::recordType() const
{
    return -1;
}

bool OperationBase::hasPendingEdit() const
{
    return false;
}

void OperationBase::reset()
{
}

void OperationBase::setElementSelected(const ElementPick& e, bool on)
{
    if (e.index < 0)
        return;
    // Types are the pick-mask bits: 1 face, 2 edge, 4 vertex.
    switch (e.type) {
    case 1:
        // The bounds checks keep an index beyond the cage's current count from being used.
        if (e.index < static_cast<int>(cage->n_faces()))
            cage->status(FH(e.index)).set_selected(on);
        break;
    case 2:
        if (e.index < static_cast<int>(cage->n_edges()))
            cage->status(QMesh::EdgeHandle(e.index)).set_selected(on);
        break;
    case 4:
        if (e.index < static_cast<int>(cage->n_vertices()))
            cage->status(VH(e.index)).set_selected(on);
        break;
    default:
        break;
    }
}

void OperationBase::viewRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    node->camera->unprojectRay(x, y, origin, direction);
    direction.normalize();
}

double OperationBase::tolerance() const
{
    // Grows with camera distance. At distance 6 it is 0.1 / 0.6655, about 0.150.
    return (node->camera->distance() * 0.1 / 6.0) / 0.6655;
}

ElementPick OperationBase::pick(int x, int y) const
{
    Vec3 o;
    Vec3 d;
    viewRay(x, y, o, d);
    // A kind must be allowed by both this operation's mask and the manager's mode; the default
    // mask 7 allows all three.
    const int allowed = pickMask() & manager->pickMode();
    ElementPick result;
    int face = -1;
    Vec3 hit;
    // Each later test overwrites result when something lies within its own full tolerance, so a
    // vertex near the hit beats an edge, and an edge beats the face.
    if (pickFace(o, d, face, hit)) {
        if (allowed & 1)
            result = ElementPick {1, face};
        if (allowed & 2)
            pickEdgeOfFace(face, hit, result);
        if (allowed & 4)
            pickVertexOfFace(face, hit, result);
    } else {
        if (allowed & 2)
            pickEdge(o, d, result);
        if (allowed & 4)
            pickVertex(o, d, result);
    }
    return result;
}

namespace {

// A quick test that leaves out triangles the ray clearly misses, so the
// exact test (with its small tolerances) only runs near a hit. Generous
// margins: it never rejects what the exact test would accept.
bool mayHit(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 e1 = b - a;
    const Vec3 e2 = c - a;
    const double size = std::max(e1.sqrLength(), e2.sqrLength());
    // Below an edge of 1e-3 the exact test's 1e-7 tolerance could exceed
    // the margin: leave such triangles to it.
    if (size < 1e-6)
        return true;
    // Barycentric coordinates of the ray's crossing: u along e1, v along e2. Each must fall in the
    // triangle widened by 1e-3, so u = -0.0005 passes and u = -0.002 fails.
    const Vec3 p = cross(d, e2);
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-12 * size)
        return true;  // nearly parallel: the exact test decides
    const double inv = 1.0 / det;
    const Vec3 t = o - a;
    const double u = dot(t, p) * inv;
    constexpr double margin = 1e-3;
    if (u < -margin || u > 1.0 + margin)
        return false;
    const double v = dot(d, cross(t, e1)) * inv;
    return v >= -margin && u + v <= 1.0 + margin;
}

}  // namespace

bool OperationBase::pickFace(const Vec3& o, const Vec3& d, int& face, Vec3& hit) const
{
    double best = std::numeric_limits<double>::infinity();
    face = -1;
    for (auto f : cage->faces()) {
        // Fans the face from corner a. An n-gon gives n - 2 triangles (a, b, c), with b and c
        // advancing one corner each time; a quad gives two.
        auto h = cage->halfedge_handle(f);
        const Vec3& a = cage->point(cage->to_vertex_handle(h));
        const int n = static_cast<int>(cage->valence(f));
        h = cage->next_halfedge_handle(h);
        for (int k = 0; k < n - 2; ++k) {
            const Vec3& b = cage->point(cage->to_vertex_handle(h));
            h = cage->next_halfedge_handle(h);
            const Vec3& c = cage->point(cage->to_vertex_handle(h));
            Vec3 p;
            if (!mayHit(o, d, a, b, c) || !intersectLineTriangle(o, d, a, b, c, p))
                continue;
            // t is the distance along the unit direction d. Hits behind the ray's origin are
            // dropped, and the nearest hit over all faces wins.
            const double t = dot(p - o, d);
            if (t > 0.0 && t < best) {
                best = t;
                face = f.idx();
                hit = p;
            }
        }
    }
    return face >= 0;
}

void OperationBase::pickEdgeOfFace(int face, const Vec3& hit, ElementPick& result) const
{
    double best = tolerance();
    for (auto h : cage->fh_range(FH(face))) {
        const Vec3& a = cage->point(cage->from_vertex_handle(h));
        const Vec3& b = cage->point(cage->to_vertex_handle(h));
        const double len = (b - a).length();
        const Vec3 u = (b - a).normalized();
        const double p = dot(hit - a, u);
        double dist = 1.0;
        if (p > 0.0 && p < len) {
            // Squared distance to a minus squared projection is the squared distance to the edge's
            // line; rounding can make it slightly negative, hence the zero.
            const double s = (hit - a).sqrLength() - p * p;
            dist = s < 0.0 ? 0.0 : std::sqrt(s);
        }
        if (dist < best) {
            best = dist;
            result = ElementPick {2, cage->edge_handle(h).idx()};
        }
    }
}

void OperationBase::pickVertexOfFace(int face, const Vec3& hit, ElementPick& result) const
{
    double best = tolerance();
    for (auto v : cage->fv_range(FH(face))) {
        const double dist = (cage->point(v) - hit).length();
        if (dist < best) {
            best = dist;
            result = ElementPick {4, v.idx()};
        }
    }
}

void OperationBase::pickEdge(const Vec3& o, const Vec3& d, ElementPick& result) const
{
    double best = tolerance();
    for (auto e : cage->edges()) {
        const HH h = cage->halfedge_handle(e, 0);
        const Vec3& a = cage->point(cage->from_vertex_handle(h));
        const Vec3& b = cage->point(cage->to_vertex_handle(h));
        const Vec3 ed = b - a;
        const Vec3 w = a - o;
        const Vec3 ex = cross(ed, d);
        const double denominator = ex.sqrLength();
        // The edge parameter of the point nearest the ray, by the closest-points formula for two
        // lines; for parallel lines the cross product is zero, so the midpoint is taken.
        double t = denominator > 0.0 ? -dot(ex, cross(w, d)) / denominator : 0.5;
        // Clamped to 0.05..0.95 so the point stays off the ends. Near a corner, the vertex test
        // that runs after can take over.
        t = t < 0.05 ? 0.05 : (t > 0.95 ? 0.95 : t);
        const double dist = pointLineDistance(o, d, a * (1.0 - t) + b * t);
        if (dist < best) {
            best = dist;
            result = ElementPick {2, e.idx()};
        }
    }
}

void OperationBase::pickVertex(const Vec3& o, const Vec3& d, ElementPick& result) const
{
    double best = tolerance();
    for (auto v : cage->vertices()) {
        // Distance from the vertex to the ray's line; the nearest within tolerance wins.
        const double dist = pointLineDistance(o, d, cage->point(v));
        if (dist < best) {
            best = dist;
            result = ElementPick {4, v.idx()};
        }
    }
}

}  // namespace CageModeling
}  // namespace ZEL
