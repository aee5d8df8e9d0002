/*
 * Runs the print tab's side bar, whose buttons and menu open the settings dialogs, start slicing,
 * open G-code files and generate supports. Slicing is one pipeline. slotRunSlicing checks the
 * visible models against the machine and writes them as STL, on a helper thread when the source
 * hands them over. startSlicer then runs the slicer on that file, and its standard-error lines go
 * to the slicing dialog. Finally, slotFinishSlicing hands the G-code to the panel or ends the run
 * through stopSlicing. slicing() is the shared busy test, and cancelled marks a stop the user
 * asked for. Supports are made on their own thread and imported as a new model.
 */
#include "app/print/SideBarGCodeWidget.h"

#include "app/print/Config.h"
#include "app/print/ConfigDialog.h"
#include "app/print/GCodePanel.h"
#include "app/print/PrintModelSource.h"
#include "app/print/SlicerProcess.h"
#include "app/print/SlicerRefusal.h"
#include "app/print/SlicingDialog.h"
#include "app/print/Support.h"
#include "app/print/SupportDialog.h"
#include "app/print/SupportGeneratorThread.h"
#include "common/messages/MessageSink.h"
#include "common/messages/MessagesLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

// Q_INIT_RESOURCE has to be used outside any namespace; the tab's pictures
// live in this static library.
static void initPrintResources()
{
    // Registers the resources built into this library; without it a static build finds none of the
    // tab's pictures.
    Q_INIT_RESOURCE(print);
}

namespace {

// The tab's pictures are 80 x 80, so a 100 x 120 button holds one with its
// text under it.
constexpr int iconSide = 80;

// A picture of the tab, read as an image drawn at its shown size.
QIcon tabIcon(const QString& name)
{
    // setScaledSize makes the reader decode the picture directly at 80 x 80, whatever its stored
    // size. A name with no resource gives a null image and so an empty icon.
    QImageReader reader(QStringLiteral(":/sidebargcodewidget/") + name);
    reader.setScaledSize(QSize(iconSide, iconSide));
    return QIcon(QPixmap::fromImage(reader.read()));
}

QToolButton* toolButton(const QString& text, const QString& tip, const QString& icon,
                        QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setIcon(tabIcon(icon));
    b->setIconSize(QSize(iconSide, iconSide));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

}  // namespace

SideBarGCodeWidget::SideBarGCodeWidget(PrintModelSource* models, QWidget* parent)
    : QWidget(parent), models(models)
{
    // The resources must be registered before the first tabIcon call below.
    initPrintResources();
    setObjectName(QStringLiteral("SideBarGCodeWidget"));
    gcodeDir = Config::gcodeDir();
    // mkpath creates the G-code directory and any missing parents, and also succeeds when the
    // directory already exists.
    QDir().mkpath(gcodeDir);
    slicerProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/CuraEngine");

    // The settings are loaded, from the file in the G-code directory, before the dialogs below are
    // made.
    Config::instance();
    Config::initSettings();
    Config::loadFromFile(gcodeDir + Config::settingsFileName());

    machineConfigDialog = new ConfigDialog(QStringLiteral("machine"), this);
    basicConfigDialog = new ConfigDialog(QStringLiteral("basic"), this);
    advancedConfigDialog = new ConfigDialog(QStringLiteral("advanced"), this);
    expertConfigDialog = new ConfigDialog(QStringLiteral("expert"), this);
    supportConfigDialog = new ConfigDialog(QStringLiteral("support"), this);
    // The dialogs stay frameless top-level windows: their own title bar
    // shows these titles.
    machineConfigDialog->setWindowTitle(tr("machine"));
    basicConfigDialog->setWindowTitle(tr("basic"));
    advancedConfigDialog->setWindowTitle(tr("advanced"));
    expertConfigDialog->setWindowTitle(tr("expert"));
    supportConfigDialog->setWindowTitle(tr("support"));
    // Ok in the support dialog starts a support run.
    connect(supportConfigDialog, &ConfigDialog::okButtonClicked, this,
            &SideBarGCodeWidget::slotGenerateSupport);

    supportThread = new ZEL::SupportGeneratorThread(this);
    // The slot runs on the GUI thread: finished is sent from the worker thread, so the automatic
    // connection queues it.
    connect(supportThread, &QThread::finished, this,
            &SideBarGCodeWidget::slotFinishGeneratingSupport);
    supportDialog = new ZEL::SupportDialog(this);
    supportDialog->setWindowFlags(Qt::Dialog);
    connect(supportThread->support, &ZEL::Support::signal_init, supportDialog,
            &ZEL::SupportDialog::slot_init);
    connect(supportThread->support, &ZEL::Support::signal_set_pos, supportDialog,
            &ZEL::SupportDialog::slot_set_pos);
    connect(supportThread->support, &ZEL::Support::signal_finish, supportDialog,
            &ZEL::SupportDialog::slot_finish);

    slicerProcess = new SlicerProcess(this);
    slicerProcess->setReadChannel(QProcess::StandardError);
    connect(slicerProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SideBarGCodeWidget::slotFinishSlicing);
    connect(slicerProcess, &QProcess::readyReadStandardError, this,
            &SideBarGCodeWidget::slotReadFromSlicingProcess);
    // Only a start failure is handled here; a crash or a failed run still ends through finished
    // and slotFinishSlicing.
    connect(slicerProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            stopSlicing(tr("The slicer %1 cannot be started: %2")
                            .arg(slicerProgram, slicerProcess->errorString()));
    });

