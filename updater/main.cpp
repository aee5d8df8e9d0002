// updater: downloads the signed update archive, installs it into the
// application folder and starts the program.
//
//   updater [version]
//
// The version text is shown in the window. The update server is the
// setting TARVO_UPDATE_URL (default: the local service).

#include "updater/TarvoUpdater.h"
#include "updater/UpdaterConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString versionText = arguments.size() > 1 ? arguments.at(1) : QString();

    // Every relative path from here on is the application folder's, never
    // the folder the user started in. An install into it cut short last
    // time is finished or undone by the window as each attempt starts
    // (TarvoUpdater), which says so when that cannot be done.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Installed whether or not it loaded: without it the texts stay English.
    QTranslator translator;
    translator.load(QStringLiteral("updater.qm"), QDir::currentPath());
    app.installTranslator(&translator);

    Q_INIT_RESOURCE(updater);
    QFile css(QStringLiteral(":/style/style.css"));
    if (css.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(css.readAll()));

    TarvoUpdater updater(versionText, UpdaterConfig::fromEnvironment());
    updater.show();
    return app.exec();
}
