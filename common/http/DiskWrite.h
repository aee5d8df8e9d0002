#pragma once

#include <QByteArray>

class QFileDevice;

namespace ZEL {

// A download's bytes written to the file that keeps them, so that a write
// the disk refuses is told as what it is.
//
// QFile::write() returns a short count when the disk takes only part of the
// bytes and then records no error at all (its text is "Unknown error"); the
// reason (a full disk, say) comes only from a write of the rest. Here every
// short write is taken up where it stopped until all bytes are out or the
// system refuses one, and the caller gets the system's own error number.
class DiskWrite {
public:
    // Writes every byte of bytes to file at its position (at its end when
    // it was opened to append). file must be open for writing without
    // Qt's buffer (QIODevice::Unbuffered), as every download's file is: the
    // bytes go straight to its descriptor, and file's position follows
    // them. True when all of them were written; otherwise *error (when
    // given) is the errno of the write that failed, and some of the bytes
    // may have been written.
    static bool writeAll(QFileDevice& file, const QByteArray& bytes, int* error = nullptr);

    // True for the errors that mean there is no room for the bytes: the
    // disk is full (ENOSPC), the user's share of it is used up (EDQUOT), or
    // the file would grow past what the file system or the process may
    // write (EFBIG).
    static bool isNoRoom(int error);
};

}  // namespace ZEL
