/*
 * Answers the design list's questions from the model scene, and returns 0 or false when there is
 * no scene or no operation manager.
 */
#include "app/shell/ShellDesignScene.h"

#include "app/editing/OperationManager.h"
#include "app/view/ModelScene.h"

using namespace ZEL;

int ShellDesignScene::visibleModelCount() const
{
    return scene ? scene->getModels(false).size() : 0;
}

bool ShellDesignScene::saveThumbnails(const QString& dir)
{
    return scene && scene->saveThumbnails(dir);
}

bool ShellDesignScene::saveProject(const QString& path)
{
    // 0 is the value writeModels passes when it writes every model, not only the selected ones.
    return scene && scene->operationManager && scene->operationManager->slot_save_file(path, 0);
}
