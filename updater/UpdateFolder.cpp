#include "updater/UpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

const char kStagingPrefix[] = "staging-";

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
    return folder + QLatin1Char('/') + QLatin1String(kStagingPrefix) + QStringLiteral("XXXXXX");
}

void UpdateFolder::clearLeftovers(const QString& folder)
{
    const QDir updates(folder);
    if (!updates.exists())
        return;
    QFile::remove(updates.filePath(archiveName()));
    // Links are never followed: only real folders of the updater go.
    const QStringList staging
        = updates.entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                            QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : staging)
        QDir(updates.filePath(name)).removeRecursively();
}
