#include "common/meshfile/FileBytes.h"

#include <QFile>

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZEL {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

FileBytes::FileBytes(const QString& path)
{
    // Opened without blocking (a pipe without a writer would wait for one)
    // and checked on the opened descriptor, so the name cannot be swapped
    // between the check and the read.
    const QByteArray name = QFile::encodeName(path);
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        problem_ = errno == ENOENT || errno == ENOTDIR ? ReadProblem::Missing : ReadProblem::Unreadable;
        if (errno == ENXIO)
            problem_ = ReadProblem::NotRegular;  // a socket
        return;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        problem_ = ReadProblem::Unreadable;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        problem_ = ReadProblem::NotRegular;
        return;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > (std::size_t(-1) >> 2)) {
        problem_ = ReadProblem::TooLarge;
        return;
    }
    const auto expected = static_cast<std::size_t>(info.st_size);
    bytes_.reset(new (std::nothrow) char[expected + 1]);
    if (!bytes_) {
        problem_ = ReadProblem::TooLarge;
        return;
    }
    while (size_ < expected) {
        const ssize_t n = ::read(file.fd, bytes_.get() + size_, expected - size_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem_ = ReadProblem::Unreadable;
            bytes_.reset();
            size_ = 0;
            return;
        }
        if (n == 0)
            break;  // shortened meanwhile
        size_ += static_cast<std::size_t>(n);
    }
    bytes_[size_] = '\0';
    problem_ = ReadProblem::None;
}

}  // namespace ZEL
