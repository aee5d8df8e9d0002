/*
 * Opens a name only when it leads to a regular file, and refuses another account's file for
 * writing. open and the QFile overload both go through openAt, which checks the descriptor it
 * opened and only then clears O_NONBLOCK and truncates.
 */
#include "updater/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RegularFile::openAt(int dirFd, const char* path, int flags, mode_t mode)
{
    // Emptied only once it is found to be this user's regular file.
    const int fd = ::openat(dirFd, path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            mode);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Compared with the effective user id; read-only opens of another account's file pass.
    if ((flags & O_ACCMODE) != O_RDONLY && st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0
        || ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int RegularFile::open(const char* path, int flags, mode_t mode)
{
    return openAt(AT_FDCWD, path, flags, mode);
}

bool RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode, int flags)
{
    if (mode & QIODevice::WriteOnly) {
        flags |= ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT;
        if (mode & QIODevice::Truncate)
            flags |= O_TRUNC;
    } else {
        flags |= O_RDONLY;
    }
    const int fd = open(QFile::encodeName(path).constData(), flags, 0644);
    if (fd < 0)
        return false;
    // Truncate is dropped because O_TRUNC already emptied the file; a QFile refusing the
    // descriptor is reported as EIO.
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

bool RegularFile::refusedAsNotRegular(int error)
{
    return error == EINVAL;
}
