/*
 * Decides, without touching the disk, which live files go to make room for one upload, or refuses
 * it. make counts each owner's bytes with the upload in and the file it replaces out. It drops the
 * uploader's own oldest files first, for its corner count, its share and the total. Only after
 * that does it drop others' oldest files, and only while their owner is above the even share.
 */
#include "tools/webservice/StagingRoom.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace ZEL::Web {

bool StagingRoom::older(const File& a, const File& b)
{
    // Ties on time are broken by path, so no two files compare equal.
    return std::tie(a.seconds, a.order, a.path) < std::tie(b.seconds, b.order, b.path);
}

std::uintmax_t StagingRoom::evenShare(std::uintmax_t totalBytes, std::size_t holders)
{
    // Zero holders count as one. 1 GiB among 3 holders gives about 341 MiB each.
    return totalBytes / std::max<std::size_t>(holders, 1);
}

StagingRoom::Plan StagingRoom::make(const std::vector<File>& live, const File& upload,
                                    const std::string& otherHalf, const Limits& limits)
{
    // What each user holds with the upload in and the file it replaces out.
    std::map<std::string, std::uintmax_t> held;
    // The uploader is always counted among the holders.
    held[upload.owner] += upload.size;
    std::uintmax_t total = upload.size;
    std::size_t inCorner = 1;
    std::vector<const File*> own;
    std::vector<const File*> others;
    for (const File& f : live) {
        if (f.path == upload.path)
            continue;
        held[f.owner] += f.size;
        total += f.size;
        if (f.owner != upload.owner) {
            others.push_back(&f);
            continue;
        }
        inCorner += f.corner == upload.corner ? 1 : 0;
        // The other half still counts toward bytes and the corner but is never dropped.
        if (f.path != otherHalf)
            own.push_back(&f);
    }
    const auto byAge = [](const File* a, const File* b) { return older(*a, *b); };
    std::sort(own.begin(), own.end(), byAge);
    std::sort(others.begin(), others.end(), byAge);

    const std::uintmax_t even = evenShare(limits.totalBytes, held.size());
    // A reference into held, so each own drop lowers the uploader's count used in the checks.
    std::uintmax_t& mine = held[upload.owner];
    Plan plan;
    // The uploader's own oldest go for its corner's count, its share, and
    // the total while it holds more than the even share.
    for (const File* f : own) {
        const bool here = f->corner == upload.corner;
        // With filesPerCorner 8 and eight files in the corner, inCorner is 9. The oldest file here
        // goes, and the count becomes 8.
        const bool forCount = here && inCorner > limits.filesPerCorner;
        const bool forBytes
            = mine > limits.bytesPerUser || (total > limits.totalBytes && mine > even);
        if (!forCount && !forBytes)
            continue;
        plan.drops.push_back(f);
        mine -= f->size;
        total -= f->size;
        inCorner -= here ? 1 : 0;
    }
    // When its own files cannot make room, the plan refuses and drops nothing.
    if (inCorner > limits.filesPerCorner || mine > limits.bytesPerUser) {
        plan = {Verdict::ShareFull, {}};
        return plan;
    }
    if (total > limits.totalBytes && mine > even) {
        plan = {Verdict::Full, {}};
        return plan;
    }
    // The rest comes from those above the even share, oldest first.
    for (const File* f : others) {
        if (total <= limits.totalBytes)
            break;
        std::uintmax_t& theirs = held[f->owner];
        // An owner at or below the even share is skipped, and their drops stop once they reach it.
        if (theirs <= even)
            continue;
        plan.drops.push_back(f);
        theirs -= f->size;
        total -= f->size;
    }
    // Even with all allowed drops the total is still over, so nothing is dropped.
    if (total > limits.totalBytes)
        plan = {Verdict::Full, {}};
    return plan;
}

}  // namespace ZEL::Web
