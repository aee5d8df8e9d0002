#include <GL/glew.h>

#include "app/view/ModelScene.h"

#include "app/model/Model3D.h"
#include "app/model/ParserTvm.h"
#include "app/model/Parsers.h"
#include "app/view/LitModelProgram.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/SceneEditor.h"
#include "app/view/SceneGLHelpers.h"
#include "app/view/SilhouetteRing.h"
#include "app/view/StaticLayer.h"
#include "common/view/Camera.h"
#include "common/view/ViewLog.h"
#include "common/widgets3d/SceneCubeWidget.h"
#include "common/widgets3d/SceneGLWidgets.h"
#include "common/widgets3d/SceneWidgetHooks.h"

#include <QCursor>
#include <QDebug>
#include <QGLShaderProgram>
#include <QWidget>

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

// The focus loop converges in a few steps for any sensible box; the limit
// only guards against boxes behind or at the eye.
constexpr int kMaxFocusSteps = 64;

// The ring a model's pixels are marked for: none for a model the outline
// pass leaves out (getModels lists only pickable ones).
SilhouetteRing::Kind ringKind(const Model3D& model)
{
    if (model.isPickExcluded())
        return SilhouetteRing::NoRing;
    return model.isSelected() ? SilhouetteRing::Selected : SilhouetteRing::Plain;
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
    qCDebug(lcView) << "scene abort";
    savedColors.clear();
    staticLayer.reset();
    silhouetteRing.reset();
    shadowCoverShader.reset();
    shadowCoverFbo.reset();
    litModels.reset();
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
    Model3D* model = parsers ? parsers->readFirst(path, recentre) : nullptr;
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

    const Vec3 dir = SceneGL::unitOrZero(snapshotEye - snapshotCenter);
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
    const Vec3 target = SceneGL::unitOrZero(d) * focusDistance;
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

bool ModelScene::pointerInView(int& x, int& y) const
{
    if (!renderWidget || !renderWidget->isVisible())
        return false;
    const QPoint p = renderWidget->mapFromGlobal(QCursor::pos());
    if (!renderWidget->rect().contains(p))
        return false;
    x = p.x();
    y = renderWidget->height() - p.y();
    return true;
}

void ModelScene::mousePress(int x, int y, int button, int modifiers)
{
    renderMode = 0;
    inputReachedOverlays = true;
    // (The main window folds its file panel away on presses right of it
    // through an event filter on the view, before the press arrives here.)
    if (overlaysTakePress(x, y, button))
        return;
    if (editor)
        editor->mousePress(x, y, button, modifiers);
    Scene::mousePress(x, y, button, modifiers);
    inputReachedOverlays = editor && !editor->ignoresPresses();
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
    // Taken after drawing, which settles some of the values (one-frame
    // background, rebuilt buffers).
    paintedDigest = stateDigest();
    paintedOnce = true;
}

void ModelScene::draw()
{
    const QList<Model3D*> models = allModels();
    glEnable(GL_MULTISAMPLE);

    if (showFeatureEdge)
        drawFeatureEdges(models);

    // Every fragment of the solid and hole passes marks the stencil with
    // the kind of ring its model gets, so it stays 0 exactly where no model
    // was drawn (the outline pass uses both).
    glClearStencil(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    litModelProgram().bind();

    for (Model3D* m : models) {
        if (m->isHole())
            continue;
        ModelMaterial::solid(m->getColor(), m->isSelected()).apply();
        SilhouetteRing::mark(ringKind(*m));
        drawModelBody(*m);
    }
    litModelProgram().release();

    glDisable(GL_CULL_FACE);
    SilhouetteRing::endMarking();

    if (showCoordinator)
        drawAxes(layerInFrame ? AxesPart::AbovePlate : AxesPart::All);
    if (showSymmPlane)
        renderSymmPreview();
    // With the kept picture on screen the plate only lays down its depth.
    if (showWorkPlane)
        drawPlate(layerInFrame ? PlatePass::DepthOnly : PlatePass::Colour);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    ModelMaterial::applyHole();
    litModelProgram().bind();
    for (Model3D* m : models) {
        if (!m->isHole())
            continue;
        SilhouetteRing::mark(ringKind(*m));
        drawModelBody(*m);
    }
    litModelProgram().release();
    glDisable(GL_CULL_FACE);
    SilhouetteRing::endMarking();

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

LitModelProgram& ModelScene::litModelProgram()
{
    if (!litModels)
        litModels = std::make_unique<LitModelProgram>();
    return *litModels;
}

void ModelScene::drawModelBody(Model3D& model)
{
    if (renderType != PointRender) {
        ModelDrawer::draw(model, renderType, ModelDrawer::Faces::SeenOnly);
        return;
    }
    constexpr float kPointSize = 3.0f;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    ModelDrawer::draw(model, ModelDrawer::Crease);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glPointSize(kPointSize);
    ModelDrawer::draw(model, ModelDrawer::Crease);
    glPointSize(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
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

}  // namespace ZEL
