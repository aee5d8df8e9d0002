// The mesh library's default vector types leave their elements
// uninitialised on purpose; GCC warns about that inside its property code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "common/widgets3d/CubeWidget.h"

#include "common/widgets3d/CubeCamera.h"

#include "common/Geometry.h"
#include "common/Quaternion.h"
#include "common/meshfile/LibraryStl.h"
#include "common/view/Camera.h"
#include "common/view/GlewSupport.h"
#include "common/view/Scene.h"
#include "common/view/TrackBallManipulator.h"
#include "common/view/ViewMath.h"
#include "common/widgets3d/WidgetScale.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>

#include <QFile>

#include <cmath>

namespace ZEL {

namespace {

// kNone (100) is greater than any angle in the table; angle2 set to it means there is no second
// turn.
constexpr double kPi = 3.141592653589793;
constexpr double kQuarter = 0.7853981633974483;       // pi / 4
constexpr double kHalf = 1.5707963267948966;          // pi / 2
constexpr double kThreeQuarters = 2.356194490192345;  // 3 pi / 4
constexpr double kNone = 100.0;
// Drags use this value of pi.
constexpr double kDragPi = 3.141592653;

const Vec3 kX(1.0, 0.0, 0.0);
const Vec3 kY(0.0, 1.0, 0.0);
const Vec3 kZ(0.0, 0.0, 1.0);

// The turns from the home view to each region's standard view.
struct RegionView {
    Vec3 axis1;
    double angle1;
    Vec3 axis2;
    double angle2;  // kNone: no second turn
};

// Indexed by the region numbers that regionOfTriangle gives: 6 faces, 8 corners, then 12 edges.
// Entries with kNone as angle2 use only the first turn.
const RegionView kRegionViews[26] = {
    {kX, kThreeQuarters, kY, 3.141592653},  // 0 back face
    {kX, -kQuarter, Vec3(), kNone},         // 1 front face
    {kX, -kQuarter, kZ, -kHalf},            // 2 right face
    {kX, -kQuarter, kZ, kHalf},             // 3 left face
    {kX, -kThreeQuarters, Vec3(), kNone},   // 4 bottom face
    {kX, kQuarter, Vec3(), kNone},          // 5 top face
    {kX, -kHalf, kZ, -kThreeQuarters},      // 6 right-back-bottom corner
    {kX, -kHalf, kZ, kThreeQuarters},       // 7 left-back-bottom corner
    {kZ, kThreeQuarters, Vec3(), kNone},    // 8 left-back-top corner
    {kZ, -kThreeQuarters, Vec3(), kNone},   // 9 right-back-top corner
    {kX, -kHalf, kZ, -kQuarter},            // 10 right-front-bottom corner
    {kX, -kHalf, kZ, kQuarter},             // 11 left-front-bottom corner
    {kZ, kQuarter, Vec3(), kNone},          // 12 left-front-top corner
    {kZ, -kQuarter, Vec3(), kNone},         // 13 right-front-top corner
    {kX, -kQuarter, kZ, -kThreeQuarters},   // 14 right-back edge
    {kX, -kQuarter, kZ, kThreeQuarters},    // 15 left-back edge
    {kX, -kQuarter, kZ, kQuarter},          // 16 left-front edge
    {kX, -kQuarter, kZ, -kQuarter},         // 17 right-front edge
    {kX, -kHalf, kZ, -kHalf},               // 18 right-bottom edge
    {kX, -kHalf, kZ, kHalf},                // 19 left-bottom edge
    {kZ, kHalf, Vec3(), kNone},             // 20 left-top edge
    {kZ, -kHalf, Vec3(), kNone},            // 21 right-top edge
    {kX, kPi, Vec3(), kNone},               // 22 back-bottom edge
    {kZ, kPi, Vec3(), kNone},               // 23 back-top edge
    {kZ, 0.0, Vec3(), kNone},               // 24 front-top edge
    {kX, -kHalf, Vec3(), kNone},            // 25 front-bottom edge
};

// Rotation by angle radians about axis, built through a quaternion.
Matrix rotationMatrix(const Vec3& axis, double angle)
{
    return Quaternion::fromAxisAngle(axis, angle).toMatrix();
}

// Corner k (0 to 2) of a face, so each face is taken to be a triangle.
Vec3 triangleCorner(const OMesh& mesh, int face, int k)
{
    return mesh.vertexPoint(mesh.faceVertexIndices(face).raw(k));
}

}  // namespace

// A relative path, so it is resolved against the process's working directory.
QString CubeWidget::defaultFile()
{
    return QStringLiteral("./data/Models/Cube/cube.stl");
}

// Delegates with a scene-backed camera adapter, then also keeps the scene itself.
CubeWidget::CubeWidget(Scene* scene, const QString& file)
    : CubeWidget(sceneCubeCamera(scene), file)
{
    this->scene = scene;
}

CubeWidget::CubeWidget(std::shared_ptr<CubeCamera> camera, const QString& file)
    : QObject(nullptr), view(std::move(camera)), mesh(loadMesh(file)), viewport(0, 0, 0, 0),
      pickViewport(0, 0, 0, 0)
{
    // A fixed base pose: half a turn about z, then a tilt of pi/4 about x. updateTransform puts it
    // in front of the view's rotation, so the cube sits in this pose while the view is unturned.
    initialRotation = rotationMatrix(kX, kQuarter) * rotationMatrix(kZ, kPi);
}

CubeWidget::~CubeWidget() = default;

// Always returns a mesh: an empty one when the file cannot be read, has no faces, or no face can
// be added. Callers check n_faces() rather than a null pointer.
std::shared_ptr<OMesh> CubeWidget::loadMesh(const QString& file)
{
    auto result = std::make_shared<OMesh>();

    // Read with the library's own mesh type, then copy vertices and faces
    // in file order: the region numbers depend on that order.
    OpenMesh::PolyMesh_ArrayKernelT<> read;
    if (!LibraryStl::read(file, read) || read.n_faces() == 0)
        return result;

    // Vertices are added in read order, so read index i becomes result index i, which the face
    // loop relies on.
    for (const auto& v : read.vertices()) {
        const auto& p = read.point(v);
        result->add_vertex(Vec3(p[0], p[1], p[2]));
    }
    for (const auto& f : read.faces()) {
        std::vector<OMesh::VertexHandle> corners;
        // From the face's own half-edge along its winding, as it was added.
        const auto start = read.halfedge_handle(f);
        auto h = start;
        do {
            // The handle is rebuilt from the index, which relies on the two meshes' matching
            // vertex order.
            corners.push_back(OMesh::VertexHandle(read.to_vertex_handle(h).idx()));
            h = read.next_halfedge_handle(h);
        } while (h != start);
        result->add_face(corners);
    }
    if (result->n_faces() == 0)
        return std::make_shared<OMesh>();

    // Scaled to a fixed size before the normals are computed, so every cube file is drawn at the
    // same size.
    result->fitToSize(0.3);
    result->update_face_normals();
    result->update_vertex_normals();
    if (result->has_halfedge_normals())
        result->update_halfedge_normals(0.8);
    return result;
}

// Maps triangle numbers 0 to 43 onto regions 0 to 25. Triangles 0 to 11 pair up into faces 0 to 5
// (t = 7 gives 3); 12 to 19 are single corner triangles (t = 12 gives 6, t = 19 gives 13); 20 to
// 43 pair up into edges 14 to 25 (t = 43 gives 11 + 14 = 25).
int CubeWidget::regionOfTriangle(int t)
{
    if (t <= 11)
        return t / 2;
    if (t >= 20)
        return (t - 20) / 2 + 14;
    return t - 6;
}

void CubeWidget::timerEvent(QTimerEvent*) {}

// The square from 25 to 190 pixels on both axes, times the widget scale. With factor 1, (100, 100)
// lies inside and (20, 100) does not. Only events inside it are picked.
bool CubeWidget::inArea(int x, int y) const
{
    const double s = WidgetScale::factor();
    return x > 25.0 * s && x < 190.0 * s && y > 25.0 * s && y < 190.0 * s;
}

// Called at the start of every draw, because the viewport and the view's rotation may have changed
// since the last frame.
void CubeWidget::updateTransform()
{
    viewport = view->viewport();
    const double s = WidgetScale::factor();
    const float w = static_cast<float>(viewport.raw(2));
    const float h = static_cast<float>(viewport.raw(3));
    const float fs = static_cast<float>(s);
    // The centre sits 60 pixels from the left and 100 from the bottom.
    position = Vec3(2.0f * 60.0f * fs / w - 1.0f, 1.0f - 2.0f * (h - 100.0f * fs) / h, 0.0);
    matrix = initialRotation * view->rotation();
    // Dividing by the viewport's width and height keeps the cube size pixels across in both
    // directions, whatever the window's shape.
    scale = Vec3(size * s / viewport.raw(2), size * s / viewport.raw(3), 1.0);
}

// The same translate, scale, rotate order that applyTransform sends to GL, computed without a
// context.
Matrix CubeWidget::cubeTransform() const
{
    Matrix scaling;
    scaling.at(0, 0) = scale.raw(0);
    scaling.at(1, 1) = scale.raw(1);
    scaling.at(2, 2) = scale.raw(2);
    Matrix translation;
    for (int i = 0; i < 3; ++i)
        translation.at(i, 3) = position.raw(i);
    return translation * scaling * matrix;
}

// Sets up picking without GL: the last viewport, an identity projection and the cube's own
// transform as model-view.
void CubeWidget::computePickMatrices()
{
    pickViewport = viewport;
    pickProjection.setIdentity();
    pickModelView = cubeTransform();
}

// Multiplies onto the current GL matrix in the same order as cubeTransform: translate, then scale,
// then the rotation.
void CubeWidget::applyTransform() const
{
    glTranslated(position.raw(0), position.raw(1), position.raw(2));
    glScaled(scale.raw(0), scale.raw(1), scale.raw(2));
    glMultMatrixd(matrix.data());
}

void CubeWidget::draw()
{
    updateTransform();

    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_MULTISAMPLE);
    glDisable(GL_LIGHTING);

