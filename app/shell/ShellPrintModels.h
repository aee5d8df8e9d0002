#pragma once

#include "app/print/PrintModelSource.h"

namespace ZEL {
class ModelScene;
}

// The print tab's view of the models: the model scene's visible and
// selected models, written through its parsers, imports through its
// operation manager (one undo record each).
class ShellPrintModels : public PrintModelSource {
public:
    explicit ShellPrintModels(ZEL::ModelScene* scene) : scene(scene) {}

    QVector<ZEL::AABB> visibleModelBoxes() const override;
    int selectedModelCount() const override;
    bool writeModels(const QString& path, bool selectedOnly) override;
    // Copies of the models (their meshes and places) as they are now, for a
    // writer that runs while the scene goes on changing.
    ModelWriter takeModels(bool selectedOnly) override;
    void importModel(const QString& path, const QColor& colour) override;
    void keyReleased(int key, int modifiers) override;

private:
    ZEL::ModelScene* scene;
};
