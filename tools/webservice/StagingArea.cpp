/*
 * Keeps users' uploads on disk as <folder>/<uid>/<address tag>/<key>.tvm or .png. Each file's
 * modification time holds its upload order, and an empty file marks one that went. Every public
 * call holds mutex and settles each path it reads. Settling turns expired files into marks and
 * removes expired marks, so ageing happens whenever a call or sweep looks at a file. put settles
 * the whole area and passes the live files to StagingRoom::make, which picks the drops. stampAt
 * hands out nanosecond places under its own placesMutex, so put takes its place before it holds
 * mutex.
 */
#include "tools/webservice/StagingArea.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

const char* extension(bool project)
{
    return project ? ".tvm" : ".png";
}

// Places run from 0 to 999,999,999, so a stamp is always a valid tv_nsec.
constexpr long kPlacesPerSecond = 1000000000;  // what the nanoseconds hold

// The path of the other half of the design whose half is at path, or ""
// for a file of neither kind.
std::string otherHalfPath(const std::string& path)
{
    const fs::path p(path);
    const std::string ext = p.extension().string();
    if (ext != extension(true) && ext != extension(false))
        return {};
    fs::path other(p);
    // For "c/k.tvm", ext is ".tvm", the argument is false and the result is "c/k.png"; ".png" goes
    // the other way.
    other.replace_extension(extension(ext != extension(true)));
    return other.string();
}

bool setTime(const std::string& path, const timespec& at)
{
    const timespec times[2] = {at, at};
    // Access and modification times both become at. AT_SYMLINK_NOFOLLOW changes a link itself,
    // never what it points to.
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

StagingArea::StagingArea(const std::string& dir, const Limits& limits)
    : folder(dir), incoming((fs::path(dir) / ".incoming").string()), limit(limits)
{
    // PrivateFolder::make returns an empty text on success; any other text becomes the exception
    // message.
    const std::string made = PrivateFolder::make(incoming);
    if (!made.empty())
        throw std::runtime_error("cannot create " + incoming + ": " + made);
    learnPlaces();
}

void StagingArea::learnPlaces()
{
    std::error_code ec;
    // A walk error ends the scan quietly, keeping the places learned so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A file at second 100 with nanoseconds 5 raises nextPlace[100] to at least 6, so new
        // uploads of that second come after it.
        long& next = nextPlace[static_cast<std::int64_t>(info.st_mtim.tv_sec)];
        next = std::max(next, std::min<long>(info.st_mtim.tv_nsec + 1, kPlacesPerSecond - 1));
    }
}

timespec StagingArea::stampAt(std::int64_t seconds)
{
    std::lock_guard<std::mutex> lock(placesMutex);
    // operator[] starts a new second at place 0.
    long& next = nextPlace[seconds];
    const long place = next;
    // Past the last place (a billion uploads in one second) the last is
    // shared, and the path settles the order.
    next = std::min(next + 1, kPlacesPerSecond - 1);
    // latest is the newest second known, not necessarily this one. With maxAgeSeconds 1800 and
    // latest 10000, seconds before 6400 are erased; place is copied beforehand, so erasing this
    // very entry does no harm.
    const std::int64_t latest = nextPlace.rbegin()->first;
    nextPlace.erase(nextPlace.begin(), nextPlace.lower_bound(latest - 2 * limit.maxAgeSeconds));
    return {static_cast<time_t>(seconds), place};
}

std::string StagingArea::addressTag(const std::string& address)
{
    std::string tag;
    for (const char c : address) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '.';
        tag += keep ? c : '_';
    }
    // "" becomes "_" and ".." becomes "_.."; "::1" has already become "__1".
    if (tag.find_first_not_of('.') == std::string::npos)
        tag = "_" + tag;  // never "", "." or ".."
    return tag;
}

std::string StagingArea::cornerPath(std::int64_t uid, const std::string& address) const
{
    return (fs::path(folder) / std::to_string(uid) / addressTag(address)).string();
}

std::string StagingArea::filePath(std::int64_t uid, const std::string& address,
                                  const std::string& fileKey, bool project) const
{
    // fileKey goes into the file name as it is.
    return (fs::path(cornerPath(uid, address)) / (fileKey + extension(project))).string();
}

StagingArea::State StagingArea::settle(const std::string& path, std::int64_t now) const
{
    struct stat info {};
    // A missing path counts as None.
    if (::lstat(path.c_str(), &info) != 0)
        return State::None;
    std::error_code ec;
    // A folder or link where a file belongs is removed outright.
    if (!S_ISREG(info.st_mode)) {
        fs::remove_all(path, ec);
        return State::None;
    }
    const std::int64_t at = static_cast<std::int64_t>(info.st_mtime);
    // Young files are Live with bytes, or Mark when empty.
    if (now - at < limit.maxAgeSeconds)
        return info.st_size > 0 ? State::Live : State::Mark;
    // An expired file is a mark from the moment it expired.
    const std::int64_t dated = info.st_size > 0 ? at + limit.maxAgeSeconds : at;
    const bool keep = now - dated < limit.maxAgeSeconds || otherHalfWaits(path, now);
    // If the truncate or the re-dating fails, the file is removed and None is returned.
    if (keep && (info.st_size == 0
                 || (::truncate(path.c_str(), 0) == 0
                     && setTime(path, {static_cast<time_t>(dated), 0}))))
        return State::Mark;
    fs::remove(path, ec);
    return State::None;
}

