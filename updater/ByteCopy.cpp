#include "updater/ByteCopy.h"

#include <QByteArray>
#include <QFileDevice>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

}  // namespace

ByteCopy::Result ByteCopy::copy(QIODevice& source, QIODevice& target)
{
    QByteArray buffer(static_cast<int>(kChunkBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), kChunkBytes);
        if (n < 0)
            return Result::ReadFailed;
        if (n == 0)
            break;
        if (target.write(buffer.constData(), n) != n)
            return Result::WriteFailed;
    }
    auto* file = qobject_cast<QFileDevice*>(&target);
    if (file && !file->flush())
        return Result::WriteFailed;
    return Result::Copied;
}
