// The drawing of the cage node: OpenGL, fixed function, called with the
// camera's matrices loaded.

#include <GL/glew.h>

#include "plugins/cagebox/core/CageModelingNode.h"

#include "plugins/cagebox/core/OperationAxis.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/scenegraph/Camera.h"

#include <GL/freeglut.h>

#include <algorithm>

namespace ZEL {
namespace SceneGraph {

namespace {

constexpr double Push = 3e-5;

// One triangle with its flat normal; every corner moved by offset, or,
// without one, pushed Push along that normal.
void flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3* offset)
{
    const Vec3 n = cross(b - a, c - a).normalized();
    glNormal3d(n[0], n[1], n[2]);
    const Vec3 move = offset ? *offset : n * Push;
    for (const Vec3* p : {&a, &b, &c}) {
        const Vec3 q = *p + move;
        glVertex3d(q[0], q[1], q[2]);
    }
}

// Face f as the fan (0, k, k + 1) from its first corner, each triangle
// moved as flatTriangle moves it.
void drawFan(const QMesh& mesh, QMesh::FaceHandle f, const Vec3* offset)
{
    auto h = mesh.halfedge_handle(f);
    const Vec3& first = mesh.point(mesh.to_vertex_handle(h));
    const int n = static_cast<int>(mesh.valence(f));
    h = mesh.next_halfedge_handle(h);
    for (int k = 0; k < n - 2; ++k) {
        const Vec3& b = mesh.point(mesh.to_vertex_handle(h));
        h = mesh.next_halfedge_handle(h);
        flatTriangle(first, b, mesh.point(mesh.to_vertex_handle(h)), offset);
    }
}

void drawPoint(const Vec3& p, float r, float g, float b)
{
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(13.0f);
    glColor3f(r, g, b);
    glBegin(GL_POINTS);
    glVertex3d(p[0], p[1], p[2]);
    glEnd();
}

}  // namespace

void CageModelingNode::draw()
{
    drawOverlay();
    drawAxes();
    axis->size = std::min(camera->distance() / 10.0, 10.0);
    axis->draw();
    drawCage();
    drawPickCentres();
    drawHoverPoint();
    if (markerShown) {
        glDisable(GL_LIGHTING);
        drawPoint(markerPoint, 0.0f, 1.0f, 0.0f);
    }
}

void CageModelingNode::drawOverlay()
{
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4d(0.6902, 0.8039, 0.8510, 1.0);
    // Every face is pushed along its stored normal. The surface stores
    // none while it is edited (only the hand-over computes them), so it
    // lies where it is and the cage's tint, pushed along the cage faces'
    // normals, stays in front of it where the two meet.
    const bool stored = surface->has_face_normals();
    glBegin(GL_TRIANGLES);
    for (auto f : surface->faces()) {
        const Vec3 offset = stored ? surface->normal(f) * Push : Vec3();
        drawFan(*surface, f, &offset);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
}

void CageModelingNode::drawAxes()
{
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glColor4f(1, 0, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(10, 0, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 10, 0);
    glColor4f(0, 0, 1, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 10);
    glEnd();
    glEnable(GL_LIGHTING);
}

void CageModelingNode::drawCage()
{
    const QMesh& mesh = *cage;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Edges.
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    for (bool selected : {false, true}) {
        glLineWidth(selected ? 5.0f : 1.0f);
        if (selected)
            glColor4f(1.0f, 0.3f, 0.3f, 1.0f);
        else
            glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
        glBegin(GL_LINES);
        for (auto e : mesh.edges()) {
            if (mesh.status(e).selected() != selected)
                continue;
            const auto h = mesh.halfedge_handle(e, 0);
            const Vec3& a = mesh.point(mesh.from_vertex_handle(h));
            const Vec3& b = mesh.point(mesh.to_vertex_handle(h));
            glVertex3d(a[0], a[1], a[2]);
            glVertex3d(b[0], b[1], b[2]);
        }
        glEnd();
    }
    glLineWidth(1.0f);
    // Selected vertices.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(19.0f);
    glColor4f(1.0f, 0.3f, 0.3f, 0.6f);
    glBegin(GL_POINTS);
    for (auto v : mesh.vertices())
        if (mesh.status(v).selected()) {
            const Vec3& p = mesh.point(v);
            glVertex3d(p[0], p[1], p[2]);
        }
    glEnd();
    // Translucent faces.
    glEnable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glBegin(GL_TRIANGLES);
    for (auto f : mesh.faces()) {
        if (mesh.valence(f) < 3)
            continue;
        if (mesh.status(f).selected())
            glColor4fv(selectedFaceColor);
        else
            glColor4f(0.31f, 0.2f, 0.15f, 0.1f);
        drawFan(mesh, f, nullptr);
    }
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_TRUE);
}

void CageModelingNode::drawPickCentres()
{
    glEnable(GL_COLOR_MATERIAL);
    const int n = pickCentres.size();
    for (int i = 0; i < n; ++i) {
        if (i < n - 2)
            glColor3f(0.3f, 0.3f, 0.3f);
        else
            glColor3f(1.0f, 0.3f, 0.0f);
        const Vec3& p = pickCentres.at(i);
        glPushMatrix();
        glTranslated(p[0], p[1], p[2]);
        glutSolidSphere(0.02, 30, 30);
        glPopMatrix();
    }
}

void CageModelingNode::drawHoverPoint()
{
    if (hoverIndex < -1)
        return;
    glDisable(GL_LIGHTING);
    drawPoint(hoverPoint, 1.0f, 0.3f, 0.0f);
    glEnable(GL_LIGHTING);
}

}  // namespace SceneGraph
}  // namespace ZEL
