/*
 * Loads a mesh file as one selected model, hidden until the importer's first follow shows it under
 * the mouse, and finishes with a record that leaves the selection as it is.
 */
#include "app/editing/ModelFileImporter.h"

#include "app/model/Model3D.h"
#include "app/editing/ModelImportInfo.h"
#include "app/view/ModelScene.h"

namespace ZEL {

ModelFileImporter::ModelFileImporter(const QString& path, const QColor& color, ModelScene* scene)
    : ModelImporter(scene), path(path), color(color)
{
}

ModelFileImporter::~ModelFileImporter() = default;

void ModelFileImporter::load()
{
    if (!scene)
        return;
    // recentre, set through setRecenter, goes to the loader. A failed load leaves the importer's
    // lists empty, so finish returns null.
    Model3D* model = scene->loadModelFile(path, -1, recentre);
    if (!model)
        return;
    scene->deselectAll();
    model->setColor(importColor(color));
    model->setSelected(true);
    // Shown at the first follow, under the mouse.
    model->setVisible(false);
    addLoaded(model);
}

std::shared_ptr<ModelImportInfo> ModelFileImporter::finish()
{
    return makeRecord(false);
}

}  // namespace ZEL
