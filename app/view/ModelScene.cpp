#include <GL/glew.h>

#include "app/view/ModelScene.h"

#include "app/model/Model3D.h"
#include "app/model/ParserTvm.h"
#include "app/model/Parsers.h"
#include "app/view/GLShader.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/PlateGrid.h"
#include "app/view/PrintVolume.h"
#include "app/view/SceneEditor.h"
#include "common/Quaternion.h"
#include "common/view/Camera.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "common/widgets3d/SceneGLWidgets.h"
#include "common/widgets3d/SceneWidgetHooks.h"

#include <QDebug>
#include <QGLFramebufferObject>
#include <QGLShaderProgram>
#include <QWidget>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE has to be used outside any namespace. The shaders live in
// a static library, whose resource initialiser the linker would drop.
static void initViewShaderResources()
{
    Q_INIT_RESOURCE(view_shaders);
}

namespace ZEL {

namespace {

constexpr double kEpsilon = 1e-7;
constexpr int kShadowSize = 1024;
// One texel of the cover texture per 16 x 16 block of the shadow picture.
constexpr int kShadowCoverSize = kShadowSize / 16;
// The focus loop converges in a few steps for any sensible box; the limit
// only guards against boxes behind or at the eye.
constexpr int kMaxFocusSteps = 64;

Vec3 unitOrZero(const Vec3& v)
{
    const double n = norm(v);
    return n > kEpsilon ? v / n : v;
}

void setTextureSampling(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLint boundFramebuffer()
{
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

// Releases fbo and goes back to the framebuffer that was bound before it
// (the widget's, or whatever target the frame is drawn into).
void releaseTo(QGLFramebufferObject& fbo, GLint previous)
{
    fbo.release();
    if (previous != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace

// --- construction ---

ModelScene::ModelScene()
    : QObject(nullptr)
{
    initViewShaderResources();
    parsers = std::make_shared<Parsers>(this);
    // Models read from project files take their pick ids from the scene.
    if (auto* projects = qobject_cast<ParserTvm*>(parsers->parserList().value(1)))
        projects->takePickId = [this] { return idCounter++; };
    // The in-view buttons and the orientation cube. The buttons' focus runs
    // on the scene; their editing commands (align, group level, lay down)
    // are filled in by the operation manager when it joins the scene.
    glWidgets = std::make_shared<SceneGLWidgets>(this);
    cubeWidget = std::make_shared<SceneCubeWidget>(this);
    SceneWidgetHooks hooks;
    hooks.prepareFocus = [this] { return slotDofocus(); };
    hooks.focusStep = [this](double t) { focusStep(t); };
    glWidgets->setHooks(hooks);
}

ModelScene::~ModelScene()
{
    qDebug() << "scene abort";
    savedColors.clear();
    shadowCoverShader.reset();
    shadowCoverFbo.reset();
    selectionShader.reset();
    pickFbo.reset();
    shadowFbo.reset();
    cubeWidget.reset();
    glWidgets.reset();
    operationManager.reset();
    parsers.reset();
    delete workPlaneShader;
    workPlaneShader = nullptr;
}

void ModelScene::setRenderWidget(QWidget* widget)
{
    renderWidget = widget;
    if (glWidgets)
        glWidgets->setRendewidget(widget);
}

// --- model factory ---

int ModelScene::takeId(int id)
{
    return id >= 0 ? id : idCounter++;
}

Model3D* ModelScene::createModel(const std::shared_ptr<OMesh>& mesh)
{
    renderMode = 0;
    auto* model = new Model3D(this);
    model->recentre = true;
    model->setMesh(mesh, -1.0);
    model->setId(idCounter++);
    return model;
}

Model3D* ModelScene::createModelSized(std::shared_ptr<OMesh> mesh, double size, int id)
{
    renderMode = 0;
    auto* model = new Model3D(this);
    model->setMesh(std::move(mesh), size);
    model->setId(takeId(id));
    return model;
}

Model3D* ModelScene::loadModelFile(const QString& path, int id, bool recentre)
{
    renderMode = 0;
    Model3D* model = parsers ? parsers->readFirst(path) : nullptr;
    if (!model)
        return nullptr;
    model->recentre = recentre;
    if (id >= 0)
        model->setId(id);
    else if (model->getId() <= 0)
        model->setId(idCounter++);
    return model;
}

Model3D* ModelScene::cloneModel(Model3D* source, int id)
{
    if (!source)
        return nullptr;
    auto* model = new Model3D(*source, source->parent());
    model->setId(takeId(id));
    model->computeBoundingBox();
    return model;
}

Model3D* ModelScene::createMirroredModel(Model3D* source, const QString& plane, int id,
                                         double distance)
{
    if (!source)
        return nullptr;
    auto* model = new Model3D(*source, plane, distance, source->parent());
    model->setId(takeId(id));
    model->computeBoundingBox();
    return model;
}

// --- model lists ---

QList<Model3D*> ModelScene::allModels() const
{
    return findChildren<Model3D*>();
}

QList<Model3D*> ModelScene::getModels(bool selectedOnly) const
{
    QList<Model3D*> out;
    for (Model3D* m : allModels()) {
        if (m->isVisible() && !m->isPickExcluded() && (!selectedOnly || m->isSelected()))
            out.append(m);
    }
    return out;
}

QList<Model3D*> ModelScene::getUnselectedModels() const
{
    QList<Model3D*> out;
    for (Model3D* m : allModels()) {
        if (m->isVisible() && !m->isSelected())
            out.append(m);
    }
    return out;
}

void ModelScene::selectAll()
{
    for (Model3D* m : allModels())
        m->setSelected(true);
}

void ModelScene::deselectAll()
{
    for (Model3D* m : allModels())
        m->setSelected(false);
}

// --- focus ---

AABB ModelScene::selectionBounds() const
{
    AABB box;
    for (Model3D* m : getModels(true)) {
        const AABB b = m->boundingBox();
        if (!b.empty)
            box.extend(b);
    }
    return box;
}

void ModelScene::refreshCamera()
{
    // The matrices that apply() would load and capture, without needing the
    // GL context (the focus may run between frames).
    camera->computeFrame();
}

double ModelScene::screenExtent(const Vec3 corners[8]) const
{
    double m = 0.0;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = camera->toNormalizedDevice(corners[i]);
        m = std::max(m, std::max(std::fabs(p.raw(0)), std::fabs(p.raw(1))));
    }
    return m;
}

bool ModelScene::focusOnModels()
{
    if (getModels(false).isEmpty())
        return false;

    AABB box;
    if (!getModels(true).isEmpty()) {
        box = selectionBounds();
    } else {
        selectAll();
        box = selectionBounds();
        deselectAll();
    }
    if (box.empty)
        return false;

    const Vec3& lo = box.min;
    const Vec3& hi = box.max;
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = Vec3((i & 1) ? hi.raw(0) : lo.raw(0), (i & 2) ? hi.raw(1) : lo.raw(1),
                          (i & 4) ? hi.raw(2) : lo.raw(2));
    }
    focusCenter = (lo + hi) / 2.0;
    camera->pan = -focusCenter;

    const Vec3 dir = unitOrZero(snapshotEye - snapshotCenter);
    focusDistance = 200.0;
    camera->eye = dir * focusDistance;
    refreshCamera();

    double m = screenExtent(corners);
    for (int step = 0; std::fabs(m - 0.8) > 0.1 && step < kMaxFocusSteps; ++step) {
        focusDistance = m < 0.8 ? focusDistance * 0.8 : focusDistance * 1.2;
        camera->eye = dir * focusDistance;
        refreshCamera();
        m = screenExtent(corners);
    }
    return true;
}

void ModelScene::focusStep(double t)
{
    const Vec3 d = snapshotEye - snapshotCenter;
    const Vec3 target = unitOrZero(d) * focusDistance;
    camera->eye = target * (1.0 - t) + d * t;
    camera->pan = (-focusCenter) * (1.0 - t) + snapshotPan * t;
    camera->up = snapshotUp;
    camera->rotation = snapshotRotation;
}

// --- slots ---

void ModelScene::slotMinus()
{
    camera->zoom(1.1);
}

void ModelScene::slotPlus()
{
    camera->zoom(1.0 / 1.1);
}

void ModelScene::slotHome()
{
    camera->home();
}

void ModelScene::slotLeft()
{
    camera->turn(-0.7853981633974483);
}

void ModelScene::slotRight()
{
    camera->turn(0.7853981633974483);
}

void ModelScene::slotUp()
{
    camera->tilt(-0.2617993877991494);
}

void ModelScene::slotDown()
{
    camera->tilt(0.2617993877991494);
}

void ModelScene::slotShowWorkPlane(bool t)
{
    showWorkPlane = t;
}

void ModelScene::slotShowCoordinator(bool t)
{
    showCoordinator = t;
}

void ModelScene::slotSetOrthView(bool t)
{
    camera->setOrthographic(t);
}

void ModelScene::slotShowFeatureEdge(bool t)
{
    showFeatureEdge = t;
}

void ModelScene::slotSetRenderMode(int t)
{
    renderMode = t;
}

void ModelScene::slotInitChangeColor()
{
    savedColors.clear();
    for (Model3D* m : getModels(true)) {
        const Vec4 c = m->getColor();
        savedColors.append(QColor(static_cast<int>(c.raw(0) * 255), static_cast<int>(c.raw(1) * 255),
                                  static_cast<int>(c.raw(2) * 255),
                                  static_cast<int>(c.raw(3) * 255)));
    }
}

void ModelScene::slotChangeObjectColor(QColor colorGet)
{
    // The editing controller applies the colour to the selection as an
    // undoable change; without it there is nothing to record the change in.
    if (editor) {
        editor->slotColorChanged(Vec4(colorGet.red() / 255.0, colorGet.green() / 255.0,
                                      colorGet.blue() / 255.0, colorGet.alpha() / 255.0),
                                 false);
    }
}

void ModelScene::slotChangeEidtColorback()
{
    const QList<Model3D*> models = getModels(true);
    // Models beyond the saved colours (the selection grew meanwhile) keep
    // their colour.
    const int n = std::min(models.size(), savedColors.size());
    for (int i = 0; i < n; ++i) {
        const QColor& c = savedColors.at(i);
        models.at(i)->setColor(
            Vec4(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0));
    }
}

bool ModelScene::slotDofocus()
{
    snapshotEye = camera->eye;
    snapshotCenter = camera->center;
    snapshotUp = camera->up;
    snapshotRotation = camera->rotation;
    snapshotPan = camera->pan;
    return focusOnModels();
}

void ModelScene::slotShowSymmPlane(bool t)
{
    showSymmPlane = t;
}

void ModelScene::slotShowSymmPlane()
{
    showSymmPlane = false;
}

void ModelScene::slotGetSymmCenter(Vec3 center, Vec3 axis, double distance)
{
    symmCenter = center;
    symmDistance = distance;
    if (axis.raw(0) > 0)
        symmPlane = 0;
    else if (axis.raw(1) > 0)
        symmPlane = 1;
    else if (axis.raw(2) > 0)
        symmPlane = 2;
    symmPoint = center + axis * distance;
}

void ModelScene::slotRenderCopyPresee(bool t)
{
    renderCopyPresee = t;
}

void ModelScene::slotRenderCopyPresee()
{
    renderCopyPresee = false;
}

void ModelScene::slotGetCopyParam(int array_x, int array_y, int array_z, double offset_x,
                                  double offset_y, double offset_z)
{
    copyCounts = Vec3i(array_x, array_y, array_z);
    copyOffsets = Vec3(offset_x, offset_y, offset_z);
}

void ModelScene::slotSwitchRendertype(int t)
{
    renderType = t;
}

// --- input ---
//
// Mouse events go first to the in-view buttons and then to the orientation
// cube (presses and releases only for the left button); the first that
// reports the event as handled ends it. Otherwise the editing controller
// sees it and then the camera. Key releases go to the editing controller
// only.

bool ModelScene::overlaysTakeMove(int x, int y)
{
    return (glWidgets && glWidgets->mouseMove(x, y)) ||
           (cubeWidget && cubeWidget->mouseMove(x, y));
}

bool ModelScene::overlaysTakePress(int x, int y, int button)
{
    return (glWidgets && glWidgets->mousePress(x, y)) ||
           (button == Qt::LeftButton && cubeWidget && cubeWidget->mousePress(x, y));
}

bool ModelScene::overlaysTakeRelease(int x, int y, int button)
{
    return (glWidgets && glWidgets->mouseRelease(x, y)) ||
           (button == Qt::LeftButton && cubeWidget && cubeWidget->mouseRelease(x, y));
}

void ModelScene::mouseMove(int x, int y)
{
    if (overlaysTakeMove(x, y))
        return;
    if (editor)
        editor->mouseMove(x, y);
    Scene::mouseMove(x, y);
}

void ModelScene::mousePress(int x, int y, int button, int modifiers)
{
    renderMode = 0;
    // Before anything else the main window (when there is one) folds its
    // file-menu panel away for a press right of it.
    if (overlaysTakePress(x, y, button))
        return;
    if (editor)
        editor->mousePress(x, y, button, modifiers);
    Scene::mousePress(x, y, button, modifiers);
}

void ModelScene::mouseRelease(int x, int y, int button, int modifiers)
{
    renderMode = 1;
    if (overlaysTakeRelease(x, y, button))
        return;
    if (editor)
        editor->mouseRelease(x, y, button, modifiers);
    Scene::mouseRelease(x, y, button, modifiers);
}

void ModelScene::keyRelease(int* key, int modifiers)
{
    // Never the camera: the trackball has no keys.
    if (editor)
        editor->keyRelease(key, modifiers);
}

// --- frame ---

void ModelScene::paintGL()
{
    // Buffers of models destroyed since the last frame go now, with the
    // context current.
    ModelDrawer::deleteQueuedBuffers();
    renderShadowMap();
    Scene::paintGL();
    // Overlays: the rubber band, the in-view buttons, the orientation cube
    // (which relies on the identity matrices the buttons leave).
    if (editor)
        editor->drawSelectionRect();
    if (glWidgets)
        glWidgets->draw();
    if (cubeWidget)
        cubeWidget->draw();
    glDisable(GL_DEPTH_TEST);
}

void ModelScene::draw()
{
    const QList<Model3D*> models = allModels();
    glEnable(GL_MULTISAMPLE);

    if (showFeatureEdge)
        drawFeatureEdges(models);

    // Every fragment of the solid and hole passes raises the stencil, so it
    // stays 0 exactly where no model was drawn (the outline pass uses that).
    glClearStencil(0);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);

    for (Model3D* m : models) {
        if (m->isHole())
            continue;
        ModelMaterial::solid(m->getColor(), m->isSelected()).apply();
        ModelDrawer::draw(*m, renderType);
    }

    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);

    if (showCoordinator)
        drawAxes();
    if (showSymmPlane)
        renderSymmPreview();
    if (showWorkPlane)
        renderBuildPlate(Vec3(0, 0, 1), Vec3(0, 0, 0), renderMode != 0, Vec4(0.4, 0.7, 0.9, 0.2));

    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    ModelMaterial::applyHole();
    for (Model3D* m : models) {
        if (m->isHole())
            ModelDrawer::draw(*m, renderType);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);

    if (renderMode != 0)
        renderSelectionOutline();

    // The transform handles of the editing controller are placed on the
    // selection and drawn here, every frame.
    if (editor) {
        editor->updateTransformerElements();
        editor->drawTransformerElements();
    }

    if (showSymmPlane)
        drawSymmPlane();
    if (renderCopyPresee)
        renderCopyPreview();

    glDisable(GL_MULTISAMPLE);
}

void ModelScene::renderShadowMap()
{
    const PrintVolume volume = PrintVolume::read();
    const int hw = volume.widthInt() / 2;
    const int hd = volume.depthInt() / 2;

    if (!shadowFbo) {
        shadowFbo = std::make_shared<QGLFramebufferObject>(
            kShadowSize, kShadowSize, QGLFramebufferObject::Depth, GL_TEXTURE_2D, 0);
        setTextureSampling(shadowFbo->texture());
    }

    const GLint previous = boundFramebuffer();
    shadowFbo->bind();
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The plate only asks whether a texel is covered (any colour above 0),
    // so the models are drawn unlit in plain white: every covered texel
    // counts, whatever colour the last frame left current, and the pass
    // skips the per-vertex lighting that would cost as much as the rest of
    // it under software GL.
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-hw, hw, -hd, hd, -1000, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    for (Model3D* m : allModels())
        ModelDrawer::draw(*m, renderType);

    shadowFbo->release();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();

    shadowCoverReady = false;
    if (showWorkPlane && renderMode != 0 && useShadowCover)
        renderShadowCover();

    if (previous != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ModelScene::renderShadowCover()
{
    shadowCoverReady = false;
    if (!shadowCoverShader) {
        shadowCoverShader = std::make_shared<GLShader>();
        shadowCoverShader->load(":/shader/shadowcover.vert", ":/shader/shadowcover.frag");
    }
    if (shadowCoverShader->program == 0 || !shadowFbo)
        return;
    if (!shadowCoverFbo) {
        shadowCoverFbo = std::make_shared<QGLFramebufferObject>(
            kShadowCoverSize, kShadowCoverSize, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
            0);
        setTextureSampling(shadowCoverFbo->texture());
    }
    if (!shadowCoverFbo->isValid())
        return;

    const GLint previous = boundFramebuffer();
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    shadowCoverFbo->bind();
    glViewport(0, 0, kShadowCoverSize, kShadowCoverSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    shadowCoverShader->setUniform("shadowMap", GLShader::Sampler2D,
                                  static_cast<int>(shadowFbo->texture()), Vec4());
    shadowCoverShader->bind();
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    shadowCoverShader->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    releaseTo(*shadowCoverFbo, previous);
    glPopAttrib();
    shadowCoverReady = true;
}

void ModelScene::drawFeatureEdges(const QList<Model3D*>& models)
{
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glLineWidth(0.8f);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    for (Model3D* m : models)
        ModelDrawer::drawEdges(*m);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
}

void ModelScene::initWorkPlaneShader()
{
    workPlaneShader = new QGLShaderProgram();
    workPlaneShader->addShaderFromSourceFile(QGLShader::Vertex, QStringLiteral(":/shader/workplane.vert"));
    workPlaneShader->addShaderFromSourceFile(QGLShader::Fragment,
                                             QStringLiteral(":/shader/workplane.frag"));
    workPlaneShader->link();
}

void ModelScene::renderBuildPlate(Vec3 normal, Vec3 center, bool shaded, Vec4 color)
{
    // Plate axes: X and Y turned so that Z becomes the normal.
    normal = unitOrZero(normal);
    const Vec3 z(0.0, 0.0, 1.0);
    const Vec3 axis = cross(z, normal);
    Matrix rotation;
    if (norm(axis) > kEpsilon) {
        const double angle = std::acos(std::max(-1.0, std::min(1.0, dot(normal, z))));
        rotation = Quaternion::fromAxisAngle(axis / norm(axis), angle).toMatrix();
    }
    const Vec3 u = rotation.rotateVector(Vec3(1.0, 0.0, 0.0));
    const Vec3 v = rotation.rotateVector(Vec3(0.0, 1.0, 0.0));
    auto vertex = [&](double a, double b) {
        const Vec3 p = center + u * a + v * b;
        glVertex3d(p.raw(0), p.raw(1), p.raw(2));
    };

    if (!workPlaneShader)
        initWorkPlaneShader();

    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);

    const PrintVolume volume = PrintVolume::read();
    const int w = volume.widthInt();
    const int d = volume.depthInt();
    if (d != plateDepth || w != plateWidth) {
        plateDepth = d;
        plateWidth = w;
    }
    const PlateGrid grid = PlateGrid::build(w, d);
    const double hw = grid.halfWidth;
    const double hd = grid.halfDepth;

    // Border.
    glLineWidth(1.1f);
    glColor4f(0.4f, 0.65f, 0.8f, 0.98f);
    glBegin(GL_LINE_LOOP);
    vertex(-hw, -hd);
    vertex(hw, -hd);
    vertex(hw, hd);
    vertex(-hw, hd);
    glEnd();

    // Grid: strips drawn as outlines.
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, 5.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    auto strip = [&](const PlateGrid::Rect& r) {
        vertex(r.x0, r.y0);
        vertex(r.x1, r.y0);
        vertex(r.x1, r.y1);
        vertex(r.x0, r.y1);
    };
    glBegin(GL_QUADS);
    glColor4f(0.4f, 0.65f, 0.8f, 0.98f);
    for (const PlateGrid::Rect& r : grid.coarse)
        strip(r);
    glColor4f(0.5f, 0.7f, 0.9f, 0.3f);
    for (const PlateGrid::Rect& r : grid.fine)
        strip(r);
    glEnd();

    // Border band, 2.5 mm inside the border.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(0.4f, 0.7f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    strip({-hw, -hd, hw, -hd + 2.5});
    strip({-hw, hd - 2.5, hw, hd});
    strip({hw - 2.5, -hd, hw, hd});
    strip({-hw, -hd, -hw + 2.5, hd});
    glEnd();

    glDisable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 2.0f);
    glColor4d(color.raw(0), color.raw(1), color.raw(2), color.raw(3));

    // Only the shaded plate samples a texture; the fast plate must not pick
    // up whatever an overlay left bound.
    const bool useCover = shaded && shadowFbo && shadowCoverReady && shadowCoverFbo;
    if (shaded && shadowFbo) {
        glEnable(GL_TEXTURE_2D);
        workPlaneShader->bind();
        workPlaneShader->setUniformValue("shadowMap", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowFbo->texture());
        workPlaneShader->setUniformValue("width", static_cast<GLfloat>(w));
        workPlaneShader->setUniformValue("height", static_cast<GLfloat>(d));
        workPlaneShader->setUniformValue("shadowCover", 1);
        workPlaneShader->setUniformValue("coverReady", useCover ? 1.0f : 0.0f);
        if (useCover) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowCoverFbo->texture());
            glActiveTexture(GL_TEXTURE0);
        }
    }

