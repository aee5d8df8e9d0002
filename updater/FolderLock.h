#pragma once

#include <QString>

// An advisory lock on a folder, held for the object's lifetime: an install
// into the application folder and the clean-up of an interrupted one never
// run at the same time, and a running updater's update folder is not cleared
// under it. It goes with the process that holds it, a killed one included.
//
// The lock is a write lock (an open file description lock) on the lock file
// fileName() in the folder. That file is opened for writing without
// following links, made readable and writable by its owner only, and used
// only when the open file is a regular file of this process's user that no
// one else may open: another account can neither open it nor lock it, so it
// cannot hold this user's updates up. The holder removes the file as it lets
// go (a killed holder leaves it for the next to use); a process that opened
// it just before that finds the name gone or taken by a newer file after
// locking, and starts again.
//
// A lock file that is not to be trusted (another account's, open to others,
// a link or anything but a regular file) is left as it is: its state says
// so, for the user to remove it. It is not replaced: another process of
// this user may be replacing it at the same moment and lock the file this
// one would then remove.
class FolderLock {
public:
    enum class State {
        Held,         // this object holds the lock
        Busy,         // another holder has it (a process of this user)
        Untrusted,    // the lock file is not to be trusted (see above)
        Unavailable,  // the folder is missing, or no lock file can be made in it
    };

    // Tries once to take the lock on folder; never waits.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return current; }
    bool held() const { return current == State::Held; }

    // The lock file's name in a locked folder. A published update never
    // carries it (UpdateInstaller leaves it out of what it installs).
    static const char* fileName();
    // The lock file's path in folder.
    static QString fileIn(const QString& folder);
    // For the user, in the updater's words: why the lock file in folder is
    // not used (State::Untrusted) and what to do.
    static QString untrustedReason(const QString& folder);

private:
    int dirFd = -1;
    int fd = -1;
    State current = State::Unavailable;
};
