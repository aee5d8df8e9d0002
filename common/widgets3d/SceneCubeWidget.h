#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace ZEL {

class CubeCamera;
class CubeWidget;
class Scene;
class TextTextureWidget;

// The orientation-cube overlay of a 3D view: the cube and the six labels
// on its square faces. The host offers it every mouse move and every
// left-button press and release after the in-view buttons, and draws it
// last, right after the buttons.
class SceneCubeWidget : public QObject {
    Q_OBJECT

public:
    explicit SceneCubeWidget(Scene* scene);
    // With the cube mesh read from another file.
    SceneCubeWidget(Scene* scene, const QString& cubeFile);
    // Turning another view's camera (scene stays null), e.g. a plug-in
    // dialog's view.
    SceneCubeWidget(std::shared_ptr<CubeCamera> camera, const QString& cubeFile);
    ~SceneCubeWidget() override;

    // The cube's handling; true when consumed.
    bool mouseMove(int x, int y);
    bool mousePress(int x, int y);
    bool mouseRelease(int x, int y);

    // The cube, then the labels (GL context current).
    void draw();

    Scene* scene = nullptr;  // not owned; null for another view's camera
    std::shared_ptr<CubeWidget> cube;
    QList<std::shared_ptr<TextTextureWidget>> labels;

private:
    void makeLabels();
};

}  // namespace ZEL
