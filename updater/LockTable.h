#pragma once

#include <sys/stat.h>

// The kernel's table of the file locks held on this machine (/proc/locks):
// whether a file is locked, told from its inode number without opening it,
// for a file this process may not open (another account's, readable by its
// owner only).
//
// Each line of the table names one lock (or one waiting for it) and its
// file as "major:minor:inode". A line naming the file's inode number counts
// whatever device it names, since some file systems write their device
// differently there than stat() gives it: a lock is never missed, and a lock
// on another file system's file of the same number is taken for one on this
// file. Open file description locks (the kind FolderLock takes) are listed
// for every process; older-style locks only for processes this one can see.
class LockTable {
public:
    enum class Answer {
        Locked,    // a lock on the file is listed
        Unlocked,  // the whole table was read and lists none
        Unknown,   // the table cannot be read (no /proc)
    };

    // Whether the table at tablePath lists a lock on the file st describes.
    static Answer lockOn(const struct stat& st, const char* tablePath = "/proc/locks");
};
