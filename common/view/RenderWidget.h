#pragma once

// GLEW must come before any header that pulls in gl.h.
#include <GL/glew.h>

#include <QGLWidget>
#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPushButton;
class QTimerEvent;
class QWheelEvent;

namespace ZEL {

class Scene;

// The OpenGL widget that shows a scene. It holds no scene logic: it passes
// its GL callbacks to the scene, turns mouse, wheel and key-release events
// into the scene's input operations with y counted from the bottom
// (height - y), repaints at once after each of them that the scene reports
// as a possible change (Scene::repaintAfterInput), and ticks the scene
// on a timer, repainting after a tick only when the scene reports a change
// (Scene::needsRepaint). Key presses are not passed on.
//
// A resize only takes the new size: the frame is drawn from the paint
// event that follows, once the layout that resized the view has also moved
// its neighbours. (Next to this native window Qt makes the neighbours
// native windows too, such as a splitter's handle lying over the view's
// edge: a frame drawn during the resize would run while the handle still
// stands at the old edge.) On X11 the view's window has an X background of
// the scene's pale green, so any part that comes into view, as the view
// grows or a neighbour moves off it, shows that colour at once rather than
// the old pixels there (a neighbour's line) until the frame arrives.
//
// It also carries the small retract button at its right edge, with which
// the main window folds its side bar in and out.
class RenderWidget : public QGLWidget {
    Q_OBJECT

public:
    // Samples a pixel of the view's multisampled framebuffer.
    static constexpr int kSamples = 4;

    // The scene is not owned and must outlive the widget. The parent is not
    // used: the owner places the widget in its layout.
    RenderWidget(Scene* scene, QWidget* parent = nullptr);
    ~RenderWidget() override;

    QPushButton* retractButton() const;

    Scene* scene;  // not owned
    QString text;
    QPushButton* retract;

signals:
    void mousePressed();

public slots:
    void slot_update();
    // Stores the text in `text`. The view does not draw it, so nothing is
    // repainted.
    void slot_changeText(QString text);
    void keyReleaseEvent(QKeyEvent* e) override;

protected:
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // Paints now when the scene reports that the input just handed over
    // may have changed the picture.
    void repaintAfterInput();

    // Gives the view's X window the background described above, once per
    // native window (the context must be current).
    void setWindowSystemBackground();

    WId backgroundWindow = 0;  // the native window that has it
};

}  // namespace ZEL
