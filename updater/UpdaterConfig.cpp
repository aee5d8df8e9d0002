#include "updater/UpdaterConfig.h"

#include "updater/UpdateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

QString UpdaterConfig::defaultServer()
{
    return QStringLiteral("http://127.0.0.1:8765");
}

UpdaterConfig UpdaterConfig::fromEnvironment()
{
    UpdaterConfig c;
    c.appDir = QCoreApplication::applicationDirPath();
    c.updatesDir = UpdateFolder::defaultPath();
    QString server = qEnvironmentVariable("TARVO_UPDATE_URL").trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    c.server = server.isEmpty() ? defaultServer() : server;
    return c;
}

QUrl UpdaterConfig::archiveUrl() const
{
    return QUrl(server + QLatin1Char('/') + UpdateFolder::archiveName(), QUrl::StrictMode);
}

QUrl UpdaterConfig::signatureUrl() const
{
    return QUrl(server + QLatin1Char('/') + UpdateFolder::archiveName() + QStringLiteral(".sig"),
                QUrl::StrictMode);
}

bool UpdaterConfig::isAllowedSource(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

// Whether path (not followed when a link) is a folder or a file of this user
// or of root that no other account may write (its group only when that is
// this user's own group): in a program folder several accounts may write,
// what another account put there is never run.
bool nobodyElseCouldPut(const QString& path, bool folder)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0
           && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
           && (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & S_IWOTH) == 0
           && ((st.st_mode & S_IWGRP) == 0 || st.st_gid == ::getegid());
}

}  // namespace

QString UpdaterConfig::sevenZipProgram() const
{
    const QString folder = appDir + QStringLiteral("/7-Zip");
    const QFileInfo bundled(folder + QStringLiteral("/7z"));
    if (bundled.isFile() && bundled.isExecutable() && nobodyElseCouldPut(folder, true)
        && nobodyElseCouldPut(bundled.filePath(), false))
        return bundled.absoluteFilePath();
    // Relative entries of PATH would resolve against the current folder.
    QStringList folders;
    const QStringList path =
        qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : path) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(QStringLiteral("7z"), folders);
}

QString UpdaterConfig::mainProgram() const
{
    return appDir + QStringLiteral("/Tarvo");
}

QString UpdaterConfig::publicKeyPath() const
{
    return appDir + QStringLiteral("/update-key.pub");
}
