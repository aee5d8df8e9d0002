#include "app/online/PrivateFileStore.h"
#include "app/online/OnlineLog.h"

#include "common/meshfile/RegularFile.h"
#include "common/savefile/WholeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZEL {

namespace {

// Makes folder (and what leads to it) and leaves it the user's own with
// mode 0700. False when something else is there, or another user's folder.
bool makePrivateFolder(const QString& folder)
{
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked and changed on the folder opened, never on what the name
    // leads to later; a link in its place is refused.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

PrivateFileStore::PrivateFileStore(const QString& filePath)
    : path(filePath)
{
}

QString PrivateFileStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/private/device-credentials");
}

bool PrivateFileStore::isAvailable()
{
    return true;
}

QMap<QString, QString> PrivateFileStore::read() const
{
    QMap<QString, QString> entries;
    RegularFile file(path, std::size_t(kMaxFileBytes));
    if (!file.isOpen())
        return entries;
    if (!file.isPrivate()) {
        qCWarning(lcOnline) << "ignoring" << path << ": others may read it or it is not the user's";
        return entries;
    }
    QByteArray bytes(int(file.size()), '\0');
    const long long n = file.read(bytes.data(), file.size());
    if (n < 0)
        return entries;
    bytes.truncate(int(n));
    for (const QByteArray& line : bytes.split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        entries.insert(QString::fromUtf8(QByteArray::fromBase64(line.left(blank))),
                       QString::fromUtf8(QByteArray::fromBase64(line.mid(blank + 1))));
    }
    return entries;
}

bool PrivateFileStore::write(const QMap<QString, QString>& entries) const
{
    if (!makePrivateFolder(QFileInfo(path).absolutePath())) {
        qCWarning(lcOnline) << "the folder of" << path << "cannot be made private";
        return false;
    }
    // A save writes through a link at the name to what it leads to, and a
    // secret goes nowhere but into this folder: anything but a regular file
    // at the name (a link, a pipe) goes first. The folder is the user's
    // alone, so nobody else can put something there meanwhile.
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)
        && ::unlink(name.constData()) != 0)
        return false;
    QByteArray text;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        text += it.key().toUtf8().toBase64() + ' ' + it.value().toUtf8().toBase64() + '\n';
    if (text.size() > kMaxFileBytes)
        return false;
    QString error;
    if (!WholeFile::savePrivate(path, text, &error)) {
        qCWarning(lcOnline) << "cannot write" << path << ":" << error;
        return false;
    }
    return true;
}

bool PrivateFileStore::save(const QString& key, const QString& value)
{
    QMap<QString, QString> entries = read();
    entries.insert(key, value);
    return write(entries);
}

std::optional<QString> PrivateFileStore::load(const QString& key)
{
    const QMap<QString, QString> entries = read();
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return it.value();
}

void PrivateFileStore::remove(const QString& key)
{
    QMap<QString, QString> entries = read();
    if (entries.remove(key) > 0)
        write(entries);
}

}  // namespace ZEL
