#pragma once

#include <QGLWidget>
#include <QString>

#include <memory>

namespace ZEL {

class Scene;

// The OpenGL view of a scene (4 samples, mouse tracking): hands painting,
// resizing and input to the scene, with y counted from the bottom
// (height - y), repaints after every input, ticks the scene on a coarse
// timer, and draws an overlay text in the bottom right corner.
class RenderWidget : public QGLWidget {
    Q_OBJECT

public:
    RenderWidget(std::shared_ptr<Scene> scene, QWidget* parent = nullptr);

    QString overlayText() const { return text; }

public slots:
    void slot_update();
    void slot_changeText(const QString& text);
    void keyReleaseEvent(QKeyEvent* event) override;

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<Scene> scene;
    QString text = QStringLiteral("Hello World!");
};

}  // namespace ZEL
