#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ZEL::Web {

// The service's data folder (its database of password hashes, sign-ins and
// tokens, its key, the staged and published files, the update) is the
// service's own account's alone: no other local account may read, list or
// write anything in it. Folders are made kFolderMode and files kFileMode
// (the service also starts with the umask 077, so whatever else it or its
// libraries make there is the same), and a folder found open to others at
// the start is put right, or refused with the reason.
class PrivateFolder {
public:
    static constexpr mode_t kFolderMode = 0700;
    static constexpr mode_t kFileMode = 0600;

    // Makes the folder path and every missing folder above it, each
    // kFolderMode (less the umask) from its creation; a folder already there
    // is left as it is. Returns "" when path is a folder then, else why not
    // (something else is in a folder's place, say).
    static std::string make(const std::string& path);

    // Makes the folder path as make() does and returns its real path, every
    // link on the way resolved: what is used by that path from then on is
    // the folder found there now, whatever a link on the way (one another
    // account may change) is pointed to later. Throws std::runtime_error
    // when it cannot be made or resolved.
    static std::string resolve(const std::string& path);

    // Closes folder and everything in it to other accounts: every folder
    // and regular file loses its group's and others' permissions, changed
    // through the descriptor of what was checked. Links are never followed
    // below folder (folder itself may be one). Entries named in leftToCaller
    // (names directly in folder) are left as they are, for the caller's own
    // check.
    //
    // Throws std::runtime_error naming the first entry that cannot be put
    // right: one owned by another account, anything that is neither a
    // folder nor a regular file (a link, a named pipe, a socket, a device),
    // one that cannot be opened or changed, or whose permissions the file
    // system does not keep. What was put right before stays so.
    static void secure(const std::string& folder, const std::vector<std::string>& leftToCaller);
};

}  // namespace ZEL::Web
