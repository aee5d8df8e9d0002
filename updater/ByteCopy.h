#pragma once

#include <QString>

class QIODevice;

// Copies the bytes of one open device into another, every read and every
// write checked: a source that fails to read is a failure, never a copy cut
// short at that point.
class ByteCopy {
public:
    enum class Result {
        Copied,       // every byte from source's position to its end was written
        ReadFailed,   // source reported an error (source.errorString())
        WriteFailed,  // target took fewer bytes or failed (target.errorString())
    };

    // Copies source from where it stands to its end onto target and flushes
    // target when that is a file.
    static Result copy(QIODevice& source, QIODevice& target);
};
