#pragma once

#include <QOpenGLWidget>
#include <QString>

namespace ZEL {
namespace SceneGraph {
class SkeletonBallsNode;
}
namespace BMesh {
class OperationManager;
}
namespace GUI {

// The skeleton dialog's 3D view: shows the scene node, forwards the mouse
// (y counted from the bottom, so the top row is y = height) and key
// releases (to the operation manager), draws the status text over the
// picture and drives the step-by-step replay every 500 ms. Key presses only
// repaint and go on, unaccepted, to the dialog.
class MainRenderWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    MainRenderWidget(SceneGraph::SkeletonBallsNode* node, BMesh::OperationManager* manager,
                     QWidget* parent = nullptr);
    ~MainRenderWidget() override;

    const QString& text() const { return renderText; }
    bool replayRunning() const { return replayTimerId >= 0; }
    // One replay tick (the timer calls it); public for callers that drive
    // the replay themselves.
    void replayTick();

public slots:
    void slotSetRenderText(QString text);
    void slotStartReplay();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The status text over the bottom-left corner of the frame.
    void drawRenderText();

    SceneGraph::SkeletonBallsNode* node;
    BMesh::OperationManager* manager;
    QString renderText;
    int replayCounter = 0;
    int replayTimerId = -1;
};

}  // namespace GUI
}  // namespace ZEL
