#pragma once

#include <cstddef>
#include <string>

namespace ZEL::Web {

// A secret key of the service in a file of its own: random bytes, made once,
// that only their owner may read or write.
//
// Two processes loading the same path at the same moment get the same key: a
// new key is written whole to a file of its own (owner-only from its
// creation) and then linked to the path, which never replaces a key that is
// already there; the one that finds a key there takes it. A key is read from
// the file it opened once, after checking that very file.
class KeyFile {
public:
    // The `size` bytes of the key at path, made when nothing is there.
    // Throws StorageFull when there is no room to make it (nothing is left
    // behind then), and std::runtime_error when the key cannot be made or
    // read otherwise, or when what is at path is not a regular file of this
    // user's, closed to every other user, holding exactly `size` bytes (a
    // link included): a key others could have read is no secret. What is
    // there is opened by RegularFile, so a named pipe or a device there is
    // refused at once, never waited on.
    static std::string loadOrMake(const std::string& path, std::size_t size);
};

}  // namespace ZEL::Web
