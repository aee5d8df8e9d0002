#include "tools/webservice/StagingArea.h"

#include "tools/webservice/CheckedWrite.h"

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

// The time a file gets when it is staged or dropped at the second
// `seconds`: the clock's own fraction of a second after it, which orders
// the files of one second as they came.
timespec timeAt(std::int64_t seconds)
{
    timespec clock {};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    return {static_cast<time_t>(seconds), clock.tv_nsec};
}

bool setTime(const std::string& path, const timespec& at)
{
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

StagingArea::StagingArea(const std::string& dir, const Limits& limits)
    : folder(dir), incoming((fs::path(dir) / ".incoming").string()), limit(limits)
{
    std::error_code ec;
    fs::create_directories(incoming, ec);
    if (ec)
        throw std::runtime_error("cannot create " + incoming + ": " + ec.message());
}

std::string StagingArea::addressTag(const std::string& address)
{
    std::string tag;
    for (const char c : address) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '.';
        tag += keep ? c : '_';
    }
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
    return (fs::path(cornerPath(uid, address)) / (fileKey + extension(project))).string();
}

StagingArea::State StagingArea::settle(const std::string& path, std::int64_t now) const
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return State::None;
    std::error_code ec;
    if (!S_ISREG(info.st_mode)) {
        fs::remove_all(path, ec);
        return State::None;
    }
    const std::int64_t at = static_cast<std::int64_t>(info.st_mtime);
    if (now - at < limit.maxAgeSeconds)
        return info.st_size > 0 ? State::Live : State::Mark;
    // An expired file is a mark from the moment it expired.
    const std::int64_t expired = at + limit.maxAgeSeconds;
    if (info.st_size > 0 && now - expired < limit.maxAgeSeconds && ::truncate(path.c_str(), 0) == 0
        && setTime(path, {static_cast<time_t>(expired), 0}))
        return State::Mark;
    fs::remove(path, ec);
    return State::None;
}

