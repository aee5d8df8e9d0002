// The main window's files: the import and export dialogs, files dropped on
// the window, the auto-save ring and its restore menu, the save prompt on
// closing, and the help and about entries.

#include "app/shell/MainWindow.h"

#include "app/editing/OperationManager.h"
#include "app/model/Model3D.h"
#include "app/model/Parsers.h"
#include "app/online/BrowserPage.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/shell/AutoSaveRing.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/PresetsWidget.h"
#include "app/shell/QMessageDialog.h"
#include "app/view/ModelScene.h"
#include "common/meshfile/RegularFile.h"
#include "common/messages/MessagesLog.h"
#include "common/view/RenderWidget.h"
#include "common/widgets3d/CubeWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace ZEL {

namespace {

const QString kImportFilter = QStringLiteral("3d model (*tvm *stl *stlb *obj)");
const QString kExportFilter =
    QStringLiteral("TVM Files (*.tvm);;OBJ Files (*.obj);;STL Files (*.stl);;");
const QString kHintIcon = QStringLiteral(":/toolbar/fix");
const QString kVersion = QStringLiteral("2019.05.20");
const QColor kWhite(255, 255, 255);
const QColor kDroppedColor(150, 150, 150);
// Object name of the report of a failed auto-save, so that repeated
// failures do not stack reports.
const QString kAutoSaveReportName = QStringLiteral("AutoSaveFailed");
// Object name of the report of a file that could not be opened; a new one
// replaces the last.
const QString kFileProblemName = QStringLiteral("FileProblem");

// The local path of the dropped model file: the first URL of the drag, when
// its file name ends in exactly ".tvm", ".stl" or ".obj" and it names a
// local file; otherwise empty.
QString droppedModelPath(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(QStringLiteral("text/uri-list")))
        return QString();
    // The first local file whose suffix is exactly one the program opens.
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString name = url.fileName(QUrl::FullyDecoded);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString suffix = name.mid(dot + 1);
        if (suffix == QLatin1String("tvm") || suffix == QLatin1String("stl")
            || suffix == QLatin1String("obj"))
            return url.toLocalFile();
    }
    return QString();
}

template <typename T>
void addBytes(QCryptographicHash& hash, const T& value)
{
    hash.addData(reinterpret_cast<const char*>(&value), int(sizeof value));
}

// A fingerprint of what an auto-save would write: every visible model (its
// mesh, transform, colour, hole flag and group) and the state of the undo
// history, through which every edit passes. Empty for an empty scene that
// was never edited.
QByteArray sceneState(ModelScene* scene, OperationManager* manager)
{
    const QList<Model3D*> models = scene ? scene->getModels(false) : QList<Model3D*>();
    const bool edited = manager && (!manager->undoList.isEmpty() || !manager->redoList.isEmpty());
    if (models.isEmpty() && !edited)
        return QByteArray();

    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (Model3D* model : models) {
        addBytes(hash, quintptr(model));
        const std::shared_ptr<OMesh> mesh = model->getMesh();
        addBytes(hash, quintptr(mesh.get()));
        addBytes(hash, qint64(mesh ? mesh->n_vertices() : 0));
        addBytes(hash, qint64(mesh ? mesh->n_faces() : 0));
        const double* rotation = model->rotation.data();
        hash.addData(reinterpret_cast<const char*>(rotation), int(16 * sizeof(double)));
        for (int i = 0; i < 3; ++i) {
            addBytes(hash, model->translation.raw(i));
            addBytes(hash, model->scale.raw(i));
        }
        const Vec4 color = model->getColor();
        for (int i = 0; i < 4; ++i)
            addBytes(hash, color.raw(i));
        addBytes(hash, model->isHole());
        addBytes(hash, model->getGroupId());
        addBytes(hash, quintptr(model->rootGroup()));
    }
    if (manager) {
        addBytes(hash, manager->undoList.size());
        addBytes(hash, manager->redoList.size());
        addBytes(hash, quintptr(manager->undoList.isEmpty() ? nullptr
                                                            : manager->undoList.last().get()));
        addBytes(hash, quintptr(manager->redoList.isEmpty() ? nullptr
                                                            : manager->redoList.last().get()));
    }
    return hash.result();
}

