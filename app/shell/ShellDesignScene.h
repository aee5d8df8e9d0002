#pragma once

#include "app/online/DesignScene.h"

namespace ZEL {
class ModelScene;
}

// The local designs list's view of the model scene: its visible models,
// their pictures, and saving them through its operation manager.
class ShellDesignScene : public ZEL::Design::DesignScene {
public:
    explicit ShellDesignScene(ZEL::ModelScene* scene) : scene(scene) {}

    int visibleModelCount() const override;
    bool saveThumbnails(const QString& dir) override;
    bool saveProject(const QString& path) override;

private:
    ZEL::ModelScene* scene;
};
