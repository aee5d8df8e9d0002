/*
 * Implements the import record, whose undo and redo only switch the visibility of its models.
 */
#include "app/editing/ModelImportInfo.h"

namespace ZEL {

ModelImportInfo::ModelImportInfo(ModelScene* scene) : OperationInfo(scene)
{
    // Tagged as an import at construction, before any model is added.
    setType(TypeImport);
}

ModelImportInfo::~ModelImportInfo() = default;

bool ModelImportInfo::redo()
{
    // Null entries in modelSet are skipped rather than stopping the loop.
    for (Model3D* model : modelSet) {
        if (model)
            model->setVisible(true);
    }
    return true;
}

bool ModelImportInfo::undo()
{
    for (Model3D* model : modelSet) {
        if (model)
            model->setVisible(false);
    }
    return true;
}

const char* ModelImportInfo::description() const
{
    return "ModelFileImportInfo: ";
}

}  // namespace ZEL
