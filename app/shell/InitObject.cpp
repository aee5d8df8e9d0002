#include "app/shell/InitObject.h"

#include "app/editing/OperationManager.h"
#include "app/online/LoginDlg.h"
#include "app/shell/MainWindow.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"

#include <QColor>
#include <QDir>
#include <QMessageBox>

namespace {

void showInformation(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, parent);
    // A path is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

InitObject::InitObject(ZEL::LoginDlg* loginDialog, const QStringList& arguments,
                       ZEL::ModelScene* scene, const QString& startDirectory)
    : QObject(nullptr)
    , m_loginDialog(loginDialog)
    , m_scene(scene)
    , m_arguments(arguments)
    , m_startDirectory(startDirectory)
{
    if (m_loginDialog) {
        connect(m_loginDialog, &ZEL::LoginDlg::signalFinishLogin, this,
                &InitObject::slotBeginInitMainwindow);
        connect(this, &InitObject::signalFinishInit, m_loginDialog, &QWidget::close);
    }
}

InitObject::~InitObject()
{
    delete m_mainWindow;
}

void InitObject::setInfoBox(InfoBox box)
{
    m_infoBox = std::move(box);
}

void InitObject::slotBeginInitMainwindow()
{
    if (m_mainWindow)
        return;
    m_mainWindow = new ZEL::MainWindow(m_scene, nullptr);
    if (m_scene)
        m_scene->mainWindow = m_mainWindow;
    m_mainWindow->setWindowTitle(tr("KORVI(TARVO)"));
    m_mainWindow->resize(int(1100 * uiScaleFactor()), int(700 * uiScaleFactor()));
    // The main window is up before the login dialog closes, so that the
    // dialog is never the last window and its closing never ends the
    // program.
    m_mainWindow->show();
    emit signalFinishInit();
    m_mainWindow->placeFloatingPanels();

    if (m_arguments.size() > 1) {
        const QString path = m_arguments.at(1);
        if (m_infoBox)
            m_infoBox(m_mainWindow, path);
        else
            showInformation(m_mainWindow, path);
        const QString file = m_startDirectory.isEmpty()
                                 ? path
                                 : QDir(m_startDirectory).absoluteFilePath(path);
        if (m_scene && m_scene->operationManager) {
            m_scene->operationManager->slotOpenFile(file, QColor(220, 220, 220, 255), 1);
            // The model lies on the plate with no drag under way: the view
            // draws in full, not in its fast mode for interaction.
            m_scene->renderMode = 1;
        }
    }
}