    // Settings section.
    auto* settingTitle = new QLabel(tr("Setting"), this);
    settingTitle->setObjectName(QStringLiteral("SubTitle"));
    auto* settingGroup = new QGroupBox(this);
    settingGroup->setObjectName(QStringLiteral("SettingGroup"));
    auto* settingGrid = new QGridLayout(settingGroup);
    settingGrid->setAlignment(Qt::AlignHCenter);
    auto* machine = toolButton(tr("machine"), tr("machine setting"), QStringLiteral("machine"), settingGroup);
    auto* basic = toolButton(tr("basic"), tr("basic setting"), QStringLiteral("basic"), settingGroup);
    auto* advanced = toolButton(tr("advanced"), tr("advanced setting"), QStringLiteral("advanced"), settingGroup);
    auto* expert = toolButton(tr("expert"), tr("expert setting"), QStringLiteral("expert"), settingGroup);
    for (QToolButton* b : {machine, basic, advanced})
        b->setFixedSize(100, 120);
    settingGrid->addWidget(machine, 0, 0);
    settingGrid->addWidget(basic, 0, 1);
    settingGrid->addWidget(advanced, 1, 0);
    settingGrid->addWidget(expert, 1, 1);
    connect(machine, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenMachineConfigDialog);
    connect(basic, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenBasicConfigDialog);
    connect(advanced, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenAdvancedConfigDialog);
    connect(expert, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenExpertConfigDialog);

    // Slice section, with the supports beside the slicer.
    auto* sliceTitle = new QLabel(tr("Slice"), this);
    sliceTitle->setObjectName(QStringLiteral("SubTitle"));
    auto* sliceGroup = new QGroupBox(this);
    sliceGroup->setObjectName(QStringLiteral("SettingGroup"));
    auto* sliceGrid = new QGridLayout(sliceGroup);
    sliceGrid->setAlignment(Qt::AlignHCenter);
    auto* slice = toolButton(tr("Slice"), tr("slice tooltip"), QStringLiteral("slice"), sliceGroup);
    slice->setObjectName(QStringLiteral("SliceButton"));
    auto* support = toolButton(tr("Support"), tr("Generate supports for the selected models"),
                               QStringLiteral("support"), sliceGroup);
    support->setObjectName(QStringLiteral("SupportButton"));
    sliceGrid->addWidget(slice, 0, 0);
    sliceGrid->addWidget(support, 0, 1);
    connect(slice, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenSlicingDialog);
    connect(support, &QToolButton::clicked, this, &SideBarGCodeWidget::slotOpenSupportConfigDialog);