bool StagingArea::otherHalfWaits(const std::string& path, std::int64_t now) const
{
    const std::string other = otherHalfPath(path);
    struct stat info {};
    // The other half waits only as a regular, non-empty file younger than maxAgeSeconds.
    return !other.empty() && ::lstat(other.c_str(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_size > 0
           && now - static_cast<std::int64_t>(info.st_mtime) < limit.maxAgeSeconds;
}

void StagingArea::drop(const std::string& path, std::int64_t now)
{
    // The mark takes a fresh place of now, so marks dropped in the same second keep their order.
    if (::truncate(path.c_str(), 0) != 0 || !setTime(path, stampAt(now))) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void StagingArea::trimMarks(const std::string& corner, std::int64_t now) const
{
    // Those whose design still waits for them go last.
    std::vector<std::tuple<bool, std::int64_t, long, fs::path>> marks;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corner, ec)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
            marks.emplace_back(otherHalfWaits(entry.path().string(), now),
                               static_cast<std::int64_t>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                               entry.path());
    }
    // This also keeps the unsigned loop bound below from wrapping.
    if (marks.size() <= limit.filesPerCorner)
        return;
    std::sort(marks.begin(), marks.end());
    // With 10 marks and filesPerCorner 8, the first 2 in sort order are removed.
    for (std::size_t i = 0; i < marks.size() - limit.filesPerCorner; ++i)
        fs::remove(std::get<3>(marks[i]), ec);
}

std::vector<StagingRoom::File> StagingArea::settleAll(std::int64_t now)
{
    std::vector<StagingRoom::File> live;
    std::error_code ec;
    std::vector<fs::path> users;
    // Entries are listed before any is removed, so nothing is deleted from a folder while it is
    // iterated.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // Files still being written in .incoming are neither settled nor counted.
        if (entry.path() != fs::path(incoming))
            users.push_back(entry.path());
    }
    for (const fs::path& user : users) {
        // symlink_status makes a link to a folder count as a non-folder, so the link itself is
        // removed.
        if (!fs::is_directory(fs::symlink_status(user, ec))) {
            fs::remove(user, ec);  // no user's folder: nothing to keep
            continue;
        }
        std::vector<fs::path> corners;
        std::vector<fs::path> stale;
        for (const auto& entry : fs::directory_iterator(user, ec)) {
            // Inside a user's folder, only real folders are corners; anything else goes with
            // remove_all.
            if (entry.is_directory(ec) && !entry.is_symlink(ec))
                corners.push_back(entry.path());
            else
                stale.push_back(entry.path());
        }
        for (const fs::path& p : stale)
            fs::remove_all(p, ec);
        for (const fs::path& corner : corners) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(corner, ec))
                files.push_back(entry.path());
            for (const fs::path& file : files) {
                // Marks and removed files are left out of the returned list.
                if (settle(file.string(), now) != State::Live)
                    continue;
                struct stat info {};
                // If this second lstat fails, the file is left out of the list.
                if (::lstat(file.c_str(), &info) == 0)
                    live.push_back({user.filename().string(), corner.string(), file.string(),
                                    static_cast<std::int64_t>(info.st_mtim.tv_sec),
                                    info.st_mtim.tv_nsec,
                                    static_cast<std::uintmax_t>(info.st_size)});
            }
            trimMarks(corner.string(), now);
            fs::remove(corner, ec);  // only when empty
        }
        fs::remove(user, ec);  // likewise
    }
    return live;
}

