#pragma once

#include <QIODevice>
#include <QString>

#include <sys/types.h>

class QFile;

// Opening a file by name as a file and as nothing else. Whatever stands at
// the name is opened without waiting (O_NONBLOCK: a named pipe without a
// writer or a device does not hold the caller up) and without becoming a
// controlling terminal; unless the open descriptor is a regular file it is
// closed again and refused, and so is a file opened for writing that
// belongs to another account (in a folder several accounts may write,
// another account may have put it where this one writes: what this user
// writes there would stay that account's to change). What was checked is what the caller gets: the
// same descriptor, close-on-exec, with O_NONBLOCK cleared. Every file the
// updater and the install recovery open by name goes through here.
class RegularFile {
public:
    // openat(dirFd, path, flags, mode) as above: the descriptor, or -1 with
    // errno set; errno is EINVAL when the name leads to something other
    // than a regular file (a folder, a pipe, a device, a socket), EPERM when
    // it is opened for writing and another account's. flags are
    // open(2)'s (O_NOFOLLOW, O_CREAT, ... as the caller needs).
    static int openAt(int dirFd, const char* path, int flags, mode_t mode = 0);
    // The same relative to the current folder.
    static int open(const char* path, int flags, mode_t mode = 0);
    // The same for file (the descriptor then belongs to it; its fileName()
    // stays empty): ReadOnly, or WriteOnly with or without Truncate (made
    // 0644 when missing); flags adds to the open(2) flags (O_NOFOLLOW).
    // False, with errno set as above, when it cannot be opened or is not a
    // regular file.
    static bool open(QFile& file, const QString& path, QIODevice::OpenMode mode, int flags = 0);
    // Whether errno, right after a failed open above, says that the name
    // leads to something other than a regular file.
    static bool refusedAsNotRegular(int error);
};
