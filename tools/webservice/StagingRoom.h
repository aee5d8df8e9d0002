#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZEL::Web {

// Which staged files go to make room for an upload, or why it is refused:
// the staging area's rule of room, apart from the files it is applied to
// (StagingArea drops what the answer names).
//
// The upload's own user holds at most `bytesPerUser` and each of the user's
// corners at most `filesPerCorner` files; room for these comes only from the
// user's own files, oldest first (a corner's count only from that corner),
// never the other half of the upload's own design, or the upload is refused
// ShareFull.
//
// All users together hold at most `totalBytes`. Past it, room comes only
// from whoever holds more than the even share: totalBytes divided evenly
// among the users who hold staged files, the upload's user counted among
// them whether it holds any yet or not. An uploader above the even share
// (with the upload in) first gives its own oldest files, down to the even
// share; then, and for an uploader at or below it from the start, the
// oldest files of the users above the even share go, oldest first across
// them, and each user's only while it is still above the even share. A
// user at or below the even share therefore always gets room (all holders
// at or below it hold no more than the total together) and loses nothing
// to anyone; an uploader whose own files cannot bring it down far enough is
// refused Full. The even share is that of the moment: the more users hold
// files, the smaller it is.
//
// Nothing is dropped for an upload that is refused. The file an upload
// replaces (same path) counts for nothing and is never dropped.
class StagingRoom {
public:
    struct File {
        std::string owner;  // the user's folder name
        std::string corner;  // the corner's path
        std::string path;
        std::int64_t seconds = 0;  // when its upload began
        long order = 0;  // its place among the uploads of that second
        std::uintmax_t size = 0;
    };

    struct Limits {
        std::size_t filesPerCorner = 0;
        std::uintmax_t bytesPerUser = 0;
        std::uintmax_t totalBytes = 0;
    };

    enum class Verdict { Room, ShareFull, Full };

    struct Plan {
        Verdict verdict = Verdict::Room;
        std::vector<const File*> drops;  // into live; empty unless Room
    };

    // The plan for `upload` (its owner, corner, path and size) beside the
    // live staged files; `otherHalf` is the path of its design's other half.
    static Plan make(const std::vector<File>& live, const File& upload,
                     const std::string& otherHalf, const Limits& limits);

    // totalBytes divided evenly among `holders` users (at least one).
    static std::uintmax_t evenShare(std::uintmax_t totalBytes, std::size_t holders);

    // True when a's upload began before b's (the path settles a tie).
    static bool older(const File& a, const File& b);
};

}  // namespace ZEL::Web
