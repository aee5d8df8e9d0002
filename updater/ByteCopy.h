#pragma once

class QFileDevice;
class QIODevice;

// Copies the bytes of one open device into a file, every read and every
// write checked: a source that fails to read is a failure, never a copy cut
// short at that point, and a write the disk refuses is told with its reason.
class ByteCopy {
public:
    enum class Result {
        Copied,       // every byte from source's position to its end was written
        ReadFailed,   // source reported an error (source.errorString())
        WriteFailed,  // the system refused a write to target (see writeError)
    };

    // Copies source from where it stands to its end onto target, which must
    // be open for writing without Qt's buffer (QIODevice::Unbuffered): each
    // piece goes to its descriptor through DiskWrite, written on after a
    // short write until the system refuses. For WriteFailed, *writeError
    // (when given) is the errno of the refused write (DiskWrite::isNoRoom
    // tells a full disk); some bytes may have been written.
    static Result copy(QIODevice& source, QFileDevice& target, int* writeError = nullptr);
};
