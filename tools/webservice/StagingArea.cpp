#include "tools/webservice/StagingArea.h"

#include "tools/webservice/CheckedWrite.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

// Seconds of Unix time of a file's last change; -1 when it cannot be read.
std::int64_t modifiedAt(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_mtime);
}

const char* extension(bool project)
{
    return project ? ".tvm" : ".png";
}

// How often, at most, an upload sweeps the whole area.
constexpr std::int64_t kSweepSeconds = 60;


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

bool StagingArea::isLive(const std::string& path, std::int64_t now) const
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    const std::int64_t at = modifiedAt(path);
    return at >= 0 && now - at < limit.maxAgeSeconds;
}

StagingArea::Result StagingArea::put(std::int64_t uid, const std::string& address,
                                     const std::string& fileKey, bool project,
                                     const std::string& bytes, std::int64_t now)
{
    if (bytes.size() > limit.bytesPerCorner || bytes.size() > limit.totalBytes)
        return Result::Full;

    // Written outside the lock, so that one large upload does not hold up
    // the others; counted in (and maybe refused) under it.
    const fs::path temp = CheckedWrite::partPath((fs::path(incoming) / fileKey).string());
    if (!CheckedWrite::create(temp.string(), bytes))
        return Result::Failed;
    const auto discard = [&temp](Result result) {
        std::error_code ec;
        fs::remove(temp, ec);
        return result;
    };

    std::lock_guard<std::mutex> lock(mutex);
    const fs::path userFolder = fs::path(folder) / std::to_string(uid);
    if (now - lastSweep >= kSweepSeconds || now < lastSweep)
        sweepAll(now);
    else
        sweepUser(userFolder.string(), now);

    std::error_code ec;
    const fs::path corner = cornerPath(uid, address);
    if (!fs::is_directory(corner, ec)) {
        std::size_t corners = 0;
        for (const auto& entry : fs::directory_iterator(userFolder, ec))
            corners += entry.is_directory(ec) ? 1 : 0;
        if (corners >= limit.cornersPerUser)
            return discard(Result::Full);
    }

    // The corner's other files, oldest first; the file of this key and kind
    // is replaced.
    const fs::path target = filePath(uid, address, fileKey, project);
    std::vector<std::tuple<fs::file_time_type, fs::path, std::uintmax_t>> others;
    std::size_t count = 1;
    std::uintmax_t total = bytes.size();
    for (const auto& entry : fs::directory_iterator(corner, ec)) {
        if (entry.path() == target || !entry.is_regular_file(ec))
            continue;
        const std::uintmax_t size = entry.file_size(ec);
        others.emplace_back(entry.last_write_time(ec), entry.path(), ec ? 0 : size);
        ++count;
        total += ec ? 0 : size;
    }
    std::sort(others.begin(), others.end());
    const auto over = [&] { return count > limit.filesPerCorner || total > limit.bytesPerCorner; };
    for (const auto& [at, path, size] : others) {
        if (!over())
            break;
        if (path.stem() == fileKey)
            continue;  // the other half of this design stays
        fs::remove(path, ec);
        if (!ec) {
            --count;
            total -= size;
        }
    }
    if (over() || !makeRoom(bytes.size(), target.string()))
        return discard(Result::Full);

    fs::create_directories(corner, ec);
    if (ec)
        return discard(Result::Failed);
    fs::rename(temp, target, ec);
    if (ec)
        return discard(Result::Failed);
    return Result::Stored;
}

bool StagingArea::makeRoom(std::uintmax_t bytes, const std::string& target)
{
    const fs::path replaced(target);
    std::vector<std::tuple<fs::file_time_type, fs::path, std::uintmax_t>> files;
    std::uintmax_t total = bytes;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path() == fs::path(incoming)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path() == replaced || !it->is_regular_file(ec))
            continue;
        const std::uintmax_t size = it->file_size(ec);
        if (ec)
            continue;
        files.emplace_back(it->last_write_time(ec), it->path(), size);
        total += size;
    }
    if (total <= limit.totalBytes)
        return true;
    // The other half of the upload's own design stays; nothing goes when
    // that alone leaves no room.
    const auto ownDesign = [&replaced](const fs::path& path) {
        return path.parent_path() == replaced.parent_path() && path.stem() == replaced.stem();
    };
    std::uintmax_t kept = bytes;
    for (const auto& [at, path, size] : files)
        kept += ownDesign(path) ? size : 0;
    if (kept > limit.totalBytes)
        return false;
    // The oldest first.
    std::sort(files.begin(), files.end());
    for (const auto& [at, path, size] : files) {
        if (total <= limit.totalBytes)
            break;
        if (ownDesign(path))
            continue;
        fs::remove(path, ec);
        if (!ec)
            total -= size;
    }
    return total <= limit.totalBytes;
}

bool StagingArea::has(std::int64_t uid, const std::string& address, const std::string& fileKey,
                      bool project, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    return isLive(filePath(uid, address, fileKey, project), now);
}

bool StagingArea::take(std::int64_t uid, const std::string& address, const std::string& fileKey,
                       bool project, const std::string& target, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = filePath(uid, address, fileKey, project);
    if (!isLive(path, now))
        return false;
    std::error_code ec;
    fs::rename(path, target, ec);
    return !ec;
}

void StagingArea::sweep(std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    sweepAll(now);
}

void StagingArea::sweepAll(std::int64_t now)
{
    lastSweep = now;
    std::error_code ec;
    std::vector<fs::path> users;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path() != fs::path(incoming))
            users.push_back(entry.path());
    for (const fs::path& user : users)
        sweepUser(user.string(), now);
}

void StagingArea::sweepUser(const std::string& userFolder, std::int64_t now)
{
    std::error_code ec;
    if (!fs::is_directory(userFolder, ec)) {
        fs::remove(userFolder, ec);  // no user's folder: nothing to keep
        return;
    }
    std::vector<fs::path> corners;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(userFolder, ec)) {
        if (entry.is_directory(ec))
            corners.push_back(entry.path());
        else
            stale.push_back(entry.path());
    }
    for (const fs::path& corner : corners) {
        for (const auto& entry : fs::directory_iterator(corner, ec)) {
            if (entry.is_directory(ec) || !isLive(entry.path().string(), now))
                stale.push_back(entry.path());
        }
    }
    for (const fs::path& p : stale)
        fs::remove_all(p, ec);
    for (const fs::path& corner : corners) {
        fs::remove(corner, ec);  // only when empty
    }
    fs::remove(userFolder, ec);  // likewise
}

}  // namespace ZEL::Web
