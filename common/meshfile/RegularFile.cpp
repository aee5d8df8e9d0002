/*
 * Opens a path as a regular file only, with the kind of file, its size and its owner read from the
 * opened descriptor. The descriptor is then either read here in bounded, retrying reads or handed
 * to a QFile by handTo(), after which this object holds nothing. open() does both steps for
 * callers that only want a QFile.
 */
#include "common/meshfile/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZEL {

RegularFile::RegularFile(const QString& path, std::size_t maxBytes)
{
    // Opened without blocking: a pipe without a writer would wait for one.
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of child processes; O_NOCTTY keeps a terminal from
    // becoming the controlling terminal.
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        problem_
            = errno == ENOENT || errno == ENOTDIR ? ReadProblem::Missing : ReadProblem::Unreadable;
        // ENXIO is what opening a socket by name gives; it overrides the Unreadable set just
        // before.
        if (errno == ENXIO)
            problem_ = ReadProblem::NotRegular;  // a socket
        return;
    }
    struct stat info { };
    if (::fstat(fd_, &info) != 0) {
        problem_ = ReadProblem::Unreadable;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        problem_ = ReadProblem::NotRegular;
        return;
    }
    // A cap of a quarter of the size_t range; on 64 bits that is 2^62 - 1 bytes.
    if (info.st_size < 0
        || static_cast<unsigned long long>(info.st_size) > (std::size_t(-1) >> 2)) {
        problem_ = ReadProblem::TooLarge;
        return;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // Mode 0600 owned by the effective user is private; 0640 is not, since a group bit is set.
    private_ = info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    // size_ is stored before this test, so size() still reports a refused file's size.
    problem_ = size_ > maxBytes ? ReadProblem::TooLarge : ReadProblem::None;
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RegularFile::handTo(QFile& file, QIODevice::OpenMode mode)
{
    if (!isOpen())
        return false;
    // Reads of a regular file never wait; the flag matters only to the
    // open itself, and a reader handed the descriptor expects it cleared.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    if (!file.open(fd_, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    // With fd_ at -1 the destructor leaves the QFile's descriptor open, and problem_ set to
    // Unreadable makes isOpen() false, so later read() calls return -1.
    fd_ = -1;
    problem_ = ReadProblem::Unreadable;
    return true;
}

ReadProblem::Kind RegularFile::open(QFile& file, const QString& path, std::size_t maxBytes,
                                    QIODevice::OpenMode mode)
{
    RegularFile regular(path, maxBytes);
    if (!regular.isOpen())
        return regular.problem();
    return regular.handTo(file, mode) ? ReadProblem::None : ReadProblem::Unreadable;
}

long long RegularFile::read(void* buffer, std::size_t max)
{
    if (!isOpen())
        return -1;
    // Bounded by what is left of the size at opening: size 100, 60 read, max 4096 gives 40.
    const std::size_t want = std::min(max, size_ - read_);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, want - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // A zero read ends the loop early and the short count is returned.
        if (n == 0)
            break;  // shortened meanwhile
        done += static_cast<std::size_t>(n);
    }
    read_ += done;
    return static_cast<long long>(done);
}

}  // namespace ZEL
