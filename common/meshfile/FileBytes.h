#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace ZEL {

// The whole content of a regular file in memory. Anything else behind the
// name (a folder, a device, a named pipe, a socket) is refused before a
// byte is read, so a pipe cannot block the program and a device cannot feed
// it without end; a link counts as what it points to. At most the size the
// file has when it is opened is read, so memory stays bounded by it even
// when another program makes the file grow meanwhile. A file shortened
// meanwhile gives what is there.
class FileBytes {
public:
    // A file of more than maxBytes is refused as TooLarge on its size alone,
    // before a byte is read or memory is taken for it.
    explicit FileBytes(const QString& path, std::size_t maxBytes = std::size_t(-1));

    bool isOpen() const { return problem_ == ReadProblem::None; }
    // Why the file could not be read; None when it was.
    ReadProblem::Kind problem() const { return problem_; }

    // The bytes, followed by one zero byte not counted in size().
    const char* chars() const { return bytes_.get(); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_.get()); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    ReadProblem::Kind problem_ = ReadProblem::Unreadable;
};

}  // namespace ZEL