    glBegin(GL_QUADS);
    glTexCoord2d(0.0, 0.0);
    vertex(-hw, -hd);
    glTexCoord2d(1.0, 0.0);
    vertex(hw, -hd);
    glTexCoord2d(1.0, 1.0);
    vertex(hw, hd);
    glTexCoord2d(0.0, 1.0);
    vertex(-hw, hd);
    glEnd();

    workPlaneShader->release();
    if (useCover) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

void ModelScene::drawBitmapText(const char* text)
{
    // GLUT's fonts abort the process unless glutInit ran; the program does
    // that at start. Without it the labels are left out.
    if (!glutGet(GLUT_INIT_STATE))
        return;
    glRasterPos2f(0.0f, 0.0f);
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, *c);
}

void ModelScene::drawAxes()
{
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);

    const PrintVolume volume = PrintVolume::read();
    const double hw = static_cast<double>(volume.width * 0.5f);
    const double hd = static_cast<double>(volume.depth * 0.5f);
    const double hh = static_cast<double>(volume.height * 0.5f);
    const double s = camera->distance() * 3.6 / 320.0 / 1.2;

    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);

    struct Axis {
        float color[3];
        Vec3 tip;
        double angle;
        Vec3 turnAxis;
        Vec3 labelOffset;
        const char* label;
    };
    const Axis axes[3] = {
        {{0.86f, 0.2f, 0.2f}, Vec3(hw, 0, 0), 90.0, Vec3(0, 1, 0), Vec3(12, 0, 0), "X"},
        {{0.3f, 0.86f, 0.3f}, Vec3(0, hd, 0), -90.0, Vec3(1, 0, 0), Vec3(0, 12, 0), "Y"},
        {{0.3f, 0.47f, 0.9f}, Vec3(0, 0, hh), 90.0, Vec3(0, 0, 1), Vec3(0, 0, 8), "Z"},
    };

    glBegin(GL_LINES);
    glColor4f(axes[0].color[0], axes[0].color[1], axes[0].color[2], 1.0f);
    glVertex3d(-hw, 0, 0);
    glVertex3d(hw, 0, 0);
    glColor4f(axes[1].color[0], axes[1].color[1], axes[1].color[2], 1.0f);
    glVertex3d(0, -hd, 0);
    glVertex3d(0, hd, 0);
    glColor4f(axes[2].color[0], axes[2].color[1], axes[2].color[2], 1.0f);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, hh);
    glEnd();

    const bool glutReady = glutGet(GLUT_INIT_STATE) != 0;
    for (const Axis& a : axes) {
        glColor4f(a.color[0], a.color[1], a.color[2], 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(a.tip.raw(0), a.tip.raw(1), a.tip.raw(2));
        glPushMatrix();
        glRotated(a.angle, a.turnAxis.raw(0), a.turnAxis.raw(1), a.turnAxis.raw(2));
        if (glutReady)
            glutSolidCone(s, 2.0 * s, 30, 30);
        glPopMatrix();
        glColor4f(a.color[0] * 0.5f, a.color[1] * 0.5f, a.color[2] * 0.5f, 1.0f);
        glTranslated(a.labelOffset.raw(0), a.labelOffset.raw(1), a.labelOffset.raw(2));
        drawBitmapText(a.label);
        glPopMatrix();
    }

    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
}

