#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ZEL::Web {

// Raw uploads that wait for their design form.
//
// Only a user's own uploads come here: the caller has checked the upload's
// credentials against the user id. A staged file belongs to that user
// together with the client address it came from, its "corner":
// <folder>/<uid>/<address>/<key>.tvm or .png, so one user's keys and
// corners are never another's, whatever design names they share. The design
// form (which carries the user's password too) takes only files its own user
// sent from its own address.
//
// An upload to a key replaces the corner's file of that key and kind (the
// user's retry, or the next version of the design). Each corner holds at
// most `filesPerCorner` files of at most `bytesPerCorner` together; a new
// upload evicts the corner's oldest files of other keys to make room, and is
// refused when that is not enough. A user has at most `cornersPerUser`
// corners at once. All staged files together hold at most `totalBytes`: a
// new upload evicts the oldest staged files of any corner (never the other
// half of its own design) to make room, and is refused (Full) when that is
// not enough. Files older than `maxAgeSeconds` are never taken and are
// removed on the next pass.
//
// Uploads are written to the area's ".incoming" folder before they are
// counted in, so at most what the uploads being written hold comes on top
// of totalBytes for a moment.
//
// Times are seconds of Unix time given by the caller and compared with the
// files' modification times. Safe to share between threads.
class StagingArea {
public:
    struct Limits {
        std::size_t filesPerCorner = 8;
        std::uintmax_t bytesPerCorner = 144ull * 1024 * 1024;
        std::size_t cornersPerUser = 4;
        std::uintmax_t totalBytes = 1024ull * 1024 * 1024;
        std::int64_t maxAgeSeconds = 30 * 60;
    };

    enum class Result { Stored, Full, Failed };

    // folder must exist or be creatable; throws std::runtime_error otherwise.
    StagingArea(const std::string& folder, const Limits& limits);

    // Throws StorageFull when the disk has no room for the bytes.
    Result put(std::int64_t uid, const std::string& address, const std::string& fileKey,
               bool project, const std::string& bytes, std::int64_t now);
    // True when the corner holds a live file of that key and kind.
    bool has(std::int64_t uid, const std::string& address, const std::string& fileKey,
             bool project, std::int64_t now);
    // Moves the corner's live file of that key and kind to target (same file
    // system); false when there is none or the move fails.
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
    // All three with the lock held.
    void sweepAll(std::int64_t now);
    void sweepUser(const std::string& userFolder, std::int64_t now);
    // Evicts the oldest staged files, but none of `keep` (the corner and key
    // of the upload), until `incoming` more bytes fit; false when they
    // cannot.
    bool makeRoom(std::uintmax_t incoming, const std::string& keep);

    std::string folder;
    std::string incoming;  // where uploads are written before they are counted in
    Limits limit;
    std::mutex mutex;
    std::int64_t lastSweep = 0;
};

}  // namespace ZEL::Web
