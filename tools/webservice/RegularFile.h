#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ZEL::Web {

// The one way the service opens a file it names (a key, the database and its
// journals, a served model, picture or update, a picture copied for a
// design): what is opened is kept only when it is a regular file, and the
// caller then uses that very descriptor, never the name again.
//
// The open never waits: a named pipe without a writer, a device or a socket
// in a file's place is refused at once, with the reason, instead of holding
// the service (its start, or a request) for ever. A link at the name's last
// step is never followed.
class RegularFile {
public:
    // An open file, closed when the object goes.
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd) : fd(fd) {}
        ~Descriptor();
        Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
        Descriptor& operator=(Descriptor&& other) noexcept;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        int get() const { return fd; }
        // The descriptor, now the caller's to close.
        int release()
        {
            const int taken = fd;
            fd = -1;
            return taken;
        }

    private:
        int fd = -1;
    };

    // What open() found.
    struct Opened {
        Descriptor file;  // -1 when refused
        struct stat info {};  // that very file's, when it was opened
        int error = 0;  // the errno of a failed open (ENOENT: nothing there), else 0
        std::string reason;  // why it was refused, for a message: "is a named pipe, ..."

        explicit operator bool() const { return file.get() >= 0; }
    };

    // Opens path (relative to the folder dirFd when it is relative) with
    // flags: O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT (and then mode) or
    // O_EXCL when wanted, or O_PATH to look at the file without opening it
    // for reading or writing; O_NONBLOCK, O_NOFOLLOW, O_NOCTTY and O_CLOEXEC
    // are always added. The file is kept only when fstat of the opened
    // descriptor finds a regular file; anything else is closed again and
    // refused with error 0 and the reason naming what is there.
    static Opened open(const std::string& path, int flags, mode_t mode = 0600,
                       int dirFd = AT_FDCWD);

    // The whole content of the regular file at path when it holds at most
    // maxBytes; nothing when it cannot be opened (see open()), read or is
    // larger.
    static std::optional<std::string> read(const std::string& path, std::size_t maxBytes);

    // What a mode's type is, in words for a message: "a named pipe", "a
    // folder", "a socket", "a device", "a symbolic link", "a regular file".
    static std::string kindOf(mode_t mode);
};

}  // namespace ZEL::Web