// --- outline and previews ---

void ModelScene::renderSelectionOutline()
{
    if (!selectionShader) {
        selectionShader = std::make_shared<GLShader>();
        selectionShader->load(":/shader/selected.vert", ":/shader/selected.frag");
    }

    glEnable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    const QList<Model3D*> models = getModels(false);
    if (!models.isEmpty()) {
        glEnable(GL_COLOR_MATERIAL);
        const Vec3 dir = camera->viewDirection();
        selectionShader->setUniform("camDir", GLShader::Vec3, 0,
                                    Vec4(dir.raw(0), dir.raw(1), dir.raw(2), 0.0));
        selectionShader->setUniform("camDist", GLShader::Float, 0,
                                    Vec4(camera->distance(), 0.0, 0.0, 0.0));
        for (Model3D* m : models) {
            double pen = 0.002;
            Vec4 color(0.1, 0.1, 0.1, 1.0);
            if (m->isSelected()) {
                pen = 0.0025;
                color = Vec4(0.2, 0.5, 0.9, 0.7);
            }
            selectionShader->setUniform("penWidth", GLShader::Float, 0, Vec4(pen, 0.0, 0.0, 0.0));
            selectionShader->setUniform("selected_color", GLShader::Vec4, 0, color);
            m->setShader(selectionShader);
            ModelDrawer::draw(*m, ModelDrawer::Shaded);
        }
    }

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
}

