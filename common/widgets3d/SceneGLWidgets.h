#pragma once

#include "common/widgets3d/SceneWidgetHooks.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;
class QWidget;

namespace ZEL {

class GLWidget;
class Scene;

// The column of navigation buttons over the top-left corner of a 3D view:
// a round pad with four arrows and a home button, then focus, zoom in, zoom
// out, align and the two lay-down buttons. It builds the buttons, offers
// them the view's mouse events, draws them, and holds the slots they drive:
// turning and zooming the scene's camera, the animated focus and the
// editing commands, which go through hooks the host fills in.
//
// The host makes one with its scene, offers it every mouse move, press and
// release before its other handlers (y from the bottom of the view), draws
// it after the scene, and passes its render widget through setRendewidget.
class SceneGLWidgets : public QObject {
    Q_OBJECT

public:
    explicit SceneGLWidgets(Scene* scene);
    ~SceneGLWidgets() override;

    // Each passes the event to every button in list order (all of them,
    // also after one accepted it); true when at least one accepted it.
    bool mouseMove(int x, int y);
    bool mousePress(int x, int y);
    bool mouseRelease(int x, int y);

    // Every button, in list order (GL context current).
    void draw();

    void setHooks(const SceneWidgetHooks& hooks);

    Scene* scene;  // not owned
    // In creation order, which is also the order of drawing and hit tests.
    QList<std::shared_ptr<GLWidget>> buttons;
    QTimer* focusTimer = nullptr;  // 30 ms ticks of the focus animation
    QPointer<QWidget> renderWidget;
    // 600 at rest; counts down from 570 to 0 while a focus runs.
    int focusCounter = 600;
    SceneWidgetHooks hooks;

public slots:
    void slotGroupSwitch();
    void slotMoveLayDown();
    void slotRotateLayDown();
    void slotAlignSwitch();
    void slotHome();
    void slotPlus();
    void slotMinus();
    void slotLeft();
    void slotRight();
    void slotUp();
    void slotDown();
    void slotFocus();
    void setRendewidget(QWidget* widget);
};

}  // namespace ZEL