// A button appended to a message dialog's own list.
QPushButton* addButton(QMessageDialog* box, const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(text, box);
    button->setObjectName(objectName);
    box->buttons.append(button);
    return button;
}

// Tells the user that the models could not be saved to path.
void reportSaveFailure(const QString& path)
{
    auto* box = new QMessageDialog(
        1, 0, MainWindow::tr("Hint"),
        MainWindow::tr("The models could not be saved to %1.").arg(QDir::toNativeSeparators(path)),
        300, 150, kHintIcon);
    box->layoutButtons();
    box->exec();
}

// Tells the user how many hole models a mesh file export left out.
void reportLeftOut(MainWindow* window, ModelScene* scene, const QString& path)
{
    const int holes = scene && scene->parsers ? scene->parsers->lastLeftOut() : 0;
    if (holes <= 0)
        return;
    auto* box = new QMessageDialog(
        1, 0, MainWindow::tr("Hint"),
        MainWindow::tr("%n hole model(s) left out of %1: holes cut other models and are not "
                       "printed.",
                       nullptr, holes)
            .arg(QFileInfo(path).fileName()),
        340, 170, kHintIcon);
    box->setObjectName(QStringLiteral("HolesLeftOut"));
    box->setParent(window, box->windowFlags());
    box->setWindowModality(Qt::NonModal);
    box->layoutButtons();
    box->show();
}

}  // namespace

// --- import and export ---

void MainWindow::slotOpenFileDialog()
{
    OperationManager* manager = operationManager();
    if (manager)
        emit manager->signalButtonClicked(false);
    const QString path =
        FileDialogs::getOpenFileName(nullptr, tr("Import Model..."), openDir, kImportFilter);
    if (path.isEmpty())
        return;
    openForPlacement(path, kWhite);
    openDir = QFileInfo(path).absolutePath();
}

void MainWindow::slotSaveFileDialog()
{
    OperationManager* manager = operationManager();
    if (manager)
        emit manager->signalButtonClicked(false);
    if (!scene || scene->getModels(false).isEmpty()) {
        auto* box = new QMessageDialog(0, 0, tr("Hint"), tr("Please Load Models..."), 200, 150,
                                       kHintIcon);
        connect(addButton(box, tr("OK"), QStringLiteral("OK")), &QPushButton::clicked, box,
                &QDialog::close);
        connect(addButton(box, tr("Cancel"), QStringLiteral("CANCEL")), &QPushButton::clicked,
                box, &QDialog::close);
        box->layoutButtons();
        box->exec();
        return;
    }
    if (scene->getModels(true).isEmpty()) {
        slotSaveAll();
        return;
    }
    auto* box =
        new QMessageDialog(0, 0, tr("Hint"), tr("Do you want to save all?"), 300, 200, kHintIcon);
    connect(addButton(box, tr("OK"), QStringLiteral("DEFAULT")), &QPushButton::clicked, box,
            [this, box] {
                slotSaveAll();
                box->close();
            });
    connect(addButton(box, tr("Cancel,Only save selected"), QStringLiteral("OK")),
            &QPushButton::clicked, box, [this, box] {
                slotSaveSelected();
                box->close();
            });
    connect(addButton(box, tr("Cancel"), QStringLiteral("CANCEL")), &QPushButton::clicked, box,
            &QDialog::close);
    box->layoutButtons();
    box->exec();
}