    // The "3DPrint" menu opens from a button beside the first title.
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("PrintMenuButton"));
    menuButton->setText(tr("3DPrint"));
    menuButton->setToolTip(tr("Print commands"));
    // The program's menu picture (registered by the shell; none in tests).
    menuButton->setIcon(QIcon(QStringLiteral(":/toolbar/file")));
    menuButton->setIconSize(QSize(16, 16));
    menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    menuButton->setAutoRaise(true);
    // Hides the drop-down arrow that the menu would otherwise add to the button.
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    buildPrintMenu(menuButton);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 4, 0);
    header->addWidget(settingTitle, 0, Qt::AlignLeft | Qt::AlignTop);
    header->addStretch(1);
    header->addWidget(menuButton, 0, Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addLayout(header);
    layout->addWidget(settingGroup, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(sliceTitle, 0, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(sliceGroup, 0, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addStretch(4);
}

SideBarGCodeWidget::~SideBarGCodeWidget()
{
    // The teardown runs in this order. First the support thread is stopped and waited for. Next
    // the code waits for any model write still running, after disconnecting it so that its
    // finished handler cannot reach this widget. Last the slicer is stopped with its signals cut,
    // so slotFinishSlicing is not called.
    supportThread->abort();
    supportThread->wait();
    if (writeThread) {
        writeThread->disconnect(this);
        writeThread->wait();
        // The thread is deleted here directly, because its deleteLater handler was disconnected
        // above.
        delete writeThread;
    }
    slicerProcess->disconnect(this);
    slicerProcess->stop();
}

QString SideBarGCodeWidget::slicedStlPath() const
{
    // The STL and G-code paths share one base name from Config, appended to gcodeDir with no
    // separator added.
    return gcodeDir + Config::slicingName() + QStringLiteral(".stl");
}

QString SideBarGCodeWidget::slicedGCodePath() const
{
    return gcodeDir + Config::slicingName() + QStringLiteral(".gcode");
}

void SideBarGCodeWidget::message(const QString& title, const QString& text)
{
    // Kept in lastMessage, which stopSlicing also sets.
    lastMessage = text;
    ZEL::MessageSink::show(title, text, 300, 150, QStringLiteral(":/toolbar/fix"));
}

bool SideBarGCodeWidget::fitsPrintVolume(const QVector<ZEL::AABB>& boxes, float w, float d, float h)
{
    // No boxes means there is nothing to print, so an empty scene counts as not fitting.
    if (boxes.isEmpty())
        return false;
    for (const ZEL::AABB& box : boxes) {
        // The bed is centred on the origin, so x must lie within ±w/2 and y within ±d/2, while
        // only the top of z is compared with h. For example, with w = 200 a box reaching x = -101
        // fails.
        if (box.max.raw(0) > w * 0.5f || box.min.raw(0) < w * -0.5f || box.max.raw(1) > d * 0.5f
            || box.min.raw(1) < d * -0.5f || box.max.raw(2) > h)
            return false;
    }
    return true;
}

bool SideBarGCodeWidget::checkPrintable()
{
    const QVector<ZEL::AABB> boxes = models->visibleModelBoxes();
    // An empty scene returns false without a message.
    if (boxes.isEmpty())
        return false;
    if (!fitsPrintVolume(boxes, Config::getNumber(QStringLiteral("machine_width")),
                         Config::getNumber(QStringLiteral("machine_depth")),
                         Config::getNumber(QStringLiteral("machine_height")))) {
        message(tr("Slicing"), tr("Out of boundary,It is not printable. "));
        return false;
    }
    return true;
}

GCodePanel* SideBarGCodeWidget::openPanel()
{
    auto* panel = new GCodePanel(this);
    gcodePanel = panel;
    // The panel deletes itself once closed, through slotDeleteGcodeDialog.
    connect(panel, &QDialog::finished, this, &SideBarGCodeWidget::slotDeleteGcodeDialog);

    // One slicing dialog at a time: the old one no longer hears the slicer.
    if (slicingDialog && !slicing()) {
        disconnect(this, &SideBarGCodeWidget::sliceMessage, slicingDialog, nullptr);
        slicingDialog->deleteLater();
    }
    // A new dialog is made when there is none or the old one was just dropped. While slicing, the
    // running dialog is kept, so it still receives sliceMessage.
    if (!slicingDialog || !slicing()) {
        slicingDialog = new SlicingDialog(this);
        slicingDialog->setWindowFlags(Qt::Dialog);
        connect(slicingDialog, &SlicingDialog::signalShowGcodePanl, this,
                &SideBarGCodeWidget::slotShowGCodePanel);
        connect(this, &SideBarGCodeWidget::sliceMessage, slicingDialog, &SlicingDialog::addText);
    }
    connect(panel->sliceSceneButton, &QPushButton::clicked, this,
            &SideBarGCodeWidget::slotSliceSceneDialog);
    panel->slotClearDialog();
    // The panel's slice-scene button is enabled only when there are visible models.
    if (models->visibleModelBoxes().isEmpty())
        panel->disableSliceScene();
    else
        panel->enableSliceScene();
    panel->show();
    return panel;
}

void SideBarGCodeWidget::slotOpenSlicingDialog()
{
    openPanel();
    // With models on the bed, opening the panel starts slicing at once; with none, only the empty
    // panel shows.
    if (!models->visibleModelBoxes().isEmpty())
        slotSliceSceneDialog();
}

void SideBarGCodeWidget::slotOpenGCodeFile()
{
    GCodePanel* panel = openPanel();
    // A false result closes the new panel, and its finished signal then has it deleted.
    if (!panel->slot_openFiledialog())
        panel->close();
}

void SideBarGCodeWidget::buildPrintMenu(QToolButton* button)
{
    printMenu = new QMenu(tr("3DPrint"), this);
    printMenu->setObjectName(QStringLiteral("PrintMenu"));
    printMenu->addAction(tr("machine setting"), this,
                         &SideBarGCodeWidget::slotOpenMachineConfigDialog);
    printMenu->addAction(tr("basic setting"), this, &SideBarGCodeWidget::slotOpenBasicConfigDialog);
    printMenu->addAction(tr("advanced setting"), this,
                         &SideBarGCodeWidget::slotOpenAdvancedConfigDialog);
    printMenu->addAction(tr("expert setting"), this,
                         &SideBarGCodeWidget::slotOpenExpertConfigDialog);
    printMenu->addSeparator();
    printMenu->addAction(tr("Slicing", "menu entry"), this,
                         &SideBarGCodeWidget::slotOpenSlicingDialog);
    printMenu->addAction(tr("Open G-code..."), this, &SideBarGCodeWidget::slotOpenGCodeFile);
    printMenu->addSeparator();
    printMenu->addAction(tr("support setting"), this,
                         &SideBarGCodeWidget::slotOpenSupportConfigDialog);
    button->setMenu(printMenu);
    // InstantPopup opens the menu on any click of the button.
    button->setPopupMode(QToolButton::InstantPopup);
}

bool SideBarGCodeWidget::slicing() const
{
    // Busy while the STL is being written on the helper thread, or while the slicer process is
    // starting or running.
    return writeThread || slicerProcess->state() != QProcess::NotRunning;
}

void SideBarGCodeWidget::slotSliceSceneDialog()
{
    if (slicing())
        return;  // a second Slice while one runs starts nothing
    if (gcodePanel)
        gcodePanel->slotClearDialog();
    if (slicingDialog) {
        // The dialog is reset and shown before the run; slotRunSlicing hides it again if the
        // models do not fit.
        slicingDialog->clearProgress();
        slicingDialog->addText(tr("Ready for Slicing"));
        slicingDialog->show();
    }
    slotRunSlicing();
}

void SideBarGCodeWidget::stopSlicing(const QString& reason)
{
    // Whatever a failed run left is no result.
    QFile::remove(slicedGCodePath());
    // cancelled is read and cleared in one place, so the next run starts uncancelled. A stop by
    // the user gets a fixed text, adds no reason and leaves the dialog as it is. A failure shows
    // the dialog with its reason.
    const bool byUser = cancelled;
    cancelled = false;
    lastMessage = byUser ? tr("The slicing was stopped.") : reason;
    if (slicingDialog) {
        slicingDialog->addText(tr("Stop Slicing"));
        if (!byUser && !reason.isEmpty())
            slicingDialog->addReason(reason);
        if (!byUser)
            slicingDialog->show();
    }
    // A stopped or failed run reports slicingEnded(false); a finished run reports through
    // slotShowGCodePanel.
    emit slicingEnded(false);
}

void SideBarGCodeWidget::slotCancelSlicing()
{
    if (!slicing())
        return;
    cancelled = true;
    // Ends in slotFinishSlicing, or once the models are written.
    slicerProcess->stop();
}

bool SideBarGCodeWidget::slotRunSlicing()
{
    if (slicing())
        return false;
    // An unprintable scene hides the dialog that slotSliceSceneDialog has just shown.
    if (!checkPrintable()) {
        if (slicingDialog)
            slicingDialog->hide();
        return false;
    }
    // Nothing of an earlier run may be taken for this one's result.
    QFile::remove(slicedStlPath());
    QFile::remove(slicedGCodePath());
    if (slicingDialog)
        slicingDialog->show();

    // takeModels is tried first. A null writer falls back to writeModels on the GUI thread, which
    // blocks until the file is written.
    PrintModelSource::ModelWriter writer = models->takeModels(false);
    if (!writer) {
        if (!models->writeModels(slicedStlPath(), false)) {
            modelsNotWritten();
            return false;
        }
        startSlicer();
        return true;
    }
    // A large scene takes a while to write: the window goes on painting
    // the dialog and the panel meanwhile.
    auto written = std::make_shared<std::atomic<bool>>(false);
    const QString path = slicedStlPath();
    writeThread = QThread::create([writer, path, written] { *written = writer(path); });
    connect(writeThread, &QThread::finished, this, [this, written] {
        // deleteLater is used because this runs inside the thread's own finished signal.
        // writeThread is cleared before the next step, so slicing() reflects only the slicer from
        // here on.
        writeThread->deleteLater();
        writeThread = nullptr;
        if (cancelled)
            stopSlicing(QString());
        else if (*written)
            startSlicer();
        else
            modelsNotWritten();
    });
    writeThread->start();
    return true;
}

void SideBarGCodeWidget::modelsNotWritten()
{
    stopSlicing(tr("The models could not be written to %1.").arg(slicedStlPath()));
}

void SideBarGCodeWidget::startSlicer()
{
    QStringList args = {QStringLiteral("-v"), QStringLiteral("-p")};
    for (const QString& setting : Config::slicerArguments())
        args << QStringLiteral("-s") << setting.mid(3);  // "-s name=value"
    // The output G-code path comes before the input STL, which is the last argument.
    args << QStringLiteral("-o") << slicedGCodePath() << slicedStlPath();
    // The command line has no setting for the printer's height; the slicer
    // takes it from here, in micrometres as the other lengths, to refuse a
    // model that would not fit under the nozzle.
    QProcessEnvironment environment = slicerProcess->processEnvironment();
    // processEnvironment is empty until one is set, so the first run starts from the system
    // environment before the height is added.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    // For example, a machine_height of 250 mm is passed as 250000.
    environment.insert(QStringLiteral("TARVO_SLICER_MACHINE_HEIGHT"),
                       QString::number(qRound64(
                           double(Config::getNumber(QStringLiteral("machine_height"))) * 1000.0)));
    slicerProcess->setProcessEnvironment(environment);
    // Cleared for each run, so output or an error line from an earlier run is not mixed into this
    // one.
    pendingOutput.clear();
    lastSlicerError.clear();
    slicerProcess->start(slicerProgram, args, QIODevice::ReadWrite);
}

void SideBarGCodeWidget::slotReadFromSlicingProcess()
{
    // Output can arrive in pieces that split a line. The bytes are kept in pendingOutput and only
    // complete lines are handled; the rest waits for the next read.
    pendingOutput += slicerProcess->readAllStandardError();
    int start = 0;
    for (int nl; (nl = pendingOutput.indexOf('\n', start)) >= 0; start = nl + 1) {
        QString line = QString::fromUtf8(pendingOutput.constData() + start, nl - start);
        // A CR before the newline is dropped.
        if (line.endsWith('\r'))
            line.chop(1);
        // The text after the 12-character prefix becomes the last error, which is used if the
        // slicer exits with a non-zero code.
        if (line.startsWith(QLatin1String("CuraEngine: ")))
            lastSlicerError = line.mid(12);
        emit sliceMessage(line);
    }
    // Drops the handled lines. For the bytes a, newline, b the loop ends with start at 2, and b is
    // kept for the next read.
    pendingOutput.remove(0, start);
}

void SideBarGCodeWidget::slotFinishSlicing(int exitCode, QProcess::ExitStatus status)
{
    // Reads what is left before judging the run, then sends any last unterminated line as it is.
    slotReadFromSlicingProcess();
    if (!pendingOutput.isEmpty()) {
        emit sliceMessage(QString::fromUtf8(pendingOutput));
        pendingOutput.clear();
    }
    // The checks run in order: user stop, crash, non-zero exit, missing output. A non-zero exit
    // uses the slicer's last error line, worded by SlicerRefusal, when there is one. Only a run
    // that passes all the checks shows Finish.
    if (cancelled) {
        stopSlicing(QString());
        return;
    }
    if (status != QProcess::NormalExit) {
        stopSlicing(tr("The slicer stopped unexpectedly."));
        return;
    }
    if (exitCode != 0) {
        stopSlicing(lastSlicerError.isEmpty() ? tr("The slicer failed (exit code %1).").arg(exitCode)
                                              : SlicerRefusal::wording(lastSlicerError));
        return;
    }
    // An exit code of 0 alone is not enough; the G-code file must also exist, and any earlier one
    // was removed before the run.
    if (!QFile::exists(slicedGCodePath())) {
        stopSlicing(tr("The slicer wrote no G-code."));
        return;
    }
    if (slicingDialog) {
        slicingDialog->afterSlicingDialogDone();
        slicingDialog->addText(tr("Finish Slicing"));
    } else {
        // With no slicing dialog the panel is loaded at once; otherwise the dialog's own signal
        // calls slotShowGCodePanel later.
        slotShowGCodePanel();
    }
}

void SideBarGCodeWidget::slotShowGCodePanel()
{
    if (slicingDialog)
        slicingDialog->hide();
    if (gcodePanel) {
        // Success is reported only when a panel exists to show the G-code; with the panel gone,
        // the run ends as failed.
        gcodePanel->loadGCodeFile(slicedGCodePath(), true);
        emit slicingEnded(true);
    } else {
        emit slicingEnded(false);
    }
}

void SideBarGCodeWidget::slotDeleteGcodeDialog(int)
{
    // sender() is the closed panel. deleteLater is used so the panel is not destroyed inside its
    // own finished signal.
    auto* panel = qobject_cast<GCodePanel*>(sender());
    if (panel)
        panel->deleteLater();
}

void SideBarGCodeWidget::slotOpenBasicConfigDialog()
{
    basicConfigDialog->show();
    // raise brings a dialog that is already open but behind other windows to the front.
    basicConfigDialog->raise();
}

void SideBarGCodeWidget::slotOpenAdvancedConfigDialog()
{
    advancedConfigDialog->show();
    advancedConfigDialog->raise();
}

void SideBarGCodeWidget::slotOpenExpertConfigDialog()
{
    expertConfigDialog->show();
    expertConfigDialog->raise();
}

void SideBarGCodeWidget::slotOpenMachineConfigDialog()
{
    machineConfigDialog->show();
    machineConfigDialog->raise();
}

void SideBarGCodeWidget::slotOpenSupportConfigDialog()
{
    supportConfigDialog->show();
    supportConfigDialog->raise();
}

bool SideBarGCodeWidget::slotGenerateSupport()
{
    // Only one run at a time: a second request while the thread runs is refused.
    if (supportThread->isRunning())
        return false;
    // With no model in the scene nothing happens, and nothing is said.
    if (models->visibleModelBoxes().isEmpty())
        return false;
    // Only selected models get supports, so the user is told when none is selected.
    if (models->selectedModelCount() == 0) {
        message(tr("Support"), tr("Select the models that need supports first."));
        return false;
    }
    ZEL::Support* support = supportThread->support;
    support->inputPath = ZEL::Support::defaultInputPath();
    support->outputPath = ZEL::Support::defaultOutputPath();
    QDir().mkpath(ZEL::Support::scratchDir());
    // The parameters are left beside the generator's files for whoever
    // wants to see what a run was given; the generator itself takes them
    // from the settings store, so a file that cannot be written (the
    // earlier one stays whole) holds up nothing.
    const QString parameters = ZEL::Support::scratchDir() + QStringLiteral("configs.txt");
    QString error;
    if (!Config::saveSupportConfig(parameters, &error))
        qCInfo(ZEL::lcMessages).noquote()
            << "The support parameters could not be written to" << parameters << ':' << error;
    // The old input is removed so that a failed write cannot leave an earlier run's models for the
    // generator.
    QFile::remove(support->inputPath);
    PrintModelSource::ModelWriter writer = models->takeModels(true);
    // A null writer means the selected models must be written here, on the GUI thread, before the
    // run; either way startRun receives the writer exactly as takeModels returned it.
    if (!writer && !models->writeModels(support->inputPath, true)) {
        message(tr("Support"),
                tr("The selected models could not be written for the support generator."));
        return false;
    }
    supportDialog->show();
    supportThread->startRun(writer);
    return true;
}

void SideBarGCodeWidget::slotFinishGeneratingSupport()
{
    supportDialog->hide();
    // On failure the thread's own message is shown, and no model is imported.
    if (!supportThread->succeeded) {
        message(tr("Support"), supportThread->message());
        emit supportEnded(false);
        return;
    }
    // The generated supports come in as one new model in pale red (255, 200, 200), so they stand
    // apart from the other models.
    models->importModel(supportThread->support->outputPath, QColor(255, 200, 200, 255));
    emit supportEnded(true);
}

void SideBarGCodeWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Key releases go to the model source for the 3D view, then to the base handler.
    models->keyReleased(event->key(), int(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}
