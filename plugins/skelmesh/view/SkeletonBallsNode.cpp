/*
 * Renders the skeleton editor scene with fixed-function OpenGL. It draws either one sphere per
 * inner ball and per node, tinted by selection and symmetry-root state, or the generated mesh from
 * two vertex buffers. After that come translucent axis planes, shifted by the camera pan.
 * buffersDirty links mesh and GPU: setting it makes the next overlay draw rebuild both buffers
 * from the mesh. Rebuilding needs GLEW and a current context.
 */
#include <GL/glew.h>

#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include "common/view/GlewSupport.h"
#include "common/widgets3d/GlutSupport.h"
#include "plugins/scenegraph/Camera.h"

#include <GL/freeglut.h>

#include <vector>

namespace ZEL {
namespace SceneGraph {

SkeletonBallsNode::SkeletonBallsNode()
    : skeleton(std::make_shared<BMesh::SkeletonBalls>()), mesh(std::make_shared<OMesh>())
{
}

SkeletonBallsNode::~SkeletonBallsNode()
{
    // The buffers belong to the view's context, which is gone or not
    // current here; the driver frees them with the context.
    mesh.reset();
    skeleton.reset();
}

void SkeletonBallsNode::draw()
{
    // The base's frame set-up leaves depth testing and lighting off.
    glEnable(GL_DEPTH_TEST);
    if (lightingEnabled)
        glEnable(GL_LIGHTING);
    if (showSkeleton)
        drawBalls();
    else
        drawOverlay();
    glPushMatrix();
    const Vec3 pan = camera->pan;
    glTranslated(-pan[0], -pan[1], -pan[2]);
    // Lighting is off and blending is on for the planes, so their fills blend over the scene
    // instead of being shaded.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawWorkPlanes();
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

void SkeletonBallsNode::drawBalls()
{
    // Spheres come from glutSolidSphere, so nothing is drawn when GLUT cannot be set up.
    if (!ensureGlut())
        return;
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    auto sphere = [](const Vec3& c, double r) {
        glPushMatrix();
        glTranslated(c[0], c[1], c[2]);
        glutSolidSphere(r, 30, 30);
        glPopMatrix();
    };
    // All inner balls share one translucent grey; each node then sets its own colour.
    glColor4d(0.8, 0.8, 0.8, 0.8);
    for (const auto& ball : skeleton->innerBalls)
        sphere(ball->position, ball->radius);
    for (const auto& node : skeleton->nodes) {
        Vec4 c = node->colour;
        // A node also shows as selected when its mirror is the selected node, so both halves of a
        // symmetric pair light up.
        const bool selected = selectedNode >= 0
                              && (node->id == selectedNode || (node->mirror && node->mirror->id == selectedNode));
        if (selected)
            c = Vec4(1, 1, 0, 1);
        // The symmetry-root colour is assigned after the selection colour, so it wins when both
        // apply.
        if (node->isSymmetryRoot)
            c = Vec4(1, 0.5, 0, 0.8);
        glColor4d(c[0], c[1], c[2], c[3]);
        sphere(node->position, node->radius);
    }
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
}

void SkeletonBallsNode::drawWorkPlanes()
{
    struct Plane {
        bool on;
        Vec3 p[4];
        double r, g, b;
    };
    const double s = 2.6;
    const Plane planes[3] = {
        {showXYPlane, {Vec3(-s, -s, 0), Vec3(s, -s, 0), Vec3(s, s, 0), Vec3(-s, s, 0)}, 255, 0, 0},
        {showYZPlane, {Vec3(0, -s, -s), Vec3(0, s, -s), Vec3(0, s, s), Vec3(0, -s, s)}, 0, 255, 0},
        {showXZPlane, {Vec3(-s, 0, -s), Vec3(s, 0, -s), Vec3(s, 0, s), Vec3(-s, 0, s)}, 0, 0, 255}};
    for (const Plane& plane : planes) {
        if (!plane.on)
            continue;
        // For the XY plane with s 2.6 this is (5.2,0,0)×(5.2,5.2,0) = (0,0,27.04), an unnormalised
        // +z normal.
        const Vec3 n = cross(plane.p[1] - plane.p[0], plane.p[2] - plane.p[0]);
        // A nearly transparent fill (alpha 0.05) comes first, then an opaque outline in the
        // plane's colour: red for XY, green for YZ, blue for XZ.
        glColor4d(0.5, 0.8, 1.0, 0.05);
        glBegin(GL_QUADS);
        glNormal3d(n[0], n[1], n[2]);
        for (const Vec3& p : plane.p)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
        glColor4d(plane.r / 255.0, plane.g / 255.0, plane.b / 255.0, 1.0);
        glLineWidth(1.5f);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glBegin(GL_LINE_LOOP);
        for (const Vec3& p : plane.p)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
}

void SkeletonBallsNode::drawOverlay()
{
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glColor4d(2.0 / 3.0, 1.0, 1.0, 1.0);
    // The flag is cleared whatever rebuildBuffers did, so an empty mesh is not rebuilt again on
    // every frame.
    if (buffersDirty) {
        rebuildBuffers();
        buffersDirty = false;
    }
    // Drawing needs both buffer names to be non-zero; bufferVertexCount is the count from the last
    // successful rebuild.
    if (mesh->n_faces() > 0 && vertexBuffer && normalBuffer) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, bufferVertexCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
}

void SkeletonBallsNode::releaseBuffers()
{
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (normalBuffer)
        glDeleteBuffers(1, &normalBuffer);
    // Zero marks "no buffer", which is what drawOverlay tests before drawing.
    vertexBuffer = normalBuffer = 0;
    bufferVertexCount = 0;
}

void SkeletonBallsNode::rebuildBuffers()
{
    if (mesh->n_faces() == 0)
        return;
    if (!ensureGlew())
        return;
    // The old buffers are freed only after the face and GLEW checks pass, so an early return keeps
    // them.
    releaseBuffers();
    std::vector<float> points, normals;
    points.reserve(mesh->n_faces() * 9);
    normals.reserve(mesh->n_faces() * 9);
    for (auto fh : mesh->faces()) {
        int corners = 0;
        // At most three corners per face are emitted, matching the GL_TRIANGLES draw. Each corner
        // is its half-edge's start vertex, with that vertex's normal.
        for (auto heh : mesh->fh_range(fh)) {
            if (corners++ == 3)
                break;
            const auto vh = mesh->from_vertex_handle(heh);
            const Vec3& p = mesh->point(vh);
            const Vec3& n = mesh->normal(vh);
            for (int a = 0; a < 3; ++a) {
                points.push_back(float(p[a]));
                normals.push_back(float(n[a]));
            }
        }
    }
    // Example: 100 triangle faces give 900 floats per array and a count of 300.
    bufferVertexCount = int(points.size() / 3);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(points.size() * sizeof(float)), points.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &normalBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(normals.size() * sizeof(float)), normals.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace SceneGraph
}  // namespace ZEL
