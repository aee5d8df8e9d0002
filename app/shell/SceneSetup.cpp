#include "app/shell/SceneSetup.h"

#include "app/editing/OperationManager.h"
#include "app/shell/QMessageDialog.h"
#include "app/view/ModelScene.h"

#include <memory>

namespace ZEL {

// Sets up a model scene with an operation manager and routes the manager's messages into
// QMessageDialog. A null scene is ignored. An existing manager is kept.
void setUpModelScene(ModelScene* scene)
{
    if (!scene)
        return;
    if (!scene->operationManager)
        scene->operationManager = std::make_shared<OperationManager>(scene);
    // The handler is a single process-wide setting, so each call installs the same handler again.
    installThemedOperationMessages();
}

void installThemedOperationMessages()
{
    // Each message gets one OK button and the alert icon. The box ignores the size and icon path
    // it is handed, and exec blocks until the box closes.
    OperationManager::setMessageHandler([](const QString& title, const QString& text, int width,
                                           int height, const QString& iconPath) {
        // The box frees itself when it is closed.
        auto* box = new QMessageDialog(1, 0, title, text, width, height, iconPath);
        box->layoutButtons();
        box->exec();
    });
}

}  // namespace ZEL
