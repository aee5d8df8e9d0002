#pragma once

// GLEW must come before any header that pulls in gl.h.
#include <GL/glew.h>

#include <QOpenGLWidget>
#include <QString>

namespace ZEL {

class SceneCubeWidget;

namespace SceneGraph {
class SceneGraphNode;
}

namespace GUI {

// The OpenGL view of one scene node. It turns Qt input into the node's
// dispatchers (y counted from the bottom) and repaints after each event and
// whenever the node asks. The orientation cube, when set, also sees every
// move and left-button press and release (y counted from the bottom, as
// the cube takes them) and is drawn over the node. A released Space first emits
// signalDofocus(); key releases are left unaccepted so the hosting dialog
// sees them too, and so are the key presses no handler of the node consumed
// (Escape reaches the dialog while the view holds the focus). Fixed-function OpenGL (no core profile is requested).
class MainRenderWidget : public QOpenGLWidget {
    Q_OBJECT

public:
    // The node is not owned and must outlive the widget.
    MainRenderWidget(SceneGraph::SceneGraphNode* node, QWidget* parent = nullptr);
    ~MainRenderWidget() override;

    // Saves what the view shows, in the format of the path's suffix.
    // False when the view has no picture yet or the file cannot be written.
    bool saveViewImage(const QString& path);

    SceneCubeWidget* cubeOverlay = nullptr;  // not owned
    SceneGraph::SceneGraphNode* node;  // not owned

signals:
    void signalDofocus();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
};

}  // namespace GUI
}  // namespace ZEL
