/*
 * Adapts the model scene for the print tab. Each call checks for a missing scene or operation
 * manager and answers empty, 0 or false. Saving and importing go through the operation manager.
 * takeModels instead copies the models now and returns a writer that uses only those copies.
 */
#include "app/shell/ShellPrintModels.h"

#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/model/Parsers.h"
#include "app/view/ModelScene.h"

#include <memory>
#include <vector>

using namespace ZEL;

QVector<AABB> ShellPrintModels::visibleModelBoxes() const
{
    QVector<AABB> boxes;
    if (!scene)
        return boxes;
    // Passing false lists all visible models, not only the selected ones.
    for (Model3D* model : scene->getModels(false))
        boxes.append(model->boundingBox());
    return boxes;
}

int ShellPrintModels::selectedModelCount() const
{
    return scene ? scene->getModels(true).size() : 0;
}

bool ShellPrintModels::writeModels(const QString& path, bool selectedOnly)
{
    if (!scene || !scene->operationManager)
        return false;
    return scene->operationManager->slot_save_file(path, selectedOnly ? 1 : 0);
}

PrintModelSource::ModelWriter ShellPrintModels::takeModels(bool selectedOnly)
{
    if (!scene)
        return nullptr;
    // The copies are held by a shared_ptr so that the returned function can be copied and each
    // copy reaches the same snapshot. The snapshot lives as long as any copy of the writer.
    auto copies = std::make_shared<std::vector<std::unique_ptr<Model3D>>>();
    for (Model3D* model : scene->getModels(selectedOnly))
        copies->push_back(std::make_unique<Model3D>(*model, nullptr));
    return [copies](const QString& path) {
        QList<Model3D*> models;
        for (const auto& model : *copies)
            models.append(model.get());
        // A parser with no parent is made for each write, so the writer does not depend on the
        // scene's objects.
        Parsers parsers(nullptr);
        return parsers.write(path, models);
    };
}

void ShellPrintModels::importModel(const QString& path, const QColor& colour)
{
    if (scene && scene->operationManager)
        scene->operationManager->slot_load_file(path, colour);
}

void ShellPrintModels::keyReleased(int key, int modifiers)
{
    // The key is this function's own copy, so anything the scene does through the pointer does not
    // reach the caller.
    if (scene)
        scene->keyRelease(&key, modifiers);
}
