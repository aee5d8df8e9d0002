// Tarvo: the program's entry point. It builds the long-lived objects on its
// stack in a fixed order, runs the event loop and lets them go in the
// reverse order.

#include "app/online/LoginDlg.h"
#include "app/shell/InitObject.h"
#include "app/shell/PluginManager.h"
#include "app/shell/SceneSetup.h"
#include "app/shell/ShellLog.h"
#include "app/shell/ShellResources.h"
#include "app/shell/ThemedMessageSink.h"
#include "app/view/ModelScene.h"
#include "common/HugePageHeap.h"
#include "common/messages/MessageSink.h"
#include "common/widgets3d/GlutSupport.h"
#include "updater/StartupRecovery.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <memory>

namespace {

// Why the program does not start from appDir: an update of it is unfinished
// and cannot be put right now, for the reason lockState gives.
QString unfinishedUpdateText(FolderLock::State lockState, const QString& appDir)
{
    const QString folder = QDir::toNativeSeparators(appDir);
    switch (lockState) {
    case FolderLock::State::Busy:
        return QCoreApplication::translate(
                   "main", "An update is being installed into %1. Start TARVO again when it "
                           "has finished.")
            .arg(folder);
    case FolderLock::State::OtherAccountBusy:
        return QCoreApplication::translate(
                   "main", "Another account (%2) is installing an update into %1. Start TARVO "
                           "again when it has finished.")
            .arg(folder, FolderLock::lockOwner(appDir));
    case FolderLock::State::OtherAccountLeft:
        return QCoreApplication::translate(
                   "main", "An update of %1 was cut short and cannot be finished: its lock "
                           "file %2 was left by the account %3, which is not updating it now. "
                           "Starting TARVO once as %3 finishes it.")
            .arg(folder, QDir::toNativeSeparators(FolderLock::fileIn(appDir)),
                 FolderLock::lockOwner(appDir));
    case FolderLock::State::OtherAccountUnseen:
        return QCoreApplication::translate(
                   "main", "An update of %1 is unfinished and its lock file %2 belongs to the "
                           "account %3, which may still be installing it. Start TARVO again "
                           "when it has finished.")
            .arg(folder, QDir::toNativeSeparators(FolderLock::fileIn(appDir)),
                 FolderLock::lockOwner(appDir));
    case FolderLock::State::Untrusted:
        return QCoreApplication::translate(
                   "main", "An update of %1 was cut short and cannot be finished: the lock "
                           "file %2 is a link, a folder or a file others may open. Remove "
                           "that file and start TARVO again.")
            .arg(folder, QDir::toNativeSeparators(FolderLock::fileIn(appDir)));
    case FolderLock::State::Held:
    case FolderLock::State::Unavailable:
        break;
    }
    return QCoreApplication::translate(
               "main", "An update of %1 was cut short and cannot be finished: the folder "
                       "cannot be written. Start TARVO once as the folder's owner.")
        .arg(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    // Large meshes write hundreds of MB of fresh memory as they open and are
    // first drawn; the heap puts its large blocks on huge pages, which takes
    // a restart before anything else runs (see HugePageHeap).
    ZEL::HugePageHeap::restartWithHugePages(argv);
    // Debug lines are for developers: off unless QT_LOGGING_RULES turns
    // them on (for example "default.debug=true"). Warnings stay.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const QString startDirectory = QDir::currentPath();
    qCDebug(lcShell) << "working directory:" << startDirectory;

    QApplication app(argc, argv);
    // An update cut short last time is finished or undone, and what a
    // killed updater left is removed, before anything is loaded from the
    // application folder. A folder whose update cannot be put right now is
    // not started from (the user is told below, once the texts are
    // translated).
    FolderLock::State lockState = FolderLock::State::Held;
    const bool folderWhole = StartupRecovery::run(&lockState);
    // Every relative path of the program and its plug-ins (plugins/, data/,
    // the slicer) resolves against the application folder, wherever the
    // program was started from. This comes after the recovery and before
    // anything is built: the model scene reads the orientation cube's file
    // as it is made. A model named on the command line is still taken
    // relative to startDirectory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Q_INIT_RESOURCE(tarvo_translation);
    ZEL::initShellResources();
    // The view draws handles and labels with GLUT, which must be initialised
    // first; it needs the display that the application has just opened.
    ZEL::ensureGlut();

    {
        QFile css(QStringLiteral(":/qss/style.css"));
        if (css.open(QIODevice::ReadOnly))
            app.setStyleSheet(QString::fromUtf8(css.readAll()));
    }

    // Installed whether or not it loaded: without it the texts stay English.
    QTranslator translator;
    translator.load(QStringLiteral(":/translation/tarvo_chs.qm"), QString(), QString(),
                    QString());
    app.installTranslator(&translator);
    // Qt's own texts (file dialogs, standard buttons) in the same language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    ZEL::installThemedMessageSink();
    if (!folderWhole) {
        ZEL::MessageSink::show(
            QCoreApplication::translate("main", "TARVO cannot start"),
            unfinishedUpdateText(lockState, QCoreApplication::applicationDirPath()), 460, 220);
        return 1;
    }

    ZEL::PluginManager pluginManager;

    qCDebug(lcShell) << "begin dlg";
    ZEL::LoginDlg loginDialog(nullptr);
    // A successful login has the plug-ins loaded before the main window is
    // built, so that the side bar finds them.
    loginDialog.setPluginLoader([&pluginManager] { pluginManager.loadPlugins(); });
    loginDialog.show();

    std::shared_ptr<ZEL::ModelScene> scene(new ZEL::ModelScene());
    ZEL::setUpModelScene(scene.get());

    auto initObject = std::make_unique<InitObject>(&loginDialog, QCoreApplication::arguments(),
                                                   scene.get(), startDirectory);

    const int result = app.exec();

    // The main window and everything under it, then the scene with its
    // models and records; the login dialog, the plug-ins, the translator and
    // the application follow as the stack unwinds.
    initObject.reset();
    scene.reset();
    return result;
}
