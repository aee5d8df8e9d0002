/*
 * Turns a plug-in mesh into one sized, coloured, selected and visible model, and records it as the
 * importer's only model.
 */
#include "app/editing/MeshModelImporter.h"

#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

namespace ZEL {

MeshModelImporter::MeshModelImporter(std::shared_ptr<OMesh> mesh,
                                     std::shared_ptr<ModelPluginInfo> pluginInfo,
                                     const QColor& color, double size, ModelScene* scene)
    : ModelImporter(scene),
      mesh(std::move(mesh)),
      pluginInfo(std::move(pluginInfo)),
      size(size),
      color(color)
{
}

MeshModelImporter::~MeshModelImporter()
{
    pluginInfo.reset();
    mesh.reset();
}

void MeshModelImporter::load()
{
    if (!mesh || !scene)
        return;
    Model3D* model = scene->createModelSized(mesh, size, -1);
    if (!model)
        return;
    // Shared, so that the plug-in can edit the model again.
    model->setPluginInfo(pluginInfo);
    // The earlier selection is cleared first, so only the new model ends up selected.
    scene->deselectAll();
    model->setColor(importColor(color));
    model->setSelected(true);
    // Visible at once, unlike file imports, so it shows before any follow.
    model->setVisible(true);
    addLoaded(model);
}

}  // namespace ZEL
