#pragma once

#include <QString>

// An advisory lock on a folder, held for the object's lifetime: an install
// into the application folder and the clean-up of an interrupted one never
// run at the same time, and a running updater's update folder is not cleared
// under it. The lock is taken on the folder itself (no lock file is left
// behind) and goes with the process that holds it, a killed one included.
class FolderLock {
public:
    // Tries once to take the lock on folder; never waits.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether this object holds the lock (false when the folder is missing
    // or another holder has it).
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};
