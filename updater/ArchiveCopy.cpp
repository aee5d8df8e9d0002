#include "updater/ArchiveCopy.h"

#include "updater/UpdateFolder.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

}  // namespace

ArchiveCopy::ArchiveCopy() = default;

ArchiveCopy::~ArchiveCopy()
{
    discard();
}

bool ArchiveCopy::create(QIODevice& source, const QString& folderTemplate)
{
    discard();
    auto newFolder = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!newFolder->isValid())
        return false;
    auto newCopy = std::make_unique<QFile>(newFolder->filePath(UpdateFolder::archiveName()));
    if (!newCopy->open(QIODevice::ReadWrite | QIODevice::NewOnly) || !source.seek(0))
        return false;
    QByteArray buffer(static_cast<int>(kChunkBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), kChunkBytes);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (newCopy->write(buffer.constData(), n) != n)
            return false;
    }
    if (!newCopy->flush())
        return false;
    folder = std::move(newFolder);
    copy = std::move(newCopy);
    return true;
}

void ArchiveCopy::discard()
{
    copy.reset();
    folder.reset();  // removes the folder with the copy in it
}

QString ArchiveCopy::path() const
{
    return copy ? copy->fileName() : QString();
}