void MainWindow::slotSaveAll(QCloseEvent* e)
{
    const QString path = FileDialogs::getSaveFileName(this, tr("Export Model..."), saveDir,
                                                      kExportFilter);
    if (path.isEmpty()) {
        // A cancelled dialog keeps the window open.
        if (e)
            e->ignore();
        return;
    }
    OperationManager* manager = operationManager();
    if (!manager || !manager->slot_save_file(path, 0)) {
        // Nothing was saved: the window stays so that no work is lost.
        if (e)
            e->ignore();
        reportSaveFailure(path);
        return;
    }
    saveDir = QFileInfo(path).absolutePath();
    reportLeftOut(this, scene, path);
}

void MainWindow::slotSaveAll()
{
    slotSaveAll(nullptr);
}

void MainWindow::slotSaveSelected()
{
    const QString path = FileDialogs::getSaveFileName(this, tr("Export Model..."), saveDir,
                                                      kExportFilter);
    if (path.isEmpty())
        return;
    OperationManager* manager = operationManager();
    if (!manager || !manager->slot_save_file(path, 1)) {
        reportSaveFailure(path);
        return;
    }
    saveDir = QFileInfo(path).absolutePath();
    reportLeftOut(this, scene, path);
}

void MainWindow::reportFileProblem(const QString& message)
{
    logShownMessage(tr("Hint"), message);
    if (QMessageDialog* old = findChild<QMessageDialog*>(kFileProblemName)) {
        old->setObjectName(QString());  // deleted later; the name goes to the new box
        old->close();
    }
    auto* box = new QMessageDialog(1, 0, tr("Hint"), message, 360, 170, kHintIcon);
    box->setObjectName(kFileProblemName);
    box->setParent(this, box->windowFlags());
    box->setWindowModality(Qt::NonModal);
    box->layoutButtons();
    box->show();
}

QStringList MainWindow::reportMissingDataFiles()
{
    QStringList missing;
    if (!RegularFile(CubeWidget::defaultFile()).isOpen())
        missing << QFileInfo(CubeWidget::defaultFile()).absoluteFilePath();
    const QDir library(PresetsWidget::libraryFolder());
    if (!library.exists())
        missing << library.absolutePath();
    if (!missing.isEmpty())
        reportFileProblem(tr("These files of the program could not be opened:") + QLatin1Char('\n')
                          + missing.join(QLatin1Char('\n')));
    return missing;
}

// --- auto-save ring ---

void MainWindow::autoSave(bool t)
{
    if (!t)
        return;
    OperationManager* manager = operationManager();
    qint64 faces = 0;
    if (scene) {
        for (Model3D* model : scene->getModels(false))
            faces += model->faceCount();
    }

    // A scene unchanged since the last auto-save (an idle or empty run
    // among them) is not written again, so that it never pushes the saves
    // of earlier runs out of the ring.
    const QByteArray state = sceneState(scene, manager);
    if (state != autoSavedState) {
        const AutoSaveRing ring(autoSaveDir);
        const AutoSaveRing::Result result = ring.save(
            [manager](const QString& path) { return manager && manager->slot_save_file(path, 0); },
            QDateTime::currentDateTime());
        if (result.written)
            autoSavedState = state;
        if (!result.ok) {
            // One report at a time: a timer-driven failure must not pile
            // up windows while the user is away.
            if (!findChild<QMessageDialog*>(kAutoSaveReportName)) {
                logShownMessage(tr("Hint"), result.error);
                auto* box = new QMessageDialog(1, 0, tr("Hint"), result.error, 300, 150,
                                               kHintIcon);
                box->setObjectName(kAutoSaveReportName);
                box->setParent(this, box->windowFlags());
                box->setWindowModality(Qt::NonModal);
                box->layoutButtons();
                box->show();
            }
        }
    }
    autoSaveTimer->setInterval(AutoSaveRing::intervalFor(faces));
}

void MainWindow::autoSave()
{
    autoSave(true);
}