StagingArea::Result StagingArea::put(std::int64_t uid, const std::string& address,
                                     const std::string& fileKey, bool project,
                                     const std::string& bytes, std::int64_t now)
{
    // The upload's place comes first: the order of a user's files is the
    // order their uploads began, however long each write takes.
    const timespec began = stampAt(now);
    // A single upload beyond the user's share or the total is refused before writing. ShareFull
    // wins when both apply.
    if (bytes.size() > limit.bytesPerUser)
        return Result::ShareFull;
    if (bytes.size() > limit.totalBytes)
        return Result::Full;

    // Written outside the lock, so that one large upload does not hold up
    // the others; counted in (and maybe refused) under it.
    const std::string temp = CheckedWrite::partPath((fs::path(incoming) / fileKey).string());
    // A failed write returns Failed before there is a temp to remove.
    if (!CheckedWrite::create(temp, bytes))
        return Result::Failed;
    // Removes the temp and hands the result back unchanged.
    const auto discard = [&temp](Result result) {
        std::error_code ec;
        fs::remove(temp, ec);
        return result;
    };
    // rename keeps the modification time, so the staged file is dated when its put began.
    if (!setTime(temp, began))
        return discard(Result::Failed);

    std::lock_guard<std::mutex> lock(mutex);
    // The file this upload replaces can be in the list; StagingRoom::make skips it by path.
    const std::vector<StagingRoom::File> files = settleAll(now);

    std::error_code ec;
    const fs::path corner = cornerPath(uid, address);
    const fs::path user = corner.parent_path();
    // A new address needs a free corner: with cornersPerUser 4 and four corner folders already
    // there, the upload is ShareFull. A missing user folder counts as none.
    if (!fs::is_directory(corner, ec)) {
        std::size_t corners = 0;
        for (const auto& entry : fs::directory_iterator(user, ec))
            corners += entry.is_directory(ec) ? 1 : 0;
        if (corners >= limit.cornersPerUser)
            return discard(Result::ShareFull);
    }

    const std::string target = filePath(uid, address, fileKey, project);
    const StagingRoom::File upload{user.filename().string(), corner.string(), target,
                                   static_cast<std::int64_t>(began.tv_sec), began.tv_nsec,
                                   bytes.size()};
    const StagingRoom::Plan plan =
        StagingRoom::make(files, upload, filePath(uid, address, fileKey, !project),
                          {limit.filesPerCorner, limit.bytesPerUser, limit.totalBytes});
    if (plan.verdict == StagingRoom::Verdict::ShareFull)
        return discard(Result::ShareFull);
    if (plan.verdict == StagingRoom::Verdict::Full)
        return discard(Result::Full);

    std::vector<std::string> marked;
    for (const StagingRoom::File* f : plan.drops) {
        drop(f->path, now);
        // The corners of dropped files, possibly other users', are trimmed below as well.
        marked.push_back(f->corner);
    }
    // rename replaces any file already at target, so a replaced file leaves no mark.
    if (!PrivateFolder::make(corner).empty() || std::rename(temp.c_str(), target.c_str()) != 0)
        return discard(Result::Failed);
    for (const auto& entry : fs::directory_iterator(user, ec))
        marked.push_back(entry.path().string());
    // Sorting and removing duplicates trims each corner once.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    for (const std::string& c : marked)
        trimMarks(c, now);
    return Result::Stored;
}

bool StagingArea::has(std::int64_t uid, const std::string& address, const std::string& fileKey,
                      bool project, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    return settle(filePath(uid, address, fileKey, project), now) == State::Live;
}

bool StagingArea::take(std::int64_t uid, const std::string& address, const std::string& fileKey,
                       bool project, const std::string& target, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = filePath(uid, address, fileKey, project);
    // A mark or a missing file is never moved.
    return settle(path, now) == State::Live && std::rename(path.c_str(), target.c_str()) == 0;
}

StagingArea::Design StagingArea::designOf(std::int64_t uid, const std::string& address,
                                          const std::string& fileKey, std::int64_t now) const
{
    // A project that is not live gives NoProject, even when a picture is live.
    if (settle(filePath(uid, address, fileKey, true), now) != State::Live)
        return Design::NoProject;
    switch (settle(filePath(uid, address, fileKey, false), now)) {
    case State::Live:
        return Design::Whole;
    case State::Mark:
        return Design::PictureLost;
    case State::None:
        break;
    }
    return Design::ProjectAlone;
}

StagingArea::Design StagingArea::design(std::int64_t uid, const std::string& address,
                                        const std::string& fileKey, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    return designOf(uid, address, fileKey, now);
}

StagingArea::Design StagingArea::takeDesign(std::int64_t uid, const std::string& address,
                                            const std::string& fileKey,
                                            const std::string& projectTarget,
                                            const std::string& pictureTarget, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const Design found = designOf(uid, address, fileKey, now);
    if (found != Design::Whole && found != Design::ProjectAlone)
        return found;
    const std::string project = filePath(uid, address, fileKey, true);
    const std::string picture = filePath(uid, address, fileKey, false);
    const bool withPicture = found == Design::Whole;
    // The picture moves first, so a failure here leaves both halves staged.
    if (withPicture && std::rename(picture.c_str(), pictureTarget.c_str()) != 0)
        return Design::Failed;
    if (std::rename(project.c_str(), projectTarget.c_str()) != 0) {
        // The project failed to move, so the picture is moved back before Failed is returned.
        if (withPicture)
            std::rename(pictureTarget.c_str(), picture.c_str());
        return Design::Failed;
    }
    return found;
}

void StagingArea::sweep(std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The live list is not needed here; only the settling and removals matter.
    settleAll(now);
}

}  // namespace ZEL::Web
