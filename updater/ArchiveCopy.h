#pragma once

#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QTemporaryDir;

// A copy of the downloaded archive for 7-Zip where it cannot read the
// download itself (PrivateDownload::childPath is empty without /proc): a new
// file in a fresh folder that only this user can reach (made as
// QTemporaryDir makes it, mode 0700), written from the open download's
// bytes with every read and write checked. The caller checks the copy's
// bytes again through file() before a child process reads it by path();
// no other account can open or change it in between. The folder goes with
// the object.
class ArchiveCopy {
public:
    ArchiveCopy();
    ~ArchiveCopy();
    ArchiveCopy(const ArchiveCopy&) = delete;
    ArchiveCopy& operator=(const ArchiveCopy&) = delete;

    // Copies source, an open, seekable device, from its start to its end
    // into a new file in a fresh folder made from folderTemplate (a
    // QTemporaryDir template); a copy made before is dropped first. Empty
    // when the copy was made; else why not, for the user, naming the cause
    // (the folder or the file cannot be made, source fails to read with its
    // error, the disk has no room for the copy, the copy cannot be written
    // with the system's reason): a source that fails part way is such a
    // failure, never a shorter copy. Nothing is left then.
    QString create(QIODevice& source, const QString& folderTemplate);
    // Removes the copy and its folder; nothing when there is none.
    void discard();

    // The open copy and its path. Only valid after create() succeeded.
    QFile& file() { return *copy; }
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QFile> copy;
};
