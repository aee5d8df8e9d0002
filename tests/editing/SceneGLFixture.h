#pragma once

// The editing tests' model scene: drawn off screen at 1000 x 700, made in
// the application folder so that it shows the orientation cube, with an
// operation manager that counts the pointer events it is offered and draws
// no handles.

#include <GL/glew.h>

#include "app/editing/OperationManager.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include "support/GLSceneFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <memory>

namespace scene_gl_test {

using namespace ZEL;

class CountingManager : public OperationManager {
public:
    using OperationManager::OperationManager;
    int mouseMove(int x, int y) override
    {
        ++moves;
        return OperationManager::mouseMove(x, y);
    }
    int mousePress(int x, int y, int button, int modifiers) override
    {
        ++presses;
        return OperationManager::mousePress(x, y, button, modifiers);
    }
    int mouseRelease(int x, int y, int button, int modifiers) override
    {
        ++releases;
        return OperationManager::mouseRelease(x, y, button, modifiers);
    }
    // The frames compare models and previews; the handles stay out.
    void drawTransformerElements() override {}

    int moves = 0;
    int presses = 0;
    int releases = 0;
};

class SceneGLTest : public GLSceneFixture {
protected:
    static constexpr int kW = 1000;
    static constexpr int kH = 700;

    SceneGLTest() : GLSceneFixture(QSize(kW, kH), true) {}

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        counting = std::make_shared<CountingManager>(scene.get());
        attachManager(counting);
        startView();
    }

    void TearDown() override
    {
        counting.reset();
        GLSceneFixture::TearDown();
    }

    QImage frame() { return GLSceneFixture::frame(OffscreenGL::Alpha::AsDrawn); }

    // A cube of edge size with its box minimum at min.
    Model3D* addCube(double size, const Vec3& min)
    {
        Model3D* m = scene->createModelSized(MeshGenerate::cube(1), size, -1);
        m->computeBoundingBox();
        m->translation += min - m->boundingBox().min;
        m->computeBoundingBox();
        return m;
    }

    // The manager, as the counting kind.
    std::shared_ptr<CountingManager> counting;
};

// Pixels that differ from the view's background (a mask).
inline QImage coverage(const QImage& image)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    const QRgb background = qRgb(241, 255, 243);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y,
                          (image.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF) ? 0 : 255);
    return mask;
}

// The part of the view right of the in-view buttons, where the models are.
inline QRect documentArea(const QImage& image)
{
    return QRect(120, 0, image.width() - 120, image.height());
}

inline int count(const QImage& mask)
{
    const QRect area = documentArea(mask);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(mask.pixel(x, y)) != 0)
                ++n;
    return n;
}

inline int differing(const QImage& a, const QImage& b)
{
    const QRect area = documentArea(a);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(a.pixel(x, y)) != qGray(b.pixel(x, y)))
                ++n;
    return n;
}

}  // namespace scene_gl_test
