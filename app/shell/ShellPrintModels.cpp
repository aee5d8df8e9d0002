#include "app/shell/ShellPrintModels.h"

#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/view/ModelScene.h"

using namespace ZEL;

QVector<AABB> ShellPrintModels::visibleModelBoxes() const
{
    QVector<AABB> boxes;
    if (!scene)
        return boxes;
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

void ShellPrintModels::importModel(const QString& path, const QColor& colour)
{
    if (scene && scene->operationManager)
        scene->operationManager->slot_load_file(path, colour);
}

void ShellPrintModels::keyReleased(int key, int modifiers)
{
    if (scene)
        scene->keyRelease(&key, modifiers);
}
