#pragma once

#include "tools/webservice/StagingRoom.h"

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZEL::Web {

// Raw uploads that wait for their design form.
//
// Only a user's own uploads come here: the caller has checked the upload's
// credentials against the user id. A staged file belongs to that user
// together with the client address it came from, its "corner":
// <folder>/<uid>/<address>/<key>.tvm or .png, so one user's keys and
// corners are never another's, whatever design names they share. The design
// form (which carries the user's password too) takes only files its own user
// sent from its own address. The project (.tvm) and the picture (.png) of
// one key in one corner are the two halves of a design.
//
// A staged file lives `maxAgeSeconds` from its upload (the time its put was
// given), and nothing extends that: neither an upload of the other half of
// its design nor anything else. An upload to a key replaces the corner's file of that
// key and kind (the user's retry, or the next version of the design), which
// is then a new file with a life of its own. Besides the design form and
// age, only room for other uploads removes a staged file, by the rule of
// StagingRoom: a user holds at most `bytesPerUser` and has at most
// `cornersPerUser` corners of at most `filesPerCorner` files each, and room
// for those comes only from the user's own oldest files (ShareFull when they
// cannot give it); all staged files together hold at most `totalBytes`, and
// room for that comes only from users who hold more than the even share of
// it among those holding files (the uploader counted), oldest first, so
// that a user at or below the even share always gets room and is never
// taken from (Full for an uploader above it whose own files cannot give
// it). No upload takes the other half of its own design.
//
// "Oldest" is the order of the uploads' times and, within one second, of
// their puts' calls: each upload takes its place when put is called, before
// its bytes are written, whatever the write then takes. A file carries that time as its modification time (the second
// the caller gave, and its place among the uploads of that second as the
// nanoseconds).
//
// A file that goes before it is taken (dropped for room, or expired) leaves
// an empty file of its name as a mark, for `maxAgeSeconds` from then and
// for as long as the other half of its design waits: a design whose picture
// was sent and is gone is told from one sent without a picture. Marks hold
// no bytes and count as no file; a corner keeps at most `filesPerCorner` of
// them, and the oldest of those whose other half no longer waits go first.
//
// Uploads are written to the area's ".incoming" folder before they are
// counted in, so at most what the uploads being written hold comes on top
// of totalBytes for a moment.
//
// Times are seconds of Unix time given by the caller. Safe to share between
// threads.
class StagingArea {
public:
    struct Limits {
        std::size_t filesPerCorner = 8;
        std::size_t cornersPerUser = 4;
        // Room for the largest design whole (a 64 MiB project and its 8 MiB
        // picture): the program sends one design at a time. It caps what one
        // user holds however few others hold anything; when the total is
        // full, the even share among those holding files is the bound.
        std::uintmax_t bytesPerUser = 72ull * 1024 * 1024;
        std::uintmax_t totalBytes = 1024ull * 1024 * 1024;
        std::int64_t maxAgeSeconds = 30 * 60;
    };

    enum class Result {
        Stored,
        ShareFull,  // the user's share, corners or corner's files leave no room
        Full,       // all staged files together leave no room, and the user holds
                    // more than the even share of them
        Failed      // the file could not be written or moved
    };

    // What a corner holds of one design.
    enum class Design {
        Whole,         // its project and picture wait
        ProjectAlone,  // its project waits, and no picture was sent for it
        PictureLost,   // its project waits, and the picture sent for it is gone
        NoProject,     // no project of it waits (never sent, taken or gone)
        Failed         // takeDesign only: a move failed, and nothing was taken
    };

    // folder must exist or be creatable; throws std::runtime_error otherwise.
    StagingArea(const std::string& folder, const Limits& limits);

    // Stages bytes as the corner's file of that key and kind, as an upload
    // that began at `now` (its place among the uploads of that second is
    // taken at once, before the bytes are written). Throws StorageFull when
    // the disk has no room for them.
    Result put(std::int64_t uid, const std::string& address, const std::string& fileKey,
               bool project, const std::string& bytes, std::int64_t now);
    // True when the corner holds a live file of that key and kind.
    bool has(std::int64_t uid, const std::string& address, const std::string& fileKey,
             bool project, std::int64_t now);
    // Moves the corner's live file of that key and kind to target (same file
    // system); false when there is none or the move fails.
    bool take(std::int64_t uid, const std::string& address, const std::string& fileKey,
              bool project, const std::string& target, std::int64_t now);
    // What the corner holds of the design of that key.
    Design design(std::int64_t uid, const std::string& address, const std::string& fileKey,
                  std::int64_t now);
    // Moves a Whole design's project to projectTarget and its picture to
    // pictureTarget, or a ProjectAlone design's project, in one step (same
    // file system); anything else is left as it is. Returns what was found,
    // or Failed when a move failed (then nothing was taken).
    Design takeDesign(std::int64_t uid, const std::string& address, const std::string& fileKey,
                      const std::string& projectTarget, const std::string& pictureTarget,
                      std::int64_t now);
    // Removes expired files and marks, empty corners and anything else that
    // is no corner's file (files of an older layout, say).
    void sweep(std::int64_t now);

    const Limits& limits() const { return limit; }

    // The folder name of a client address: letters, digits and dots kept,
    // anything else (the colons of IPv6) as "_".
    static std::string addressTag(const std::string& address);

private:
    enum class State { None, Live, Mark };

    std::string cornerPath(std::int64_t uid, const std::string& address) const;
    std::string filePath(std::int64_t uid, const std::string& address, const std::string& fileKey,
                         bool project) const;
    // All below with the lock held.
    // The state of the file at path as of now: an expired file becomes a
    // mark (dated when it expired) or, when that mark has expired too and
    // the other half of its design does not wait, goes, as does such a mark
    // or a file of any other type.
    State settle(const std::string& path, std::int64_t now) const;
    // True when the other half of path's design is a live file.
    bool otherHalfWaits(const std::string& path, std::int64_t now) const;
    // Settles every file of the area, removes what is no corner's file,
    // empty corners and users' folders and the marks past a corner's
    // count, and returns the live files.
    std::vector<StagingRoom::File> settleAll(std::int64_t now);
    void trimMarks(const std::string& corner, std::int64_t now) const;
    Design designOf(std::int64_t uid, const std::string& address, const std::string& fileKey,
                    std::int64_t now) const;
    // Drops a live file: it becomes a mark dated now (or goes, when it cannot).
    void drop(const std::string& path, std::int64_t now);

    // The time of an upload or a drop at the second `seconds`: that second
    // and, as nanoseconds, the next place among those of that second.
    timespec stampAt(std::int64_t seconds);
    // The places of the files already in the folder, so that a restarted
    // service orders its uploads after them.
    void learnPlaces();

    std::string folder;
    std::string incoming;  // where uploads are written before they are counted in
    Limits limit;
    std::mutex mutex;
    // The next place of each recent second; seconds older than twice the
    // age limit before the latest are forgotten (no file of theirs is left).
    std::mutex placesMutex;
    std::map<std::int64_t, long> nextPlace;
};

}  // namespace ZEL::Web
