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
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    bool glUsable = true;
};
