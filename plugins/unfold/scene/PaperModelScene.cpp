/*
 * Holds the unfold window's mesh, runs the unfolder on it and draws it with fixed-function OpenGL.
 * loadMesh reads into a separate mesh and swaps it in only on success. unfold hands the current
 * mesh to a new Scissor and gets back net records, a net index per face and a class per edge. draw
 * lights the faces, giving the selected net's faces a second material, then draws fold and cut
 * edges over them.
 */
#include "plugins/unfold/scene/PaperModelScene.h"

#include "plugins/unfold/unfolder/PaperMeshFile.h"
#include "plugins/unfold/unfolder/Scissor.h"
#include "plugins/unfold/unfolder/UnfoldLog.h"

#include <GL/gl.h>

namespace ZEL {

namespace {

// Ambient and diffuse are the only colours that change for the selected net; emission and specular
// stay as draw sets them.
const GLfloat kAmbient[4] = {0.2f, 0.5f, 0.7f, 0.0f};
const GLfloat kEmission[4] = {0.1f, 0.1f, 0.1f, 0.0f};
const GLfloat kDiffuse[4] = {0.31f, 0.62f, 0.98f, 1.0f};
const GLfloat kSpecular[4] = {0.0f, 0.0f, 0.98f, 0.0f};
const GLfloat kSelectedAmbient[4] = {0.7f, 0.5f, 0.2f, 0.0f};
const GLfloat kSelectedDiffuse[4] = {0.98f, 0.62f, 0.31f, 1.0f};

void setFaceColour(const GLfloat* ambient, const GLfloat* diffuse)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
}

}  // namespace

PaperModelScene::PaperModelScene() : model(std::make_unique<OMesh>())
{
}

PaperModelScene::~PaperModelScene() = default;

ReadProblem::Kind PaperModelScene::loadMesh(const QString& path)
{
    // Reading into a fresh mesh keeps the current model intact when the read fails.
    auto loaded = std::make_unique<OMesh>();
    const ReadProblem::Kind problem = loadPaperMesh(path, *loaded);
    if (problem != ReadProblem::None)
        return problem;
    model = std::move(loaded);
    // These are indexed by the old mesh's faces and edges, so they cannot stay with the new one.
    faceNet.clear();
    edgeClass.clear();
    return ReadProblem::None;
}

void PaperModelScene::clearMesh()
{
    model = std::make_unique<OMesh>();
}

void PaperModelScene::unfold()
{
    if (model->n_faces() == 0)
        return;
    // The steps run on one new Scissor in this order; exportNets fills records, faceNet and
    // edgeClass.
    scissor = std::make_unique<Scissor>();
    qCDebug(unfoldLog) << "has new scissor";
    scissor->setMesh(*model);
    scissor->initialize();
    qCDebug(unfoldLog) << "initialize success";
    scissor->unfoldAll();
    qCDebug(unfoldLog) << "BFS Success";
    scissor->exportNets(records, faceNet, edgeClass);
    qCDebug(unfoldLog) << "save success";
}

void PaperModelScene::paint()
{
    Scene::paint();
}

void PaperModelScene::draw()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    // Colour material is off, so the glMaterial calls set the face colours; culling is off, so
    // both sides of each face are drawn.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kEmission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kSpecular);
    setFaceColour(kAmbient, kDiffuse);
    glEnable(GL_POLYGON_OFFSET_FILL);
    if (model->n_faces() > 0)
        drawFaces();
    // Colour material is on here, so glColor3f in drawEdges colours the lines.
    glEnable(GL_COLOR_MATERIAL);
    if (model->n_edges() > 0)
        drawEdges();
    glDisable(GL_COLOR_MATERIAL);
}

void PaperModelScene::drawFaces()
{
    // Faces sit a little behind the fold and cut lines drawn over them.
    glPolygonOffset(0.0f, 5.0f);
    const int n = static_cast<int>(model->n_faces());
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < n; ++f) {
        // The check on selectedPart keeps faces in no net (-1) from matching when nothing is
        // selected (-1).
        const bool selected = f < static_cast<int>(faceNet.size()) && selectedPart >= 0
                              && faceNet[f] == selectedPart;
        // glMaterial may be called between glBegin and glEnd; the base colours come back right
        // after this face.
        if (selected)
            setFaceColour(kSelectedAmbient, kSelectedDiffuse);
        const Vec<3, int> c = model->faceVertexIndices(f);
        const Vec3& p0 = model->point(OMesh::VertexHandle(c.raw(0)));
        const Vec3& p1 = model->point(OMesh::VertexHandle(c.raw(1)));
        const Vec3& p2 = model->point(OMesh::VertexHandle(c.raw(2)));
        // Flat normal from the first three corners; a degenerate face keeps a zero normal instead
        // of being divided by zero.
        Vec3 normal = cross(p1 - p0, p2 - p0);
        const double length = norm(normal);
        if (length > 0)
            normal /= length;
        glNormal3d(normal.raw(0), normal.raw(1), normal.raw(2));
        glVertex3d(p0.raw(0), p0.raw(1), p0.raw(2));
        glVertex3d(p1.raw(0), p1.raw(1), p1.raw(2));
        glVertex3d(p2.raw(0), p2.raw(1), p2.raw(2));
        if (selected)
            setFaceColour(kAmbient, kDiffuse);
    }
    glEnd();
}

void PaperModelScene::drawEdges()
{
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    // Before any unfolding edgeClass is empty, so no edge is drawn.
    const int n = std::min(static_cast<int>(model->n_edges()), static_cast<int>(edgeClass.size()));
    for (int e = 0; e < n; ++e) {
        const int foldClass = edgeClass[e];
        if (foldClass != FoldFold && foldClass != FoldCut)
            continue;
        if (foldClass == FoldFold) {
            glColor3f(0.1f, 0.1f, 0.1f);
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(2, 0x3F3F);
        } else {
            glColor3f(0.9f, 0.1f, 0.1f);
            glDisable(GL_LINE_STIPPLE);
        }
        // Halfedge 0 of the edge gives its two end points.
        const OMesh::HalfedgeHandle h = model->halfedge_handle(OMesh::EdgeHandle(e), 0);
        const Vec3& a = model->point(model->from_vertex_handle(h));
        const Vec3& b = model->point(model->to_vertex_handle(h));
        glBegin(GL_LINES);
        glVertex3d(a.raw(0), a.raw(1), a.raw(2));
        glVertex3d(b.raw(0), b.raw(1), b.raw(2));
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
}

}  // namespace ZEL
