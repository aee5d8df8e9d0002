// The main window's tool-bar handlers: each tool closes the panels of the
// others, then opens its own panel or runs its command on the selection.

#include "app/shell/MainWindow.h"

#include "app/editing/AlignDialog.h"
#include "app/editing/BooleanModelsInfo.h"
#include "app/editing/BasicOperationWidget.h"
#include "app/editing/CopyModelsDialog.h"
#include "app/editing/OperationManager.h"
#include "app/editing/SymmetrizeModelDialog.h"
#include "app/model/Model3D.h"
#include "app/model/Parser.h"
#include "app/model/Parsers.h"
#include "app/online/AccountInfoDialog.h"
#include "app/online/FeedbackDialog.h"
#include "app/online/LoginDlg.h"
#include "app/online/UserFolderName.h"
#include "app/online/UserInfoApi.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/shell/ColorAction.h"
#include "app/shell/ColorDialog.h"
#include "app/shell/MainwindowTitleBar.h"
#include "app/shell/MyWidget.h"
#include "app/shell/OptionsDialog.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PopupToolButton.h"
#include "app/shell/QMessageDialog.h"
#include "app/shell/ShellPrintModels.h"
#include "app/shell/ShellResources.h"
#include "app/shell/SidebarToolBox.h"
#include "app/shell/ShellDesignScene.h"
#include "app/shell/WarehouseToolBox.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"
#include "common/plugin/PluginInterface.h"
#include "common/view/RenderWidget.h"

#include <QAction>
#include <QBitmap>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ZEL {

void MainWindow::slotMoveTool()
{
    // Each transform tool runs release() and then switches the operation panel. The three tools
    // differ only in the element type they hand over: 2 for move, 3 for rotate, 4 for scale, as
    // these slots pair them.
    release();
    operationPanel->slotElementTypeChanged(2);
}

void MainWindow::slotRotateTool()
{
    release();
    operationPanel->slotElementTypeChanged(3);
}

void MainWindow::slotScaleTool()
{
    release();
    operationPanel->slotElementTypeChanged(4);
}

void MainWindow::slotCopyTool()
{
    // The manager is flagged as having a parameter dialog open before slotCopyModes shows the copy
    // dialog. Without a manager the dialog is still shown, sized from an empty box.
    release();
    if (OperationManager* manager = operationManager())
        manager->setParameterDialogOpen(true);
    slotCopyModes();
}

void MainWindow::slotSymmetrizeTool()
{
    // This follows the same order as the copy tool: flag the manager, then show and seed the
    // symmetrize dialog.
    release();
    if (OperationManager* manager = operationManager())
        manager->setParameterDialogOpen(true);
    slotSymmetrizeModes();
}

void MainWindow::slotAdvancedAlignTool()
{
    // This tool skips release(). Like slotButtonClicked(true), it suppresses the operation panel
    // and closes the edit dialogs, then asks the manager for the align parameters.
    operationPanel->setSuppressed(true);
    closeEditDialogs();
    if (OperationManager* manager = operationManager())
        manager->slotParameterAlignModels();
}

void MainWindow::slotRemoveTool(QString text)
{
    release();
    OperationManager* manager = operationManager();
    if (!manager)
        return;
    // The entry's text is compared with the translated labels, so the menu must use the same tr()
    // strings. Any other text does nothing beyond release().
    if (text == tr("Remove"))
        manager->remove();
    else if (text == tr("remove all"))
        manager->removeAllModels();
}

void MainWindow::slotBooleanTool(QString text)
{
    release();
    OperationManager* manager = operationManager();
    if (!manager)
        return;
    // The entry's text names the operation; the manager takes its kind.
    if (text == tr("Union"))
        manager->slotEndBooleanOperation(OperationManager::BooleanUnion, true);
    else if (text == tr("Substruct"))
        manager->slotEndBooleanOperation(OperationManager::BooleanSubtraction, true);
    else if (text == tr("Intersection"))
        manager->slotEndBooleanOperation(OperationManager::BooleanIntersection, true);
}

void MainWindow::slotBooleanMinusTool(bool checked)
{
    release();
    if (OperationManager* manager = operationManager())
        manager->slotBeginBooleanMinusOperation(checked);
}

void MainWindow::slotGroupTool()
{
    release();
    if (OperationManager* manager = operationManager())
        manager->slotGroupModels();
}

void MainWindow::slotUngroupTool(QString text)
{
    release();
    OperationManager* manager = operationManager();
    if (!manager)
        return;
    // The text is matched against translated labels, as in the remove tool. Unknown text leaves
    // the groups as they are.
    if (text == tr("UnGroup"))
        manager->slotUnGroupModels();
    else if (text == tr("Totally UnGroup"))
        manager->slotTotalUngroup();
}

void MainWindow::slotColorTool()
{
    release();
    colorDialog->show();
    // The dialog is placed by the window's top-left corner in screen coordinates plus the window
    // width. With the window at (100, 50), it gets execAt(100, 50, width()).
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    colorDialog->execAt(corner.x(), corner.y(), width());
}

void MainWindow::slotButtonClicked(bool suppress)
{
    // Tool buttons that need no release() use this slot. The panel's suppression follows the flag,
    // and any open edit dialog is closed.
    operationPanel->setSuppressed(suppress);
    closeEditDialogs();
}

void MainWindow::slotCopyModes()
{
    OperationManager* manager = operationManager();
    copyDialog->setVisible(true);
    const AABB box = manager ? manager->selectionBox() : AABB();
    // This is the selection's extent per axis. The preview spaces copies 5 units beyond it, so a
    // 10 x 20 x 30 box gives offsets 15, 25 and 35.
    const Vec3 size = box.max - box.min;
    copyDialog->slotInit(size);
    if (scene) {
        // The scene's preview flag is set before it receives the parameters.
        scene->renderCopyPresee = true;
        scene->slotGetCopyParam(1, 0, 1, size.raw(0) + 5, size.raw(1) + 5, size.raw(2) + 5);
    }
}

void MainWindow::slotSymmetrizeModes()
{
    OperationManager* manager = operationManager();
    symmetrizeDialog->setVisible(true);
    AABB box;
    if (manager) {
        // The box is the union of every selected model's bounding box. A selection spanning
        // (0,0,0) to (10,20,4) gives the plane centre (5,10,2).
        for (Model3D* model : manager->selectedModels())
            box.extend(model->boundingBox());
    }
    // An empty box keeps its zero corners: the plane centre is the origin.
    symmetrizeDialog->setPlaneCenter((box.min + box.max) * 0.5);
    // Inputs are reset and the current plane is re-applied before the scene reads center, axis and
    // distance from the dialog. That way the scene gets the values for the new centre.
    symmetrizeDialog->resetInputs();
    symmetrizeDialog->slotPlaneChange(symmetrizeDialog->planeIndex());
    if (scene) {
        scene->showSymmPlane = true;
        scene->slotGetSymmCenter(symmetrizeDialog->center, symmetrizeDialog->axis,
                                 symmetrizeDialog->distance);
    }
}

}  // namespace ZEL
