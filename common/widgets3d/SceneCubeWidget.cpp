/*
 * Ties one CubeWidget to its six face labels. The constructors build the cube either for a scene
 * or for a separate camera, then give every label the cube so it can follow it. Mouse events go to
 * the cube alone, and draw paints the cube and then the labels over it.
 */
#include "common/widgets3d/SceneCubeWidget.h"

#include "common/widgets3d/CubeCamera.h"
#include "common/widgets3d/CubeWidget.h"
#include "common/widgets3d/TextTextureWidget.h"

namespace ZEL {

SceneCubeWidget::SceneCubeWidget(Scene* scene) : SceneCubeWidget(scene, CubeWidget::defaultFile())
{
}

SceneCubeWidget::SceneCubeWidget(Scene* scene, const QString& cubeFile)
    : QObject(nullptr), scene(scene), cube(std::make_shared<CubeWidget>(scene, cubeFile))
{
    makeLabels();
}

SceneCubeWidget::SceneCubeWidget(std::shared_ptr<CubeCamera> camera, const QString& cubeFile)
    : QObject(nullptr), cube(std::make_shared<CubeWidget>(std::move(camera), cubeFile))
{
    makeLabels();
}

SceneCubeWidget::~SceneCubeWidget()
{
    // The labels, which were handed a raw pointer to the cube, are released before the cube.
    labels.clear();
    cube.reset();
}

void SceneCubeWidget::makeLabels()
{
    // Front, back, left, right, top, bottom, each on its square face.
    const struct {
        const char* image;
        int face;
    } overlays[] = {
        {":/scene/text/qian", 1}, {":/scene/text/hou", 0},   {":/scene/text/zuo", 3},
        {":/scene/text/you", 2},  {":/scene/text/shang", 5}, {":/scene/text/xia", 4},
    };
    for (const auto& s : overlays) {
        auto label = std::make_shared<TextTextureWidget>(scene, cube.get());
        // The face numbers are the square-face regions 0 to 5 of CubeWidget's triangle layout.
        label->setImage(QString::fromLatin1(s.image), s.face);
        labels.append(label);
    }
}

bool SceneCubeWidget::mouseMove(int x, int y)
{
    return cube->mouseMove(x, y);
}

bool SceneCubeWidget::mousePress(int x, int y)
{
    return cube->mousePress(x, y);
}

bool SceneCubeWidget::mouseRelease(int x, int y)
{
    return cube->mouseRelease(x, y);
}

void SceneCubeWidget::draw()
{
    cube->draw();
    for (const auto& label : labels)
        label->draw();
}

}  // namespace ZEL
