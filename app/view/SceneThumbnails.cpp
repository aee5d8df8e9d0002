// Thumbnails of the model scene: three pictures of the models alone, from
// the current direction and turned by -45 and +45 degrees about Z, at the
// view's size, for the local saves and the design upload.

#include <GL/glew.h>

#include "app/model/Model3D.h"
#include "app/view/FramebufferGuard.h"
#include "app/view/LitModelProgram.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelMaterial.h"
#include "app/view/ModelScene.h"
#include "common/savefile/WholeFile.h"
#include "common/view/Camera.h"

#include <QBuffer>
#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QImage>

#include <memory>

namespace ZEL {

namespace {

constexpr double kQuarterPi = 0.7853981633974483;

// The camera fields and display flags a thumbnail run changes.
struct ViewState {
    Vec3 center;
    Vec3 up;
    Vec3 eye;
    Matrix rotation;
    Vec3 pan;
    bool workPlane;
    bool coordinator;
    bool featureEdge;
};

}  // namespace

bool ModelScene::saveThumbnails(const QString& dir)
{
    // Called from dialogs, outside the view's paint: draw with the view's
    // own context, which holds the models' buffers.
    if (auto* view = qobject_cast<QGLWidget*>(renderWidget.data()))
        view->makeCurrent();
    if (!QGLContext::currentContext() || width <= 0 || height <= 0)
        return false;

    const ViewState kept{camera->center,  camera->up,      camera->eye,     camera->rotation,
                         camera->pan,     showWorkPlane,   showCoordinator, showFeatureEdge};
    deselectAll();
    showWorkPlane = false;
    showCoordinator = false;
    showFeatureEdge = false;

    // The pictures never touch the view's own framebuffer, so the picture
    // on screen stays as it is.
    bool written = false;
    {
        // The target outlives the guard, which releases it.
        std::unique_ptr<QGLFramebufferObject> target;
        FramebufferGuard bound;
        target = std::make_unique<QGLFramebufferObject>(
            width, height, QGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
        written = target->isValid() && bound.bind(*target);
        if (written) {
            frameModelsForThumbnail();
            renderThumbnailPass();
            written = saveViewImage(dir + QStringLiteral("/tempPic0.png"));

            camera->turn(-kQuarterPi);
            frameModelsForThumbnail();
            renderThumbnailPass();
            written = saveViewImage(dir + QStringLiteral("/tempPic1.png")) && written;

            camera->turn(2.0 * kQuarterPi);
            frameModelsForThumbnail();
            renderThumbnailPass();
            written = saveViewImage(dir + QStringLiteral("/tempPic2.png")) && written;
        }
    }

    camera->center = kept.center;
    camera->up = kept.up;
    camera->eye = kept.eye;
    camera->rotation = kept.rotation;
    camera->pan = kept.pan;
    showWorkPlane = kept.workPlane;
    showCoordinator = kept.coordinator;
    showFeatureEdge = kept.featureEdge;
    glDisable(GL_DEPTH_TEST);
    // Input until the next paint works with the view on screen, not the
    // last thumbnail's.
    refreshCamera();
    return written;
}

void ModelScene::frameModelsForThumbnail()
{
    if (!slotDofocus())
        return;
    camera->center = Vec3(0, 0, 0);
    focusStep(0.0);
}

void ModelScene::renderThumbnailPass()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    setLighting(true);
    camera->apply();

    const QList<Model3D*> models = allModels();
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    litModelProgram().bind();
    for (Model3D* m : models) {
        if (m->isHole())
            continue;
        ModelMaterial::solid(m->getColor(), m->isSelected()).apply();
        ModelDrawer::draw(*m, renderType, ModelDrawer::Faces::SeenOnly);
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    ModelMaterial::applyHole();
    for (Model3D* m : models) {
        if (m->isHole())
            ModelDrawer::draw(*m, renderType);
    }
    litModelProgram().release();

    glDisable(GL_CULL_FACE);
    camera->popMatrix();
    glDisable(GL_DEPTH_TEST);
}

bool ModelScene::saveViewImage(const QString& path)
{
    const int w = camera->viewport.raw(2);
    const int h = camera->viewport.raw(3);
    if (w <= 0 || h <= 0)
        return false;
    // Rows of 4 w bytes need no padding under the default pack alignment.
    QImage image(w, h, QImage::Format_RGBA8888);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // OpenGL rows run bottom-up. Encoded in memory, then written whole, so a
    // full disk never leaves a cut picture reported as written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.mirrored(false, true).save(&buffer, "PNG") && WholeFile::save(path, bytes);
}

}  // namespace ZEL
