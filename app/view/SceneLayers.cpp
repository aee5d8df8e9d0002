// The model scene's kept background picture: background and print bed
// drawn once into a framebuffer object and copied into every frame until
// the view, the bed, the display settings or the models' shadows change.

#include <GL/glew.h>

#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "app/view/PrintVolume.h"
#include "app/view/StaticLayer.h"
#include "common/view/Camera.h"
#include "common/view/StateDigest.h"

namespace ZEL {

namespace {

// How far below the bed a model may reach and still count as standing on
// it: far less than the plate's depth offset at any sensible distance, so
// the plate could not show over it anyway.
constexpr double kBelowPlate = 1e-3;

}  // namespace

void ModelScene::paintBackground()
{
    layerInFrame = false;
    const QSize size(width, height);
    // The first frame at a new size is drawn in place: a window's buffers
    // may take their new size only as that frame is drawn, and a copy into
    // them before would be cut to the old size.
    const bool resized = size != framedSize;
    framedSize = size;
    if (resized || !staticLayerFits()) {
        Scene::paintBackground();
        return;
    }
    if (!staticLayer)
        staticLayer = std::make_unique<StaticLayer>();
    const int samples = StaticLayer::currentSamples();
    const std::uint64_t key = layerDigest();
    if (!staticLayer->isCurrent(key, size, samples)) {
        if (!staticLayer->begin(size, samples)) {
            Scene::paintBackground();
            return;
        }
        drawStaticLayer();
        staticLayer->end(key);
        glViewport(0, 0, width, height);
    }
    // A blit brings the picture's cleared depth and stencil along.
    if (!staticLayer->copy())
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    layerInFrame = true;
}

void ModelScene::drawStaticLayer()
{
    // As paintGL() draws a frame up to the plate, without the models: the
    // background in identity coordinates, then what of the axes lies below
    // the bed and the plate under the camera.
    enterViewCoordinates();
    Scene::paintBackground();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_MULTISAMPLE);
    camera->apply();
    if (showCoordinator)
        drawAxes(AxesPart::BelowPlate);
    drawPlate(PlatePass::Colour);
    camera->popMatrix();
    // The frame's own passes meet the plate where they met it in place.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_MULTISAMPLE);
    enterViewCoordinates();
}

bool ModelScene::staticLayerFits() const
{
    if (!useStaticLayer || !showWorkPlane || alternateBackground != 0 || showSymmPlane ||
        width <= 0 || height <= 0 || !camera)
        return false;
    // The plate is translucent and drawn over whatever lies behind it; the
    // picture has nothing behind it, so nothing may be.
    if (!eyeAbovePlate())
        return false;
    for (const Model3D* m : allModels()) {
        if (!m->isVisible() || m->isHole())
            continue;
        const AABB box = m->boundingBox();
        if (!box.empty && box.min.raw(2) < -kBelowPlate)
            return false;
    }
    return true;
}

bool ModelScene::eyeAbovePlate() const
{
    const Matrix view = camera->viewMatrix();
    // The bed's normal and origin in eye coordinates.
    const Vec3 normal(view.at(0, 2), view.at(1, 2), view.at(2, 2));
    const Vec3 origin(view.at(0, 3), view.at(1, 3), view.at(2, 3));
    if (camera->orthographic)
        return normal.raw(2) > 0.0;  // the viewer looks along -z
    return -dot(origin, normal) > 0.0;
}

std::uint64_t ModelScene::layerDigest() const
{
    StateDigest d;
    camera->addTo(d);
    d.add(width).add(height);
    const PrintVolume volume = PrintVolume::read();
    // The plate takes the whole millimetres, the axes the exact sizes.
    d.add(volume.width).add(volume.depth).add(volume.height);
    d.add(showCoordinator);
    const bool shaded = renderMode != 0;
    d.add(shaded);
    // The shaded plate shows the models' shadows.
    if (shaded)
        d.add(shadowKey).add(shadowDrawn);
    return d.value();
}

void ModelScene::dropStaticLayers()
{
    if (staticLayer)
        staticLayer->invalidate();
    shadowDrawn = false;
}

}  // namespace ZEL
