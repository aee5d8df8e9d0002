#pragma once

#include "app/editing/ModelImporter.h"

#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"

#include <QColor>

#include <memory>

namespace ZEL {

// Imports a mesh made by a modelling plug-in as one model, fitted to the
// plug-in's size and carrying the plug-in's parameter record so that the
// plug-in can edit it again. The model is selected and visible at once.
class MeshModelImporter : public ModelImporter {
public:
    MeshModelImporter(std::shared_ptr<OMesh> mesh, std::shared_ptr<ModelPluginInfo> pluginInfo,
                      const QColor& color, double size, ModelScene* scene);
    ~MeshModelImporter() override;

    void load() override;

protected:
    std::shared_ptr<OMesh> mesh;
    std::shared_ptr<ModelPluginInfo> pluginInfo;
    double size;
    QColor color;
};

}  // namespace ZEL
