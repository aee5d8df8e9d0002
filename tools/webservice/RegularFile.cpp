/*
 * Implements RegularFile: an owning descriptor wrapper, an open that keeps a descriptor only after
 * fstat confirms a regular file, and a whole-file read built on it. open() fills an Opened whose
 * file stays -1 on refusal, so callers such as read() test it before use. The descriptor is owned
 * from the moment it opens, so every early return closes it.
 */
#include "tools/webservice/RegularFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ZEL::Web {

RegularFile::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

// Self-move is checked so the descriptor is not closed and then kept.
RegularFile::Descriptor& RegularFile::Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

std::string RegularFile::kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "of an unknown kind";
}

RegularFile::Opened RegularFile::open(const std::string& path, int flags, mode_t mode, int dirFd)
{
    Opened opened;
    int fd = -1;
    do {
        // Retried only on EINTR. O_NONBLOCK keeps a FIFO without a writer from blocking here, and
        // O_NOFOLLOW makes a final link fail with ELOOP.
        fd = ::openat(dirFd, path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = errno;
        // What is there, for the message only: the open has decided.
        struct stat there {};
        // For a refused link this finds the link itself, so the message names a symbolic link
        // rather than the errno text.
        if (::fstatat(dirFd, path.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISREG(there.st_mode))
            opened.reason = "is " + kindOf(there.st_mode) + ", not a regular file";
        else if (opened.error == ENOENT)
            opened.reason = "does not exist";
        else
            opened.reason = std::string("cannot be opened: ") + std::strerror(opened.error);
        return opened;
    }
    // Owning the descriptor here closes it on the two returns below, leaving opened.file at -1.
    Descriptor file(fd);
    if (::fstat(fd, &opened.info) != 0) {
        opened.error = errno;
        opened.reason = std::string("cannot be read: ") + std::strerror(opened.error);
        return opened;
    }
    // error stays 0 here, which tells this refusal apart from a failed open.
    if (!S_ISREG(opened.info.st_mode)) {
        opened.reason = "is " + kindOf(opened.info.st_mode) + ", not a regular file";
        return opened;
    }
    opened.file = std::move(file);
    return opened;
}

std::optional<std::string> RegularFile::read(const std::string& path, std::size_t maxBytes)
{
    const Opened opened = open(path, O_RDONLY);
    // The size bound is checked on the opened file, so a file that is too large is refused before
    // anything is allocated.
    if (!opened || static_cast<std::uintmax_t>(opened.info.st_size) > maxBytes)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(opened.info.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The file may have grown since: one byte more says so.
            char more = 0;
            // Reading exactly st_size bytes would miss any growth, so one byte more is asked for.
            // A result of 0 means end of file; a byte read means the file grew, and it is refused.
            const ssize_t n = ::read(opened.file.get(), &more, 1);
            if (n == 0)
                return bytes;
            if (n < 0 && errno == EINTR)
                continue;
            return std::nullopt;
        }
        // A short read just loops for the rest.
        const ssize_t n = ::read(opened.file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;  // an error, or the file shrank underneath
        got += static_cast<std::size_t>(n);
    }
}

}  // namespace ZEL::Web
