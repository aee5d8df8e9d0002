#pragma once

#include "app/print/GCodeScene.h"
#include "common/view/RenderWidget.h"

#include <functional>
#include <memory>

// Holds the scene so that it exists before the view's base is built.
struct GCodeSceneHolder {
    std::unique_ptr<GCodeScene> owned = std::make_unique<GCodeScene>();
};

// The OpenGL view of the G-code preview: the view framework's widget with
// a G-code scene of its own, ticked ten times a second and repainted when
// the scene reports a change (GCodeScene::needsRepaint), always on the
// gradient background.
//
// Mouse input goes to the scene's trackball without the keyboard: a press
// or release of the left, right or middle button (1, 2, 4) is handed over
// with no modifiers, whatever keys are held, so a drag turns (right) or
// pans (middle) also when Shift, Ctrl or Alt is down; other buttons are not
// handed over. A double click is a press. The wheel hands the trackball a
// step of +0.1 when its vertical delta is positive and -0.1 otherwise (a
// sideways turn included), one zoom step by its sign. The view does not
// take the keyboard focus.
class GCodeViewWidget : private GCodeSceneHolder, public ZEL::RenderWidget {
public:
    explicit GCodeViewWidget(QWidget* parent = nullptr);
    ~GCodeViewWidget() override;

    GCodeScene* gcodeScene() const { return owned.get(); }

    // False when the context cannot draw the preview (no context, or a core
    // profile without the fixed-function pipeline it draws with); the view
    // then paints nothing and calls onUnavailable once.
    bool usable() const { return glUsable; }
    std::function<void()> onUnavailable;

    // The format the preview asks for: a compatibility profile.
    static QGLFormat compatibilityFormat();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    bool glUsable = true;
};
