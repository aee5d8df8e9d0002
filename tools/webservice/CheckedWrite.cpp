/*
 * Writes byte strings to new files opened with O_EXCL, retrying short writes, then syncing and
 * closing before counting the write done, and unlinking the file on any error. replace() writes to
 * a randomly named sibling and renames it over the target. Both pass the resulting errno to
 * outcome(), which turns success into true, a full-storage errno into a thrown StorageFull and
 * anything else into false.
 */
#include "tools/webservice/CheckedWrite.h"

#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/RegularFile.h"
#include "tools/webservice/StorageFull.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZEL::Web {

namespace {

// The errno of writing bytes to a new file at path, 0 when every byte is on
// the disk and the file closed; the file is removed again on an error.
int writeNew(const std::string& path, const std::string& bytes, mode_t mode)
{
    RegularFile::Opened file = RegularFile::open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!file)
        return file.error != 0 ? file.error : EEXIST;
    const int fd = file.file.get();
    int error = 0;
    std::size_t done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A short count advances done and the rest is written again; a zero count ends as EIO
        // rather than looping forever, and only EINTR is retried.
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // release() hands the descriptor to close here, so its owner does not close it a second time,
    // and a close error counts as a failed write.
    if (::close(file.file.release()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

bool outcome(int error, const std::string& path)
{
    if (error == 0)
        return true;
    if (StorageFull::isFullError(error))
        throw StorageFull("cannot write " + path + ": " + std::strerror(error));
    return false;
}

}  // namespace

std::string CheckedWrite::partPath(const std::string& path)
{
    return path + kPartMark + PasswordHash::randomHex(8);
}

bool CheckedWrite::create(const std::string& path, const std::string& bytes, mode_t mode)
{
    return outcome(writeNew(path, bytes, mode), path);
}

bool CheckedWrite::replace(const std::string& target, const std::string& bytes)
{
    const std::string temp = partPath(target);
    int error = writeNew(temp, bytes, PrivateFolder::kFileMode);
    // rename swaps target in one step, so readers see the old or the new content; if it fails, the
    // part file is removed.
    if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
    }
    return outcome(error, target);
}

}  // namespace ZEL::Web
