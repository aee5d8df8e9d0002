#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ZEL::Web {

// Raw uploads that wait for their design form.
//
// The raw upload carries no credentials, only the user id it claims. So a
// staged file belongs to that user id together with the client address it
// came from, its "corner": <folder>/<uid>/<address>/<key>.tvm or .png. An
// upload only ever replaces or evicts files of its own corner, and the design
// form (which does carry the user's password) takes only files its own user
// sent from its own address.
//
// A staged key is written once: while a live file of that key and kind
// waits in the corner, another upload to it is refused (Result::Taken)
// unless it carries the very same bytes, which a client that retries sends
// and which changes nothing. Only publishing (take) or expiry frees the key;
// a client that lost its upload stages under a new key. So a client that
// shares the address cannot swap a user's staged design for its own.
//
// Each corner holds at most `filesPerCorner` files of at most
// `bytesPerCorner` together; a new upload evicts the corner's oldest files of
// other keys to make room, and is refused when that is not enough. A user
// has at most `cornersPerUser` corners at once. Files older than
// `maxAgeSeconds` are never taken and are removed on the next pass.
//
// Staged files belong to the upload that made them, and eviction does not
// free their key: an evicted file leaves a mark (in the corner's ".held"
// folder, until the file would have expired), and an upload of that key and
// kind is refused as Taken while it stays. A key whose file another upload
// tried to replace, or to bring back after eviction, is contested: nothing
// of it is taken any more (has() and take() say no), so a design the user
// may not have sent alone is never published. A corner keeps at most
// `holdsPerCorner` such marks; an upload that would need to evict beyond
// that is refused as Full. Publishing the design file (taking it) frees its
// key again.
//
// Times are seconds of Unix time given by the caller and compared with the
// files' modification times. Safe to share between threads.
class StagingArea {
public:
    struct Limits {
        std::size_t filesPerCorner = 8;
        std::uintmax_t bytesPerCorner = 144ull * 1024 * 1024;
        std::size_t cornersPerUser = 4;
        std::int64_t maxAgeSeconds = 30 * 60;
        std::size_t holdsPerCorner = 64;
    };

    enum class Result { Stored, Full, Taken, Failed };

    // folder must exist or be creatable; throws std::runtime_error otherwise.
    StagingArea(const std::string& folder, const Limits& limits);

    Result put(std::int64_t uid, const std::string& address, const std::string& fileKey,
               bool project, const std::string& bytes, std::int64_t now);
    // True when the corner holds a live file of that key and kind, and the
    // key is not contested.
    bool has(std::int64_t uid, const std::string& address, const std::string& fileKey,
             bool project, std::int64_t now);
    // Moves the corner's live file of that key and kind to target (same file
    // system); false when there is none, the key is contested or the move
    // fails. Taking the design file (project) frees the key.
    bool take(std::int64_t uid, const std::string& address, const std::string& fileKey,
              bool project, const std::string& target, std::int64_t now);
    // Removes expired files, empty corners and anything else that is no
    // corner's file (files of an older layout, say).
    void sweep(std::int64_t now);

    const Limits& limits() const { return limit; }

    // The folder name of a client address: letters, digits and dots kept,
    // anything else (the colons of IPv6) as "_".
    static std::string addressTag(const std::string& address);

private:
    std::string cornerPath(std::int64_t uid, const std::string& address) const;
    std::string filePath(std::int64_t uid, const std::string& address, const std::string& fileKey,
                         bool project) const;
    bool isLive(const std::string& path, std::int64_t now) const;
    // The mark of a key in a corner: "t" (design file evicted), "p" (picture
    // evicted) and "c" (contested), or "" when there is no live one.
    std::string holdPath(const std::string& corner, const std::string& fileKey) const;
    std::string readHold(const std::string& path, std::int64_t now) const;
    // Adds flags to the mark, which lives at least as long as a file
    // changed at `at`; false when it cannot be written.
    bool addHold(const std::string& path, const std::string& flags, std::int64_t at,
                 std::int64_t now);
    std::size_t liveHolds(const std::string& corner, std::int64_t now) const;
    // Both with the lock held.
    void sweepAll(std::int64_t now);
    void sweepUser(const std::string& userFolder, std::int64_t now);

    std::string folder;
    std::string incoming;  // where uploads are written before they are counted in
    Limits limit;
    std::mutex mutex;
    std::int64_t lastSweep = 0;
};

}  // namespace ZEL::Web