void StagingArea::drop(const std::string& path, std::int64_t now) const
{
    if (::truncate(path.c_str(), 0) != 0 || !setTime(path, timeAt(now))) {
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void StagingArea::trimMarks(const std::string& corner) const
{
    std::vector<std::tuple<fs::file_time_type, fs::path>> marks;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corner, ec)) {
        if (entry.is_regular_file(ec) && entry.file_size(ec) == 0 && !ec)
            marks.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (marks.size() <= limit.filesPerCorner)
        return;
    std::sort(marks.begin(), marks.end());
    for (std::size_t i = 0; i < marks.size() - limit.filesPerCorner; ++i)
        fs::remove(std::get<1>(marks[i]), ec);
}

std::vector<StagingArea::Staged> StagingArea::settleAll(std::int64_t now)
{
    std::vector<Staged> live;
    std::error_code ec;
    std::vector<fs::path> users;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path() != fs::path(incoming))
            users.push_back(entry.path());
    }
    for (const fs::path& user : users) {
        if (!fs::is_directory(fs::symlink_status(user, ec))) {
            fs::remove(user, ec);  // no user's folder: nothing to keep
            continue;
        }
        std::vector<fs::path> corners;
        std::vector<fs::path> stale;
        for (const auto& entry : fs::directory_iterator(user, ec)) {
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
                if (settle(file.string(), now) != State::Live)
                    continue;
                struct stat info {};
                if (::lstat(file.c_str(), &info) == 0)
                    live.push_back({static_cast<std::int64_t>(info.st_mtim.tv_sec),
                                    info.st_mtim.tv_nsec, file.string(),
                                    static_cast<std::uintmax_t>(info.st_size)});
            }
            trimMarks(corner.string());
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
    if (bytes.size() > limit.bytesPerUser)
        return Result::ShareFull;
    if (bytes.size() > limit.totalBytes)
        return Result::Full;

    // Written outside the lock, so that one large upload does not hold up
    // the others; counted in (and maybe refused) under it.
    const std::string temp = CheckedWrite::partPath((fs::path(incoming) / fileKey).string());
    if (!CheckedWrite::create(temp, bytes))
        return Result::Failed;
    const auto discard = [&temp](Result result) {
        std::error_code ec;
        fs::remove(temp, ec);
        return result;
    };

    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Staged> files = settleAll(now);

    std::error_code ec;
    const fs::path corner = cornerPath(uid, address);
    const fs::path user = corner.parent_path();
    if (!fs::is_directory(corner, ec)) {
        std::size_t corners = 0;
        for (const auto& entry : fs::directory_iterator(user, ec))
            corners += entry.is_directory(ec) ? 1 : 0;
        if (corners >= limit.cornersPerUser)
            return discard(Result::ShareFull);
    }

    // What the area, the user and the corner hold with this upload in and
    // the earlier file of its key and kind out; which of the user's files
    // may go for it: any but the other half of its own design.
    const std::string target = filePath(uid, address, fileKey, project);
    const std::string otherHalf = filePath(uid, address, fileKey, !project);
    std::uintmax_t total = bytes.size();
    std::uintmax_t mine = bytes.size();
    std::size_t inCorner = 1;
    std::vector<const Staged*> droppable;
    std::uintmax_t droppableBytes = 0;
    std::size_t droppableInCorner = 0;
    for (const Staged& f : files) {
        if (f.path == target)
            continue;
        total += f.size;
        const fs::path fileCorner = fs::path(f.path).parent_path();
        if (fileCorner.parent_path() != user)
            continue;
        mine += f.size;
        inCorner += fileCorner == corner ? 1 : 0;
        if (f.path == otherHalf)
            continue;
        droppable.push_back(&f);
        droppableBytes += f.size;
        droppableInCorner += fileCorner == corner ? 1 : 0;
    }
    // Nothing goes when even all that may go would leave no room.
    if (mine - droppableBytes > limit.bytesPerUser
        || inCorner - droppableInCorner > limit.filesPerCorner)
        return discard(Result::ShareFull);
    if (total - droppableBytes > limit.totalBytes)
        return discard(Result::Full);

    // The user's oldest first; one of another corner only for bytes.
    std::sort(droppable.begin(), droppable.end(), [](const Staged* a, const Staged* b) {
        return std::tie(a->seconds, a->nanoseconds, a->path)
               < std::tie(b->seconds, b->nanoseconds, b->path);
    });
    for (const Staged* f : droppable) {
        const bool overBytes = mine > limit.bytesPerUser || total > limit.totalBytes;
        const bool overCount = inCorner > limit.filesPerCorner;
        if (!overBytes && !overCount)
            break;
        const bool here = fs::path(f->path).parent_path() == corner;
        if (!overBytes && !here)
            continue;
        drop(f->path, now);
        mine -= f->size;
        total -= f->size;
        inCorner -= here ? 1 : 0;
    }

    fs::create_directories(corner, ec);
    if (ec || std::rename(temp.c_str(), target.c_str()) != 0)
        return discard(Result::Failed);
    // The design's halves wait together, from the time of its latest upload.
    const timespec at = timeAt(now);
    setTime(target, at);
    if (settle(otherHalf, now) != State::None)
        setTime(otherHalf, at);
    for (const auto& entry : fs::directory_iterator(user, ec))
        trimMarks(entry.path().string());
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
    return settle(path, now) == State::Live && std::rename(path.c_str(), target.c_str()) == 0;
}

StagingArea::Design StagingArea::designOf(std::int64_t uid, const std::string& address,
                                          const std::string& fileKey, std::int64_t now) const
{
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
    if (withPicture && std::rename(picture.c_str(), pictureTarget.c_str()) != 0)
        return Design::Failed;
    if (std::rename(project.c_str(), projectTarget.c_str()) != 0) {
        if (withPicture)
            std::rename(pictureTarget.c_str(), picture.c_str());
        return Design::Failed;
    }
    return found;
}

void StagingArea::sweep(std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    settleAll(now);
}

}  // namespace ZEL::Web
