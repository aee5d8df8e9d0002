#pragma once

#include "app/editing/OperationInfo.h"

namespace ZEL {

class ModelScene;

// The undo record of an import: the models an importer brought into the
// scene. The import has already added and placed them when the record is
// pushed, so the operation manager pushes it without calling redo.
//
// Undo hides the models and redo shows them again; nothing is deleted, the
// models stay children of the scene (invisible models drop out of every
// list the scene hands out for drawing, picking and selection).
class ModelImportInfo : public OperationInfo {
public:
    explicit ModelImportInfo(ModelScene* scene);
    ~ModelImportInfo() override;

    // Makes every model of the record visible; true.
    bool redo() override;
    // Makes every model of the record invisible; true.
    bool undo() override;
    const char* description() const override;
};

}  // namespace ZEL
