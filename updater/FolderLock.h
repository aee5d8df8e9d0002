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
// A lock file that is not this user's to use is left as it is, never
// replaced: another process may be replacing it at the same moment and lock
// the file this one would then remove. Another account's lock file (in a
// folder several accounts may write) is that account's lock: whether one of
// its processes holds it is asked without taking it (F_OFD_GETLK where the
// file can be opened for reading, else the kernel's table of locks,
// LockTable), and the state says whether that account is updating the
// folder, left the file behind, or cannot be seen either way. Anything else
// not to be trusted (a file of this user open to others, a link, a folder,
// anything but a regular file) is not a lock this program takes: its state
// says so, for the user to remove it.
class FolderLock {
public:
    enum class State {
        Held,         // this object holds the lock
        Busy,         // another holder has it (a process of this user)
        OtherAccountBusy,    // another account's lock file, held by one of its processes
        OtherAccountLeft,    // another account's lock file that no process holds
        OtherAccountUnseen,  // another account's lock file whose lock cannot be seen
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
    // not used, for the states OtherAccount* and Untrusted, and what to do;
    // it never asks to remove a lock another account may hold. Empty for
    // the other states, which each caller says in its own words.
    static QString refusal(State state, const QString& folder);
    // The account owning the lock file in folder now, by name (or number
    // where it has none); empty when there is no file.
    static QString lockOwner(const QString& folder);

private:
    int dirFd = -1;
    int fd = -1;
    State current = State::Unavailable;
};
