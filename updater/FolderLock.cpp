#include "updater/FolderLock.h"

#include "updater/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kName[] = ".tarvo-lock";
// Each failed attempt means a holder let go between this one's open and its
// lock; more than a few in a row means something keeps replacing the file.
constexpr int kAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open lock file is one only this process's user can open.
bool trusted(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether the folder's lock file names the open file st describes.
bool stillNamed(int dirFd, const struct stat& st)
{
    struct stat now {};
    return ::fstatat(dirFd, kName, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st);
}

}  // namespace

FolderLock::FolderLock(const QString& folder)
{
    dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;  // Unavailable
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int file = RegularFile::openAt(dirFd, kName, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        if (file < 0) {
            // A link, a folder or anything but a file in its place, or a
            // file this user may not open, is there; otherwise none can be
            // made (a folder that cannot be written, a read-only file
            // system).
            const int error = errno;
            struct stat there {};
            const bool present = ::fstatat(dirFd, kName, &there, AT_SYMLINK_NOFOLLOW) == 0;
            const bool refused = error == ELOOP || error == EISDIR || error == EACCES
                                 || error == EPERM || RegularFile::refusedAsNotRegular(error);
            current = present && refused ? State::Untrusted : State::Unavailable;
            return;
        }
        struct stat st {};
        if (::fstat(file, &st) != 0 || !trusted(st)) {
            ::close(file);
            current = State::Untrusted;
            return;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(file, F_OFD_SETLK, &lock) != 0) {
            ::close(file);
            current = State::Busy;
            return;
        }
        if (stillNamed(dirFd, st)) {
            fd = file;
            current = State::Held;
            return;
        }
        ::close(file);  // its holder removed it meanwhile: again with the new one
    }
    current = State::Busy;
}

FolderLock::~FolderLock()
{
    if (fd >= 0) {
        // The name goes while the lock is still held, so that whoever opened
        // the file meanwhile finds it gone once it has the lock.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && stillNamed(dirFd, st))
            ::unlinkat(dirFd, kName, 0);
        ::close(fd);
    }
    if (dirFd >= 0)
        ::close(dirFd);
}

const char* FolderLock::fileName()
{
    return kName;
}

QString FolderLock::fileIn(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kName);
}

QString FolderLock::untrustedReason(const QString& folder)
{
    return QCoreApplication::translate(
               "TarvoUpdater",
               "The lock file %1 belongs to another account or may be opened by others; "
               "remove it and start again.")
        .arg(QDir::toNativeSeparators(fileIn(folder)));
}
