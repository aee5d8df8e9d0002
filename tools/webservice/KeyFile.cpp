#include "tools/webservice/KeyFile.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/RegularFile.h"
#include "tools/webservice/StorageFull.h"

#include <sodium.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ZEL::Web {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what, int error)
{
    const std::string message = "the key " + path + " " + what
                                + (error != 0 ? std::string(": ") + std::strerror(error) : "");
    if (StorageFull::isFullError(error))
        throw StorageFull(message);
    throw std::runtime_error(message);
}

using Descriptor = RegularFile::Descriptor;

// The key in the opened file, once that file is found fit to hold one.
std::string readKey(const RegularFile::Opened& file, const std::string& path, std::size_t size)
{
    const struct stat& info = file.info;
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        fail(path, "may be read or written by other users; remove it (a new key is made, and "
                   "the clients' device credentials count no more)", 0);
    if (info.st_size != static_cast<off_t>(size))
        fail(path, "holds no key; remove it (a new key is made)", 0);
    std::string key(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.file.get(), key.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(path, "cannot be read", n < 0 ? errno : 0);
        got += static_cast<std::size_t>(n);
    }
    return key;
}

// Puts the file from at to unless something is there already; false with
// errno set otherwise (EEXIST when a file is there). from is gone either way.
bool placeWithoutReplacing(const std::string& from, const std::string& to)
{
    bool placed = ::link(from.c_str(), to.c_str()) == 0;
    if (!placed && (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)) {
        // A file system without hard links.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
    }
    const int error = errno;
    ::unlink(from.c_str());
    errno = error;
    return placed;
}

// Stores the folder's new entry too.
void syncFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

}  // namespace

std::string KeyFile::loadOrMake(const std::string& path, std::size_t size)
{
    for (;;) {
        const RegularFile::Opened existing = RegularFile::open(path, O_RDONLY);
        if (existing)
            return readKey(existing, path, size);
        if (existing.error != ENOENT)
            fail(path, existing.reason + "; remove it (a new key is made, and the clients' "
                                         "device credentials count no more)", 0);

        std::string key(size, '\0');
        randombytes_buf(key.data(), key.size());
        // Named like the key, so that a part a crash left behind is seen
        // for what it is.
        const std::string part = CheckedWrite::partPath(path);
        if (!CheckedWrite::create(part, key, 0600))
            fail(path, "cannot be written", 0);
        if (placeWithoutReplacing(part, path)) {
            syncFolderOf(path);
            return key;
        }
        if (errno != EEXIST)
            fail(path, "cannot be made", errno);
        // Another process made one first: that one is read above.
    }
}

}  // namespace ZEL::Web
