#include "updater/FolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const QString& folder)
{
    const int dirFd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(dirFd);
        return;
    }
    fd = dirFd;
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close(fd);  // releases the lock
}
