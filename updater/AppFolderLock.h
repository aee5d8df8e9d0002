#pragma once

#include <QString>

// An advisory lock on a folder, held for the object's lifetime, so that an
// install into the application folder and the clean-up of an interrupted one
// never run at the same time. The lock is taken on the folder itself (no lock
// file is left behind) and goes with the process that holds it, a killed one
// included.
class AppFolderLock {
public:
    // Tries once to take the lock on folder; never waits.
    explicit AppFolderLock(const QString& folder);
    ~AppFolderLock();
    AppFolderLock(const AppFolderLock&) = delete;
    AppFolderLock& operator=(const AppFolderLock&) = delete;

    // Whether this object holds the lock (false when the folder is missing
    // or another holder has it).
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};
