/*
 * Answers whether a lock table lists a lock on a file's inode number. lockOn reads the table in
 * 4096-byte chunks and cuts it into lines at each newline. It hands every line to namesInode,
 * which scans the line's space-separated fields for one shaped like "major:minor:inode" and
 * compares its last part with the inode.
 */
#include "updater/LockTable.h"

#include "updater/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A line is far shorter; the file's name is in its first part.
constexpr std::size_t kMaxLineBytes = 512;

// Whether one line of the table names inode ("major:minor:inode", the one
// field with two colons).
bool namesInode(const std::string& line, ino_t inode)
{
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::string field = line.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? line.size() : end + 1;
        const std::size_t first = field.find(':');
        const std::size_t last = field.rfind(':');
        // Skips fields with fewer than two colons or nothing after the last one. In "1: POSIX
        // ADVISORY WRITE 123 08:02:1234 0 EOF" the fields "1:" and "123" are skipped, and
        // "08:02:1234" yields 1234.
        if (first == std::string::npos || first == last || last + 1 >= field.size())
            continue;
        const std::string number = field.substr(last + 1);
        if (number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Cleared so that an out-of-range number (ERANGE) counts as no match rather than as the
        // clamped maximum.
        errno = 0;
        const unsigned long long value = std::strtoull(number.c_str(), nullptr, 10);
        if (errno == 0 && value == static_cast<unsigned long long>(inode))
            return true;
    }
    return false;
}

}  // namespace

LockTable::Answer LockTable::lockOn(const struct stat& st, const char* tablePath)
{
    const int fd = RegularFile::open(tablePath, O_RDONLY);
    if (fd < 0)
        return Answer::Unknown;
    bool found = false;
    bool failed = false;
    std::string line;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the table's end; after a read error, a lock already found still answers
            // Locked.
            failed = n < 0;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                found = found || namesInode(line, st.st_ino);
                line.clear();
            } else if (line.size() < kMaxLineBytes) {
                line.push_back(buffer[i]);
            }
        }
    }
    ::close(fd);
    // The last line may lack a newline.
    found = found || namesInode(line, st.st_ino);
    if (found)
        return Answer::Locked;
    return failed ? Answer::Unknown : Answer::Unlocked;
}
