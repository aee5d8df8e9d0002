/*
 * Streams a device into a file through one reused 1 MiB buffer, stopping at the first failed read
 * or refused write.
 */
#include "updater/ByteCopy.h"

#include "common/http/DiskWrite.h"

#include <QByteArray>
#include <QFileDevice>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

}  // namespace

ByteCopy::Result ByteCopy::copy(QIODevice& source, QFileDevice& target, int* writeError)
{
    QByteArray buffer(static_cast<int>(kChunkBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), kChunkBytes);
        if (n < 0)
            return Result::ReadFailed;
        if (n == 0)
            break;
        // fromRawData wraps just the n bytes read, without copying the buffer.
        if (!ZEL::DiskWrite::writeAll(target, QByteArray::fromRawData(buffer.constData(), int(n)),
                                      writeError))
            return Result::WriteFailed;
    }
    return Result::Copied;
}
