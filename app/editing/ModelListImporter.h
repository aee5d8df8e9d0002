#pragma once

#include "app/editing/ModelImporter.h"

#include <QString>

namespace ZEL {

// Imports every model of a project file with its own colours, hole flags
// and groups. The models come selected and hidden, at their saved world
// positions, and follow the mouse together.
class ModelListImporter : public ModelImporter {
public:
    ModelListImporter(const QString& path, ModelScene* scene);
    ~ModelListImporter() override;

    void load() override;
    // The record; the selection stays as loading made it.
    std::shared_ptr<ModelImportInfo> finish() override;

protected:
    QString path;
};

}  // namespace ZEL
