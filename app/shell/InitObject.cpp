#include "app/shell/InitObject.h"

#include "app/editing/OperationManager.h"
#include "app/online/LoginDlg.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMessageDialog.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

// A standard information box over the main window with no title and one OK
// button, waited for. The path is shown as plain text, never as markup, and
// may break after each separator so that a long one wraps inside the box.
void showInformation(QWidget* parent, const QString& path)
{
    QMessageBox box(QMessageBox::Information, QString(),
                    QMessageDialog::wrappableAtSlashes(path), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

InitObject::InitObject(ZEL::LoginDlg* loginDialog, const QStringList& arguments,
                       ZEL::ModelScene* scene, const QString& startDirectory)
    : QObject(nullptr)
    , loginWindow(loginDialog)
    , modelScene(scene)
    , commandLine(arguments)
    , startFolder(startDirectory)
{
    if (loginWindow) {
        connect(loginWindow, &ZEL::LoginDlg::signalFinishLogin, this,
                &InitObject::slotBeginInitMainwindow);
        connect(this, &InitObject::signalFinishInit, loginWindow, &QWidget::close);
    }
}

InitObject::~InitObject()
{
    delete createdMainWindow;
}

void InitObject::setInfoBox(InfoBox box)
{
    infoBox = std::move(box);
}

QPoint InitObject::placeOnScreen(const QSize& window, const QRect& area)
{
    return QPoint(area.left() + std::max(0, (area.width() - window.width()) / 2),
                  area.top() + std::max(0, (area.height() - window.height()) / 2));
}

void InitObject::slotBeginInitMainwindow()
{
    if (createdMainWindow)
        return;
    createdMainWindow = new ZEL::MainWindow(modelScene, nullptr);
    if (modelScene)
        modelScene->mainWindow = createdMainWindow;
    createdMainWindow->setWindowTitle(tr("KORVI(TARVO)"));
    createdMainWindow->resize(int(1100 * uiScaleFactor()), int(700 * uiScaleFactor()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        createdMainWindow->move(
            placeOnScreen(createdMainWindow->frameGeometry().size(), screen->availableGeometry()));
    // The main window is up before the login dialog closes, so that the
    // dialog is never the last window and its closing never ends the
    // program.
    createdMainWindow->show();
    emit signalFinishInit();
    createdMainWindow->placeFloatingPanels();

    if (commandLine.size() > 1) {
        const QString path = commandLine.at(1);
        if (infoBox)
            infoBox(createdMainWindow, path);
        else
            showInformation(createdMainWindow, path);
        const QString file = startFolder.isEmpty()
                                 ? path
                                 : QDir(startFolder).absoluteFilePath(path);
        if (modelScene && modelScene->operationManager) {
            modelScene->operationManager->slotOpenFile(file, QColor(220, 220, 220, 255), 1);
            // The model lies on the plate with no drag under way: the view
            // draws in full, not in its fast mode for interaction.
            modelScene->renderMode = 1;
        }
    }
    // A program folder that lacks its own data files says so.
    createdMainWindow->reportMissingDataFiles();
}
