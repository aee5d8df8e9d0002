/*
 * Creates the service's data folder and closes an existing tree to other local accounts. make()
 * builds each missing folder along a path, and resolve() does so before pinning the canonical
 * path. secure() opens the top folder, and secureFolder() walks the tree by descriptor. It
 * inspects each entry with fstatat without following links, recurses into subfolders opened with
 * O_NOFOLLOW, and opens regular files that are not yet private through RegularFile::open.
 * closeToOthers() then strips group and other bits on that same descriptor, and every failure
 * leaves through refuse(), which throws.
 */
#include "tools/webservice/PrivateFolder.h"

#include "tools/webservice/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

using Descriptor = RegularFile::Descriptor;

// Every refusal ends here, so each message carries the same hint about whose folder it is.
[[noreturn]] void refuse(const std::string& path, const std::string& why)
{
    throw std::runtime_error(path + " " + why
                             + " (the data folder is the service's account's alone)");
}

// Takes the group's and others' permissions from the open file fd, whose
// fstat is info, and checks that they are gone.
void closeToOthers(int fd, const struct stat& info, const std::string& path)
{
    // A file of another account is refused even when its permissions are already private.
    if (info.st_uid != ::geteuid())
        refuse(path, "belongs to another account (user id " + std::to_string(info.st_uid)
                         + "); give it to the service's account or remove it");
    if ((info.st_mode & 077) == 0)
        return;
    // The mask 07700 keeps the owner's bits and the set-id and sticky bits. For example, 0755
    // becomes 0700 and 0640 becomes 0600.
    if (::fchmod(fd, info.st_mode & 07700) != 0)
        refuse(path, std::string("cannot be closed to other accounts: ") + std::strerror(errno));
    struct stat now {};
    // Checked again because a file system may accept fchmod yet keep no permission bits.
    if (::fstat(fd, &now) != 0 || (now.st_mode & 077) != 0)
        refuse(path, "stays open to other accounts: its file system keeps no permissions");
}

// The names in the open folder fd, "." and ".." left out.
std::vector<std::string> namesIn(int fd, const std::string& path)
{
    // fdopendir takes over the descriptor it is given, and closedir closes it. A duplicate is
    // therefore listed, so fd stays open for the caller's fstatat and openat.
    const int copy = ::dup(fd);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        refuse(path, std::string("cannot be listed: ") + std::strerror(errno));
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void secureFolder(int fd, const std::string& path, const std::vector<std::string>& leftToCaller)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    closeToOthers(fd, info, path);

    // leftToCaller applies at this level only, because the recursion below passes an empty list.
    for (const std::string& name : namesIn(fd, path)) {
        if (std::find(leftToCaller.begin(), leftToCaller.end(), name) != leftToCaller.end())
            continue;
        const std::string shown = path + "/" + name;
        struct stat entry {};
        // AT_SYMLINK_NOFOLLOW makes a link show up as a link, which the last branch refuses.
        if (::fstatat(fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;  // removed meanwhile (by another service on the folder)
            refuse(shown, std::string("cannot be read: ") + std::strerror(errno));
        }
        if (S_ISDIR(entry.st_mode)) {
            // O_NOFOLLOW makes a link swapped in since the fstatat fail to open, so it cannot lead
            // the walk outside the tree.
            const Descriptor sub(
                ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0) {
                if (errno == ENOENT)
                    continue;
                refuse(shown, std::string("cannot be opened: ") + std::strerror(errno));
            }
            secureFolder(sub.get(), shown, {});
        } else if (S_ISREG(entry.st_mode)) {
            if (entry.st_uid == ::geteuid() && (entry.st_mode & 077) == 0)
                continue;  // as it should be: nothing to open
            // Opened relative to fd with O_NOFOLLOW and kept only when fstat finds a regular file.
            // So what gets changed is what was checked, even if the name was replaced since the
            // fstatat.
            const RegularFile::Opened file = RegularFile::open(name, O_RDONLY, 0, fd);
            if (!file) {
                if (file.error == ENOENT)
                    continue;
                refuse(shown, file.reason);
            }
            // Owner and mode are judged from the fstat of the opened file, not from the earlier
            // fstatat.
            closeToOthers(file.file.get(), file.info, shown);
        } else {
            refuse(shown, "is " + RegularFile::kindOf(entry.st_mode)
                              + ", where only folders and regular files belong; remove it");
        }
    }
}

}  // namespace

std::string PrivateFolder::make(const std::string& path)
{
    fs::path made;
    // Each component is created in turn. For /a/b, the root / is skipped, then /a and /a/b are
    // made. A trailing separator yields an empty component, which is skipped too.
    for (const fs::path& part : fs::path(path)) {
        made /= part;
        if (part.empty() || part == made.root_path())
            continue;
        // EEXIST is accepted when stat, which follows links, finds a folder, so an existing link
        // to a folder counts as that folder.
        if (::mkdir(made.c_str(), kFolderMode) == 0 || errno == EEXIST) {
            struct stat info {};
            if (::stat(made.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            return made.string() + " is no folder";
        }
        return "cannot create " + made.string() + ": " + std::strerror(errno);
    }
    return {};
}

std::string PrivateFolder::resolve(const std::string& path)
{
    const std::string error = make(path);
    if (!error.empty())
        throw std::runtime_error(error);
    std::error_code ec;
    // Runs after make(), so the path exists; canonical resolves every link and dot component.
    const fs::path real = fs::canonical(path, ec);
    if (ec)
        throw std::runtime_error("cannot resolve the folder " + path + ": " + ec.message());
    return real.string();
}

void PrivateFolder::secure(const std::string& folder, const std::vector<std::string>& leftToCaller)
{
    // The folder itself as its name leads (a link the operator chose
    // included); nothing below it through a link.
    const Descriptor top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.get() < 0)
        throw std::runtime_error("cannot open the data folder " + folder + ": "
                                 + std::strerror(errno));
    secureFolder(top.get(), folder, leftToCaller);
}

}  // namespace ZEL::Web
