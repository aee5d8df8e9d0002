/*
 * Gives the paths the updater uses inside its update folder and clears what an interrupted updater
 * left there. The staging and download templates share their prefixes with clearLeftovers, so the
 * leftovers it matches are the names those templates produce.
 */
#include "updater/UpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

const char kStagingPrefix[] = "staging-";
// The leading dot hides download files on Unix-like systems, which is why clearLeftovers asks for
// hidden entries.
const char kDownloadPrefix[] = ".tarvo-download-";

}  // namespace

QString UpdateFolder::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/TARVO/Updates");
}

QString UpdateFolder::archiveName()
{
    return QStringLiteral("tarvo2_updater.7z");
}

QString UpdateFolder::stagingTemplate(const QString& folder)
{
    // QTemporaryDir replaces the trailing "XXXXXX" with random characters, so each attempt gets
    // its own staging folder.
    return folder + QLatin1Char('/') + QLatin1String(kStagingPrefix) + QStringLiteral("XXXXXX");
}

QString UpdateFolder::downloadTemplate(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kDownloadPrefix) + QStringLiteral("XXXXXX");
}

void UpdateFolder::clearLeftovers(const QString& folder)
{
    const QDir updates(folder);
    // When the folder is missing there is nothing to clear, and the folder is not created here.
    if (!updates.exists())
        return;
    // Removes an archive that earlier updaters left under its server name.
    QFile::remove(updates.filePath(archiveName()));
    const QStringList downloads
        = updates.entryList({QLatin1String(kDownloadPrefix) + QLatin1Char('*')},
                            QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : downloads)
        QFile::remove(updates.filePath(name));
    // Links are never followed: only real folders of the updater go.
    const QStringList staging
        = updates.entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                            QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : staging)
        QDir(updates.filePath(name)).removeRecursively();
}
