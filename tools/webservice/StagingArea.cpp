#include "tools/webservice/StagingArea.h"

#include "tools/webservice/PasswordHash.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// True when the file at path holds exactly bytes.
bool holdsBytes(const std::string& path, const std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string chunk(64 * 1024, '\0');
    std::size_t at = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > bytes.size() - at || bytes.compare(at, n, chunk, 0, n) != 0)
            return false;
        at += n;
    }
    return in.eof() && at == bytes.size();
}

const char* extension(bool project)
{
    return project ? ".tvm" : ".png";
}

// How often, at most, an upload sweeps the whole area.
constexpr std::int64_t kSweepSeconds = 60;

// The folder of a corner that holds the marks of its keys.
const char kHeldFolder[] = ".held";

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

std::string StagingArea::holdPath(const std::string& corner, const std::string& fileKey) const
{
    return (fs::path(corner) / kHeldFolder / fileKey).string();
}

std::string StagingArea::readHold(const std::string& path, std::int64_t now) const
{
    if (!isLive(path, now))
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string flags;
    std::getline(in, flags);
    return flags;
}

bool StagingArea::addHold(const std::string& path, const std::string& flags, std::int64_t at,
                          std::int64_t now)
{
    std::string kept = readHold(path, now);
    const std::int64_t since = kept.empty() ? at : std::max(at, modifiedAt(path));
    for (const char f : flags) {
        if (kept.find(f) == std::string::npos)
            kept += f;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << kept << '\n';
        out.close();
        if (!out)
            return false;
    }
    // It lives as long as the file it stands for would have.
    const auto shift = std::chrono::seconds(since - modifiedAt(path));
    fs::last_write_time(path, fs::last_write_time(path, ec) + shift, ec);
    return !ec;
}

std::size_t StagingArea::liveHolds(const std::string& corner, std::int64_t now) const
{
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(corner) / kHeldFolder, ec))
        n += isLive(entry.path().string(), now) ? 1 : 0;
    return n;
}

StagingArea::Result StagingArea::put(std::int64_t uid, const std::string& address,
                                     const std::string& fileKey, bool project,
                                     const std::string& bytes, std::int64_t now)
{
    if (bytes.size() > limit.bytesPerCorner)
        return Result::Full;

    // Written outside the lock, so that one large upload does not hold up
    // the others; counted in (and maybe refused) under it.
    const fs::path temp = fs::path(incoming) / (fileKey + ".part-" + PasswordHash::randomHex(8));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            return Result::Failed;
        }
    }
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
        fs::create_directories(corner, ec);
        if (ec)
            return discard(Result::Failed);
    }

    // Written once: a live file of the key stays until it is taken or
    // expires (an expired one was removed by the sweep above). Another
    // upload to it, or one that would bring an evicted file back, makes the
    // key contested.
    const fs::path target = filePath(uid, address, fileKey, project);
    const std::string hold = holdPath(corner.string(), fileKey);
    const char kind = project ? 't' : 'p';
    if (fs::exists(target, ec)) {
        if (holdsBytes(target.string(), bytes))
            return discard(Result::Stored);
        addHold(hold, "c", modifiedAt(target.string()), now);
        return discard(Result::Taken);
    }
    if (readHold(hold, now).find(kind) != std::string::npos) {
        addHold(hold, "c", modifiedAt(hold), now);
        return discard(Result::Taken);
    }

    // The corner's other files, oldest first.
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
    std::size_t holds = liveHolds(corner.string(), now);
    for (const auto& [at, path, size] : others) {
        if (!over())
            break;
        if (path.stem() == fileKey)
            continue;  // the other half of this design stays
        // The evicted file's key stays held: no other upload takes it over.
        const std::string otherHold = holdPath(corner.string(), path.stem().string());
        const bool newHold = readHold(otherHold, now).empty();
        if (newHold && holds >= limit.holdsPerCorner)
            break;
        if (!addHold(otherHold, path.extension() == ".tvm" ? "t" : "p",
                     modifiedAt(path.string()), now))
            break;
        holds += newHold ? 1 : 0;
        fs::remove(path, ec);
        if (!ec) {
            --count;
            total -= size;
        }
    }
    if (over())
        return discard(Result::Full);

    fs::rename(temp, target, ec);
    if (ec)
        return discard(Result::Failed);
    return Result::Stored;
}

bool StagingArea::has(std::int64_t uid, const std::string& address, const std::string& fileKey,
                      bool project, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::string hold = holdPath(cornerPath(uid, address), fileKey);
    return isLive(filePath(uid, address, fileKey, project), now)
           && readHold(hold, now).find('c') == std::string::npos;
}

bool StagingArea::take(std::int64_t uid, const std::string& address, const std::string& fileKey,
                       bool project, const std::string& target, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = filePath(uid, address, fileKey, project);
    const std::string hold = holdPath(cornerPath(uid, address), fileKey);
    if (!isLive(path, now) || readHold(hold, now).find('c') != std::string::npos)
        return false;
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec)
        return false;
    if (project)
        fs::remove(hold, ec);  // published: the key is free again
    return true;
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
        const fs::path held = corner / kHeldFolder;
        for (const auto& entry : fs::directory_iterator(corner, ec)) {
            if (entry.path() == held && entry.is_directory(ec)) {
                for (const auto& mark : fs::directory_iterator(held, ec)) {
                    if (mark.is_directory(ec) || !isLive(mark.path().string(), now))
                        stale.push_back(mark.path());
                }
            } else if (entry.is_directory(ec) || !isLive(entry.path().string(), now)) {
                stale.push_back(entry.path());
            }
        }
    }
    for (const fs::path& p : stale)
        fs::remove_all(p, ec);
    for (const fs::path& corner : corners) {
        fs::remove(corner / kHeldFolder, ec);  // only when empty
        fs::remove(corner, ec);  // likewise
    }
    fs::remove(userFolder, ec);  // likewise
}

}  // namespace ZEL::Web
