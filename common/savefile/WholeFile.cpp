#include "common/savefile/WholeFile.h"

#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace ZEL {
namespace WholeFile {

namespace {

bool fail(QSaveFile& file, QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    if (file.isOpen()) {
        file.cancelWriting();
        file.commit();  // after cancelWriting this only removes the temporary file
    }
    return false;
}

// The reason a flush failed. A flush that the disk cut short after some
// bytes has none (the file counts the bytes that went and says "Unknown
// error"); flushing what is left then meets the failure itself and gives
// the system's reason ("No space left on device").
QString flushFailure(QSaveFile& file)
{
    file.flush();
    return file.errorString();
}

// Asks the system to put the file's data on the disk. Some file systems
// report errors of delayed writes (a full disk among them) only here.
bool syncToDisk(QSaveFile& file, QString* reason)
{
#ifdef Q_OS_UNIX
    const int fd = file.handle();
    if (fd < 0)
        return true;
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS)
        return true;  // EINVAL, EROFS: the file cannot be synced at all
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    Q_UNUSED(file)
    Q_UNUSED(reason)
    return true;
#endif
}

}  // namespace

bool commit(QSaveFile& file, QString* error)
{
    if (!file.isOpen())
        return fail(file, error, file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(file, error, flushFailure(file));
    QString reason;
    if (!syncToDisk(file, &reason))
        return fail(file, error, reason);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

bool saveWith(const QString& path, const QByteArray& bytes, QString* error, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The temporary file takes the old file's mode when it is opened.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file, error, file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(file, error, file.errorString());
        done += n;
    }
    return commit(file, error);
}

}  // namespace

bool save(const QString& path, const QByteArray& bytes, QString* error)
{
    return saveWith(path, bytes, error, false);
}

bool savePrivate(const QString& path, const QByteArray& bytes, QString* error)
{
    return saveWith(path, bytes, error, true);
}

}  // namespace WholeFile
}  // namespace ZEL
