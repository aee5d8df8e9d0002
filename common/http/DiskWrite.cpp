#include "common/http/DiskWrite.h"

#include <QFileDevice>

#include <cerrno>

#include <unistd.h>

namespace ZEL {

bool DiskWrite::writeAll(QFileDevice& file, const QByteArray& bytes, int* error)
{
    const int fd = file.handle();
    if (fd < 0 || !file.isWritable() || !(file.openMode() & QIODevice::Unbuffered)) {
        if (error)
            *error = EBADF;
        return false;
    }
    qint64 done = 0;
    int failed = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing without an error is a full disk in
            // all but name.
            failed = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    // The file's own position follows the bytes written past it; in a file
    // opened to append the system writes at the end whatever it says.
    if (done > 0 && !(file.openMode() & QIODevice::Append))
        file.seek(file.pos() + done);
    if (failed != 0 && error)
        *error = failed;
    return failed == 0;
}

bool DiskWrite::isNoRoom(int error)
{
    switch (error) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return true;
    default:
        return false;
    }
}

}  // namespace ZEL
