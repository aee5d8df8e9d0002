/*
 * Reads a whole regular file into one buffer sized from the size RegularFile gives at open, plus
 * one terminating zero. Reading stops at that size or at a read of 0, and a failed read discards
 * everything.
 */
#include "common/meshfile/FileBytes.h"

#include "common/FreshMemory.h"
#include "common/meshfile/RegularFile.h"

#include <new>

namespace ZEL {

FileBytes::FileBytes(const QString& path, std::size_t maxBytes)
{
    RegularFile file(path, maxBytes);
    if (!file.isOpen()) {
        problem_ = file.problem();
        return;
    }
    const auto expected = file.size();
    // Nothrow: a failed allocation becomes TooLarge rather than an exception.
    bytes_.reset(new (std::nothrow) char[expected + 1]);
    if (!bytes_) {
        problem_ = ReadProblem::TooLarge;
        return;
    }
    // Present in one call rather than a fault per page as the read fills it.
    prepareFreshMemory(bytes_.get(), expected + 1);
    while (size_ < expected) {
        const long long n = file.read(bytes_.get() + size_, expected - size_);
        if (n < 0) {
            problem_ = ReadProblem::Unreadable;
            bytes_.reset();
            size_ = 0;
            return;
        }
        if (n == 0)
            break;  // shortened meanwhile
        size_ += static_cast<std::size_t>(n);
    }
    // The zero follows the bytes actually read, even when the file was shortened.
    bytes_[size_] = '\0';
    problem_ = ReadProblem::None;
}

}  // namespace ZEL
