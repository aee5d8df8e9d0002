#pragma once

#include "app/print/GCodeScene.h"
#include "common/view/RenderWidget.h"

#include <memory>

// Holds the scene so that it exists before the view's base is built.
struct GCodeSceneHolder {
    std::unique_ptr<GCodeScene> owned = std::make_unique<GCodeScene>();
};

// The OpenGL view of the G-code preview: the view framework's widget with
// a G-code scene of its own, repainted ten times a second, always on the
// gradient background.
class GCodeViewWidget : private GCodeSceneHolder, public ZEL::RenderWidget {
public:
    explicit GCodeViewWidget(QWidget* parent = nullptr);
    ~GCodeViewWidget() override;

    GCodeScene* gcodeScene() const { return owned.get(); }

protected:
    void paintGL() override;
};
