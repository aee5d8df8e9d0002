// updater: downloads the signed update archive, installs it into the
// application folder and starts the program.
//
//   updater [version]
//
// The version text is shown in the window. The update server is the
// setting TARVO_UPDATE_URL (default: the local service).

#include "updater/RegularFile.h"
#include "updater/TarvoUpdater.h"
#include "updater/UpdaterConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

namespace {

// Far above the updater's translation.
constexpr qint64 kMaxTranslationBytes = 16 << 20;

// The translation file's bytes; empty when it is missing, not a file or
// larger than any translation.
QByteArray readTranslation(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxTranslationBytes + 1);
    return bytes.size() > kMaxTranslationBytes ? QByteArray() : bytes;
}

}  // namespace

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
    // Its bytes outlive the translator, which reads them in place.
    const QByteArray translation = readTranslation(QStringLiteral("updater.qm"));
    QTranslator translator;
    translator.load(reinterpret_cast<const uchar*>(translation.constData()), translation.size());
    app.installTranslator(&translator);

    Q_INIT_RESOURCE(updater);
    QFile css(QStringLiteral(":/style/style.css"));
    if (css.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(css.readAll()));

    TarvoUpdater updater(versionText, UpdaterConfig::fromEnvironment());
    updater.show();
    return app.exec();
}
