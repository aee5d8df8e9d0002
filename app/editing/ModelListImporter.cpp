#include "app/editing/ModelListImporter.h"

#include "app/model/Model3D.h"
#include "app/editing/ModelImportInfo.h"
#include "app/model/Parsers.h"
#include "app/view/ModelScene.h"

namespace ZEL {

ModelListImporter::ModelListImporter(const QString& path, ModelScene* scene)
    : ModelImporter(scene), path(path)
{
}

ModelListImporter::~ModelListImporter() = default;

void ModelListImporter::load()
{
    models.clear();
    offsets.clear();
    if (!scene)
        return;
    scene->deselectAll();
    if (!scene->parsers)
        return;
    // The project reader makes the models hidden and selected, with their
    // colours, hole flags, saved world positions and groups.
    QList<Model3D*> read;
    if (!scene->parsers->read(path, read))
        return;
    for (Model3D* model : read)
        addLoaded(model);
}

std::shared_ptr<ModelImportInfo> ModelListImporter::finish()
{
    return makeRecord(false);
}

}  // namespace ZEL
