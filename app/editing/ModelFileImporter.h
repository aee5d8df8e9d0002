#pragma once

#include "app/editing/ModelImporter.h"

#include <QColor>
#include <QString>

namespace ZEL {

// Imports the first model of a mesh file (STL, OBJ, PLY, OFF and the other
// formats of the parser registry) in a given colour. The model is selected
// and stays hidden until the first follow.
class ModelFileImporter : public ModelImporter {
public:
    ModelFileImporter(const QString& path, const QColor& color, ModelScene* scene);
    ~ModelFileImporter() override;

    void load() override;
    // The record; the selection stays as loading made it.
    std::shared_ptr<ModelImportInfo> finish() override;

protected:
    QString path;
    QColor color;
};

}  // namespace ZEL