    // Solid faces, depth-tested against what the scene drew.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    applyTransform();
    // Read back after applyTransform, so pickRay's unprojection yields points in the cube mesh's
    // own coordinates, where pick() tests the triangles.
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    pickViewport = Vec4i(vp[0], vp[1], vp[2], vp[3]);
    glGetDoublev(GL_PROJECTION_MATRIX, pickProjection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, pickModelView.data());
    drawFaces();
    glPopMatrix();
    glEnable(GL_BLEND);

    // Feature edges.
    glLineWidth(1.0f);
    // The edges are drawn in grey with blending on and the depth test still on.
    glColor4d(0.75, 0.75, 0.75, 1.0);
    glPushMatrix();
    applyTransform();
    drawEdges();
    glPopMatrix();
    glDisable(GL_MULTISAMPLE);
}

// Rebuilds three buffers: per-corner positions, per-corner face normals and feature-edge line
// ends. Old buffers are deleted first, so calling this again does not leak them.
void CubeWidget::buildBuffers()
{
    ensureGlew();  // reports its own failure
    // Without buffer entry points there is nothing to build; try again at
    // the next draw rather than calling through a null pointer.
    if (!glGenBuffers || !glBindBuffer || !glBufferData || !glDeleteBuffers) {
        buffersDirty = true;
        return;
    }

    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (normalBuffer)
        glDeleteBuffers(1, &normalBuffer);
    if (edgeBuffer)
        glDeleteBuffers(1, &edgeBuffer);
    // Zeroing the ids first means an empty mesh leaves no buffer behind, and drawFaces and
    // drawEdges then skip drawing.
    vertexBuffer = normalBuffer = edgeBuffer = 0;
    normals.clear();
    edgeCount = 0;

    const int faces = static_cast<int>(mesh->n_faces());
    if (faces == 0)
        return;

    std::vector<float> positions;
    // Triangles are stored unindexed: nine floats per face, so face f starts at vertex 3 * f,
    // which drawFaces uses to draw one highlighted face.
    positions.reserve(9 * faces);
    normals.reserve(9 * faces);
    for (int f = 0; f < faces; ++f) {
        const Vec3 p0 = triangleCorner(*mesh, f, 0);
        const Vec3 p1 = triangleCorner(*mesh, f, 1);
        const Vec3 p2 = triangleCorner(*mesh, f, 2);
        for (const Vec3* p : {&p0, &p1, &p2})
            for (int i = 0; i < 3; ++i)
                positions.push_back(static_cast<float>(p->raw(i)));
        // One flat normal per face, repeated for its three corners so the faces are shaded flat.
        Vec3 n = cross(p1 - p0, p2 - p0);
        n.normalize();
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                normals.push_back(static_cast<float>(n.raw(i)));
    }

    // Edges where the faces meet at more than 30 degrees.
    const double limit = std::cos(kPi / 6.0);
    std::vector<float> edges;
    for (const auto& e : mesh->edges()) {
        const auto h0 = mesh->halfedge_handle(e, 0);
        const auto h1 = mesh->halfedge_handle(e, 1);
        const auto f0 = mesh->face_handle(h0);
        const auto f1 = mesh->face_handle(h1);
        // Boundary edges have only one face and are never drawn as lines.
        if (!f0.is_valid() || !f1.is_valid())
            continue;
        const Vec3 n0 = mesh->normal(f0).normalized();
        const Vec3 n1 = mesh->normal(f1).normalized();
        // cos 30 degrees is about 0.866. Two faces at 90 degrees give a dot product of 0 and their
        // edge is drawn; coplanar halves of one square give 1 and are skipped.
        if (dot(n0, n1) >= limit)
            continue;
        for (const auto& v : {mesh->from_vertex_handle(h0), mesh->to_vertex_handle(h0)}) {
            const Vec3& p = mesh->point(v);
            for (int i = 0; i < 3; ++i)
                edges.push_back(static_cast<float>(p.raw(i)));
        }
        ++edgeCount;
    }

    GLuint ids[3] = {0, 0, 0};
    const std::vector<float>* data[3] = {&positions, &normals, &edges};
    for (int i = 0; i < 3; ++i) {
        glGenBuffers(1, &ids[i]);
        glBindBuffer(GL_ARRAY_BUFFER, ids[i]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[i]->size() * sizeof(float)),
                     data[i]->data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertexBuffer = ids[0];
    normalBuffer = ids[1];
    edgeBuffer = ids[2];
}

// The two highlighted triangles are drawn first, then every face again in the plain colour.
// Indices outside 0..faces-1, such as -1, skip the highlight.
void CubeWidget::drawFaces()
{
    if (buffersDirty) {
        buffersDirty = false;
        buildBuffers();
    }
    const int faces = static_cast<int>(mesh->n_faces());
    if (faces == 0 || vertexBuffer == 0)
        return;

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);

    // The highlight first: the plain pass at the same depth does not cover it.
    glColor4d(0.7, 0.9, 0.95, 1.0);
    if (hovered >= 0 && hovered < faces)
        glDrawArrays(GL_TRIANGLES, 3 * hovered, 3);
    if (partner >= 0 && partner < faces)
        glDrawArrays(GL_TRIANGLES, 3 * partner, 3);
    glColor4d(0.91, 0.92, 0.92, 1.0);
    glDrawArrays(GL_TRIANGLES, 0, 3 * faces);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void CubeWidget::drawEdges()
{
    if (buffersDirty) {
        buffersDirty = false;
        buildBuffers();
    }
    if (edgeBuffer == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, edgeBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    // Two vertices per edge, matching the two points added for each edge in buildBuffers.
    glDrawArrays(GL_LINES, 0, 2 * edgeCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Returns the triangle nearest the ray's origin, or -1 when none is hit, and sets partner as a
// side effect. Distances are compared as squares, and only hits closer than the bound count.
int CubeWidget::pick(const Vec3& origin, const Vec3& direction)
{
    partner = -1;
    const int faces = static_cast<int>(mesh->n_faces());
    int best = -1;
    double bound = 99999.0;
    for (int i = 0; i < faces; ++i) {
        Vec3 hit;
        if (!intersectLineTriangle(origin, direction, triangleCorner(*mesh, i, 0),
                                   triangleCorner(*mesh, i, 1), triangleCorner(*mesh, i, 2), hit))
            continue;
        const double d = (hit - origin).sqrLength();
        if (d < bound) {
            bound = d;
            best = i;
        }
    }
    if (best < 0)
        return -1;

    // The other half of a square face or a bevel strip: the triangle of the
    // same size on the other side of the diagonal.
    Vec3 t[3];
    for (int k = 0; k < 3; ++k)
        t[k] = triangleCorner(*mesh, best, k);
    const double area = cross(t[1] - t[0], t[2] - t[0]).length();
    // A partner shares exactly two corners (within 1e-7) with the hit triangle and has the same
    // cross-product length within 1e-4. If several match, the last one found wins.
    for (int i = 0; i < faces; ++i) {
        if (i == best)
            continue;
        Vec3 u[3];
        for (int k = 0; k < 3; ++k)
            u[k] = triangleCorner(*mesh, i, k);
        int shared = 0;
        for (const Vec3& p : u)
            for (const Vec3& q : t)
                if ((p - q).length() < 1e-7) {
                    ++shared;
                    break;
                }
        if (shared != 2)
            continue;
        const double otherArea = cross(u[1] - u[0], u[2] - u[0]).length();
        if (std::fabs(otherArea - area) < 1e-4)
            partner = i;
    }
    return best;
}

// Unprojects the pixel at window depths 0.3 and 1.0 with the matrices saved during the last draw.
// direction runs from the near point to the far point and is not normalised. If either
// unprojection fails, both vectors are zero.
void CubeWidget::pickRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    const GLint vp[4] = {pickViewport.raw(0), pickViewport.raw(1), pickViewport.raw(2),
                         pickViewport.raw(3)};
    GLdouble nx = 0.0, ny = 0.0, nz = 0.0, fx = 0.0, fy = 0.0, fz = 0.0;
    if (gluUnProject(x, y, 0.3, pickModelView.data(), pickProjection.data(), vp, &nx, &ny,
                     &nz) != GL_TRUE ||
        gluUnProject(x, y, 1.0, pickModelView.data(), pickProjection.data(), vp, &fx, &fy,
                     &fz) != GL_TRUE) {
        origin = Vec3();
        direction = Vec3();
        return;
    }
    origin = Vec3(nx, ny, nz);
    direction = Vec3(fx - nx, fy - ny, fz - nz);
}

// While dragging, each move turns the view from the last point and returns true, so the scene does
// not also handle the move. Otherwise the hover is refreshed only inside the cube's area and kept
// as it was outside it.
bool CubeWidget::mouseMove(int x, int y)
{
    if (dragging) {
        moved = true;
        dragRotate(x, y);
        lastX = x;
        lastY = y;
        return true;
    }
    if (inArea(x, y)) {
        Vec3 origin, direction;
        pickRay(x, y, origin, direction);
        hovered = pick(origin, direction);
    }
    // The move still reaches the other handlers.
    return false;
}

// A press consumes the event only when it hits a triangle. It does not yet tell a click from a
// drag; the first move sets moved.
bool CubeWidget::mousePress(int x, int y)
{
    if (!inArea(x, y))
        return false;
    Vec3 origin, direction;
    pickRay(x, y, origin, direction);
    hovered = pick(origin, direction);
    if (hovered == -1)
        return false;
    dragging = true;
    lastX = x;
    lastY = y;
    return true;
}

// A release without movement is a click and turns the view to the clicked region's standard view;
// after a drag nothing is turned. Either way the hover and drag state are cleared and the release
// is consumed.
bool CubeWidget::mouseRelease(int, int)
{
    if (!dragging || hovered == -1)
        return false;
    if (!moved) {
        // A click: turn to the region's view.
        region = regionOfTriangle(hovered);
        setOrientation();
        region = -1;
    }
    hovered = -1;
    partner = -1;
    moved = false;
    dragging = false;
    return true;
}

// Resets the view first, so the table's turns start from the home view rather than add up.
void CubeWidget::setOrientation()
{
    if (region < 0 || region > 25)
        return;
    view->resetView();

    const RegionView& standard = kRegionViews[region];
    axis1 = standard.axis1;
    angle1 = standard.angle1;
    // When the entry has no second turn, axis2 and angle2 keep their old values; angle2 is kNone
    // there, because the end of every call sets it back, so no second turn is applied.
    if (standard.angle2 < kNone) {
        axis2 = standard.axis2;
        angle2 = standard.angle2;
    }
    if (angle1 < kNone)
        view->rotation() *= rotationMatrix(axis1, angle1);
    if (angle2 < kNone)
        view->rotation() *= rotationMatrix(axis2, angle2);
    angle2 = kNone;
}

// The same orbit rule as the trackball's rotate, with dragFactor instead of rotationFactor. The
// horizontal movement is not rounded to whole steps of 3 pixels: dx = 2 already turns by
// dragFactor * pi * 2 / 3.
void CubeWidget::dragRotate(int x, int y)
{
    Vec3 a, c;
    view->screenAxes(a, c);
    const double dx = x - lastX;
    const double dy = y - lastY;
    const double turnAngle = dragFactor * kDragPi * dx / 3.0;
    orbitRotation(view->rotation(), view->viewDirection(), a, c, dy, dragFactor, turnAngle);
}

}  // namespace ZEL