void MainWindow::updateAutoSaveMenu()
{
    autoSaveMenu->clear();
    // Enabled as soon as the folder lists a file of the ring's pattern, also
    // one whose name has too few parts to make an entry.
    int listed = 0;
    const QList<AutoSaveRing::Entry> entries = AutoSaveRing(autoSaveDir).entries(&listed);
    autoSaveMenu->setEnabled(listed > 0);
    for (const AutoSaveRing::Entry& entry : entries) {
        const QStringList& p = entry.parts;
        const QString text = p.at(1) + tr("year") + p.at(2) + tr("month") + p.at(3) + tr("day")
                             + p.at(4) + QLatin1Char(':') + p.at(5);
        QAction* action = autoSaveMenu->addAction(text);
        action->setProperty("index", entry.slot);
        action->setProperty("path", entry.path);
        // Each entry opens its own file, also when two files share a slot.
        const QString path = entry.path;
        connect(action, &QAction::triggered, this,
                [this, path] { openForPlacement(path, kWhite); });
    }
}

// --- closing ---

void MainWindow::closeEvent(QCloseEvent* e)
{
    // With models present the user is asked, also when they were saved
    // before.
    if (!scene || scene->getModels(false).isEmpty()) {
        e->accept();
        return;
    }
    e->accept();
    // Only "Yes" and "No" let the window close; Cancel, the title bar's
    // close button and Escape all keep it open.
    bool answered = false;
    auto* box = new QMessageDialog(0, 0, tr("Hint"),
                                   tr("Do you want to save  Models before closing the window?"),
                                   300, 150, kHintIcon);
    connect(addButton(box, tr("Cancel"), QStringLiteral("DEFAULT")), &QPushButton::clicked, box,
            [e, box] {
                e->ignore();
                box->close();
            });
    connect(addButton(box, tr("Yes"), QStringLiteral("OK")), &QPushButton::clicked, box,
            [this, e, box, &answered] {
                answered = true;
                slotSaveAll(e);
                box->close();
            });
    connect(addButton(box, tr("No"), QStringLiteral("CANCEL")), &QPushButton::clicked, box,
            [box, &answered] {
                answered = true;
                box->close();
            });
    box->layoutButtons();
    box->exec();
    if (!answered)
        e->ignore();
}

// --- drag and drop ---

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedModelPath(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppedModelPath(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Further files of the drop are ignored.
    openForPlacement(path, kDroppedColor);
}

void MainWindow::openForPlacement(const QString& path, const QColor& color)
{
    OperationManager* manager = operationManager();
    if (!manager)
        return;
    manager->slotOpenFile(path, color, 0);
    if (renderWidget)
        renderWidget->update();
}

// --- help and about ---

void MainWindow::slotShowHelp(bool)
{
    const QString web = ServiceAddresses::fromEnvironment().web;
    BrowserPage::open(QUrl(ServiceAddresses::join(web, QLatin1String(ServicePaths::HelpPage))),
                      tr("Help"), tr("No web browser could open the help. Its address is:"));
}

void MainWindow::slotShowAbout(bool)
{
    const QString web = ServiceAddresses::fromEnvironment().web;
    // The version, the maker and the address, two breaks between each; the
    // box grows to hold every line.
    const QString text =
        QStringLiteral("%1 <b>%2</b><br><br>%3<br><br>%4 <a href=\"%5\">%6</a>")
            .arg(tr("Version:").toHtmlEscaped(), kVersion,
                 tr("TARVO is made by the TARVO team.").toHtmlEscaped(),
                 tr("follow:").toHtmlEscaped(),
                 ServiceAddresses::join(web, QLatin1String(ServicePaths::HomePage)).toHtmlEscaped(),
                 web.toHtmlEscaped());
    QMessageDialog box(1, 1, tr("About TARVO"), QString(), 300, 200, QString());
    box.setAttribute(Qt::WA_DeleteOnClose, false);
    box.setMessageFormat(Qt::RichText);
    box.messageLabel()->setText(text);
    box.layoutButtons();
    box.exec();
}

}  // namespace ZEL
