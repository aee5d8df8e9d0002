#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QFile>
#include <QString>

#include <cstddef>

namespace ZEL {

// A regular file opened for reading, bounded by the size it has when it is
// opened. Anything else behind the name (a folder, a device, a named pipe,
// a socket) is refused before a byte is read, so a pipe cannot block the
// program and a device cannot feed it without end; a link counts as what it
// points to. The check is made on the opened descriptor, so the name cannot
// be swapped between the check and the reads.
class RegularFile {
public:
    // A file of more than maxBytes is refused as TooLarge on its size alone,
    // before a byte is read (size() then tells its size).
    explicit RegularFile(const QString& path, std::size_t maxBytes = std::size_t(-1));
    ~RegularFile();

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return problem_ == ReadProblem::None; }
    // Why the file could not be opened; None when it was.
    ReadProblem::Kind problem() const { return problem_; }
    // The size at opening: no more than this is ever read.
    std::size_t size() const { return size_; }

    // Reads max bytes, or what is left of size() when that is less, into
    // buffer, retrying after interruptions. Returns the count, which is
    // short only when the file was shortened meanwhile; 0 at the end, -1 on
    // a read error.
    long long read(void* buffer, std::size_t max);

    // True when the opened file belongs to the user the program runs as and
    // no one else may read or write it (no group or other permission bits):
    // the only files a secret is taken from.
    bool isPrivate() const { return isOpen() && private_; }

    // Hands the opened descriptor to file (which closes it when it closes),
    // open for reading in mode (ReadOnly, optionally with Text); afterwards
    // this object holds nothing. False, leaving file closed, when this file
    // is not open or file refuses the descriptor.
    bool handTo(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

    // The way every file the program opens by name for reading is opened:
    // file is opened on path (in mode, ReadOnly with optionally Text) only
    // when a regular file of at most maxBytes is there, checked as above.
    // Returns None then; otherwise why not, with file left closed. The
    // QFile's name stays empty: callers keep path for their messages.
    static ReadProblem::Kind open(QFile& file, const QString& path,
                                  std::size_t maxBytes = std::size_t(-1),
                                  QIODevice::OpenMode mode = QIODevice::ReadOnly);

private:
    int fd_ = -1;
    bool private_ = false;
    std::size_t size_ = 0;
    std::size_t read_ = 0;
    ReadProblem::Kind problem_ = ReadProblem::Unreadable;
};

}  // namespace ZEL
