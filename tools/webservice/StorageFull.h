#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>

namespace ZEL::Web {

// Thrown when the data folder has no room for a write (the disk or the
// process's file size limit is full): the service tells the client so
// instead of a bare internal error.
class StorageFull : public std::runtime_error {
public:
    explicit StorageFull(const std::string& what) : std::runtime_error(what) {}

    // What a client is told.
    static constexpr const char* kMessage = "the server is out of space";

    // True for a system error (errno) that says a file could not grow: the
    // disk, the user's quota or the process's file size limit is full.
    static bool isFullError(int error)
    {
        return error == ENOSPC || error == EFBIG || error == EDQUOT;
    }
};

}  // namespace ZEL::Web
