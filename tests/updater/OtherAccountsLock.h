#pragma once

#include <fcntl.h>
#include <unistd.h>

// For an OtherAccount body (system calls only): makes the lock file at path
// (mode 0600) as another account's updater does and, when hold, takes its
// lock as FolderLock takes it, keeping it while the body's process lives;
// otherwise closes it again, as a killed holder leaves it. 0 when done.
inline int otherAccountsLock(const char* path, bool hold)
{
    const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 1;
    if (!hold)
        return ::close(fd) == 0 ? 0 : 2;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : 3;
}
