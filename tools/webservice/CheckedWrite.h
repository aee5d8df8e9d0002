#pragma once

#include "tools/webservice/PrivateFolder.h"

#include <sys/types.h>

#include <string>

namespace ZEL::Web {

// The one way the service writes a file of bytes it was sent: every byte is
// written (a short count is taken up again, never ignored), synced to the
// disk and the file closed without an error before the write counts as
// done; otherwise the file is removed again and nothing of it stays.
//
// A file being written carries kPartMark in its name until it is done, so
// that the service's start can remove what an interrupted run left behind
// (see WebService::removeLeftovers).
class CheckedWrite {
public:
    static constexpr const char* kPartMark = ".part-";

    // A fresh name for a file being written towards path: path, kPartMark
    // and 16 random hex digits.
    static std::string partPath(const std::string& path);

    // Makes a new file at path (which must not exist yet: an existing file,
    // or a link there, is never written through) holding bytes, whole, with
    // the permissions mode (less the umask) from its creation on.
    // False when that failed, with no file left at path; throws StorageFull
    // when it failed for lack of room (the disk, the quota or the process's
    // file size limit is full).
    static bool create(const std::string& path, const std::string& bytes,
                       mode_t mode = PrivateFolder::kFileMode);

    // Puts bytes at target through a new file beside it (partPath, made
    // PrivateFolder::kFileMode), which takes target's name only once
    // create() succeeded: target then holds bytes, or else its earlier
    // content (or nothing, as before). False or StorageFull as create().
    static bool replace(const std::string& target, const std::string& bytes);
};

}  // namespace ZEL::Web
