#pragma once

#include <QString>

class QFile;

// The file one download is written into, held open by this object and
// reachable by no name: it is made in a folder with O_TMPFILE (or under a
// fresh name removed again at once where the file system has no such
// files), so no other process, a second updater included, can open, replace
// or change it. The bytes checked through it are the bytes a child process
// reads from it, and it is gone with the object (or a killed process)
// without leaving anything behind.
class PrivateDownload {
public:
    PrivateDownload() = default;
    ~PrivateDownload();
    PrivateDownload(const PrivateDownload&) = delete;
    PrivateDownload& operator=(const PrivateDownload&) = delete;

    // Makes a new, empty file in folder, readable and writable through
    // file(); a file made before is dropped first. False when none can be
    // made (the folder is missing or not writable).
    bool create(const QString& folder);
    // Drops the file and its bytes; nothing when there is none.
    void discard();
    bool isOpen() const;

    // The open file, positioned where the last read or write left it.
    // Only valid while isOpen().
    QFile& file() { return *device; }

    // The path under which a child process started through
    // startInheriting() reads this very file, never a name in the folder:
    // "<descriptorFolder>/N", where descriptorFolder names each process's
    // own open files ("/proc/self/fd"). Empty when that path does not lead
    // to this file in this process (no /proc mounted).
    QString childPath(const QString& descriptorFolder) const;
    // Runs start (which must start one child process before it returns,
    // as QProcess::start does) with the file's descriptor handed on to that
    // child; no other process started later inherits it.
    template <typename Start>
    void startInheriting(Start start)
    {
        setInheritable(true);
        start();
        setInheritable(false);
    }

private:
    void setInheritable(bool inheritable);

    QFile* device = nullptr;
    int fd = -1;
};