void ModelScene::renderSymmPreview()
{
    for (Model3D* m : getModels(true)) {
        if (!m->isVisible())
            continue;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        switch (symmPlane) {
        case 2:
            glScaled(1, 1, -1);
            glTranslated(0, 0, -2.0 * (symmDistance + symmCenter.raw(2)));
            break;
        case 1:
            glScaled(1, -1, 1);
            glTranslated(0, -2.0 * (symmDistance + symmCenter.raw(1)), 0);
            break;
        case 0:
            glScaled(-1, 1, 1);
            glTranslated(-2.0 * (symmDistance + symmCenter.raw(0)), 0, 0);
            break;
        default:
            break;
        }
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glDisable(GL_COLOR_MATERIAL);
        if (m->isHole()) {
            glEnable(GL_BLEND);
            ModelMaterial::applyHole();
        } else {
            ModelMaterial::preview(m->getColor(), 0.95f, 0.95f, 0.855f).apply();
        }
        ModelDrawer::draw(*m, renderType);
        glDisable(GL_CULL_FACE);
        glPopMatrix();
    }
}

void ModelScene::drawSymmPlane()
{
    const Vec3 p = symmPoint;
    const double x = p.raw(0);
    const double y = p.raw(1);
    const double z = p.raw(2);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, 5.0f);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(0.3f, 0.8f, 1.0f, 0.3f);
    glBegin(GL_QUADS);
    switch (symmPlane) {
    case 0:
        glVertex3d(x, y - 60, z - 60);
        glVertex3d(x, y - 60, z + 60);
        glVertex3d(x, y + 60, z + 60);
        glVertex3d(x, y + 60, z - 60);
        break;
    case 1:
        glVertex3d(x - 60, y, z - 60);
        glVertex3d(x - 60, y, z + 60);
        glVertex3d(x + 60, y, z + 60);
        glVertex3d(x + 60, y, z - 60);
        break;
    case 2:
        glVertex3d(x - 60, y - 60, z);
        glVertex3d(x - 60, y + 60, z);
        glVertex3d(x + 60, y + 60, z);
        glVertex3d(x + 60, y - 60, z);
        break;
    default:
        break;
    }
    glEnd();
}

void ModelScene::renderCopyPreview()
{
    for (Model3D* m : allModels()) {
        if (!m->isSelected() || !m->isVisible())
            continue;
        for (int i = 0; i <= copyCounts.raw(0); ++i) {
            for (int j = 0; j <= copyCounts.raw(1); ++j) {
                for (int k = 0; k < copyCounts.raw(2); ++k) {
                    glMatrixMode(GL_MODELVIEW);
                    glPushMatrix();
                    glTranslated(i * copyOffsets.raw(0), j * copyOffsets.raw(1),
                                 k * copyOffsets.raw(2));
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_BACK);
                    glDisable(GL_COLOR_MATERIAL);
                    if (m->isHole()) {
                        glEnable(GL_BLEND);
                        ModelMaterial::applyHole();
                    } else {
                        ModelMaterial::preview(m->getColor(), 0.8f, 0.8f, 0.72f).apply();
                    }
                    ModelDrawer::draw(*m, renderType);
                    glDisable(GL_CULL_FACE);
                    glPopMatrix();
                }
            }
        }
    }
}

}  // namespace ZEL
