// Colour-id picking of the model scene: the pick pass and its read-back,
// and the window-rectangle test of the rubber band.

#include <GL/glew.h>

#include "app/model/Model3D.h"
#include "app/view/FramebufferGuard.h"
#include "app/view/ModelDrawer.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <QGLFramebufferObject>

#include <algorithm>

namespace ZEL {

// Splits an id into three bytes, high first: 70000 gives 1, 17 and 112, since 1 × 65536 + 17 × 256
// + 112 = 70000.
void ModelScene::pickColor(int id, unsigned char rgb[3])
{
    rgb[0] = static_cast<unsigned char>(id / 65536);
    rgb[1] = static_cast<unsigned char>((id / 256) % 256);
    rgb[2] = static_cast<unsigned char>(id % 256);
}

// Inverse of pickColor; the white clear colour of the pick pass reads back as 16777215.
int ModelScene::pickIdFromColor(unsigned char r, unsigned char g, unsigned char b)
{
    return (int(r) * 256 + int(g)) * 256 + int(b);
}

void ModelScene::renderPickBuffer()
{
    // A zero-sized view draws nothing and leaves any earlier pick buffer as it was.
    if (width <= 0 || height <= 0)
        return;
    FramebufferGuard target;
    if (!pickFbo || pickFbo->size() != QSize(width, height)) {
        if (pickFbo && pickFbo->isBound())
            pickFbo->release();
        pickFbo = std::make_shared<QGLFramebufferObject>(width, height,
                                                         QGLFramebufferObject::Depth,
                                                         GL_TEXTURE_2D, 0);
    }

    const QList<Model3D*> models = allModels();

    target.bind(*pickFbo);
    camera->apply();
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClearDepth(1.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Every fragment must keep exactly its model's colour: nothing may
    // blend, texture, fog or smooth it.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_DITHER);
    // Multisampling would blend edge pixels into colours that decode to the ids of no model.
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_COLOR_MATERIAL);

    for (Model3D* m : models) {
        if (!m->isVisible() || m->isPickExcluded())
            continue;
        unsigned char rgb[3];
        pickColor(m->getId(), rgb);
        glColor3ub(rgb[0], rgb[1], rgb[2]);
        // With colour material on, glColor3ub gives the whole model its id colour.
        ModelDrawer::draw(*m, ModelDrawer::Crease);
    }

    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_DITHER);
    // Pairs with the camera->apply above.
    camera->popMatrix();
}

int ModelScene::pickIdAt(int x, int y)
{
    // Without a pick buffer there is no id to read.
    if (!pickFbo || pickFbo->width() <= 0 || pickFbo->height() <= 0)
        return kNoPickId;
    // The view delivers y = height - Qt's y, so the top row comes as
    // y = height, one past the buffer; the edges are clamped.
    x = std::clamp(x, 0, pickFbo->width() - 1);
    y = std::clamp(y, 0, pickFbo->height() - 1);

    FramebufferGuard target;
    target.bind(*pickFbo);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Alignment 1 suits the single 3-byte row; the caller's setting is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Pre-filled white, so a pixel the read leaves unwritten decodes as the background.
    unsigned char pixel[4] = {255, 255, 255, 255};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // The id comes from the last pick pass, not from the scene as it is now.
    return pickIdFromColor(pixel[0], pixel[1], pixel[2]);
}

Model3D* ModelScene::pickModelAt(int x, int y)
{
    const int id = pickIdAt(x, y);
    if (id == kNoPickId)
        return nullptr;
    // A background or unknown id matches no model and gives null.
    for (Model3D* m : getModels(false)) {
        if (m->getId() == id)
            return m;
    }
    return nullptr;
}

// A model is in the rectangle when any one of its vertices projects inside it, edges included;
// depth is not tested, so hidden vertices count too.
QList<Model3D*> ModelScene::modelsInRect(int x0, int y0, int x1, int y1) const
{
    const double left = std::min(x0, x1);
    const double right = std::max(x0, x1);
    const double bottom = std::min(y0, y1);
    const double top = std::max(y0, y1);

    QList<Model3D*> out;
    for (Model3D* m : getModels(false)) {
        // A model without a mesh has no vertices and is never included.
        const int count = m->mesh ? static_cast<int>(m->mesh->n_vertices()) : 0;
        for (int j = 0; j < count; ++j) {
            const Vec3 w = camera->project(m->worldVertex(j));
            const double wx = w.raw(0);
            const double wy = w.raw(1);
            if (wx >= left && wx <= right && wy >= bottom && wy <= top) {
                out.append(m);
                // One vertex inside is enough; the rest are skipped.
                break;
            }
        }
    }
    return out;
}

}  // namespace ZEL
