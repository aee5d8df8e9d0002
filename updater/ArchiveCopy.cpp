/*
 * Copies an open download into a new file inside a fresh temporary folder and keeps both in the
 * object until discard() or destruction. create() builds the folder and file in local holders and
 * moves them into the members only after every byte was copied. A failed call therefore returns a
 * message and leaves nothing behind, since the holders drop the file and folder when it returns.
 * file() and path() depend on that success.
 */
#include "updater/ArchiveCopy.h"

#include "updater/ByteCopy.h"
#include "common/http/DiskWrite.h"
#include "updater/UpdateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

ArchiveCopy::ArchiveCopy() = default;

ArchiveCopy::~ArchiveCopy()
{
    discard();
}

QString ArchiveCopy::create(QIODevice& source, const QString& folderTemplate)
{
    // Any earlier copy goes first, so a failure below leaves the object empty rather than holding
    // the old copy.
    discard();
    const QString folderPath = QDir::toNativeSeparators(QFileInfo(folderTemplate).path());
    const QString notWritten = QCoreApplication::translate(
        "TarvoUpdater", "the copy cannot be written into %1");
    auto newFolder = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!newFolder->isValid())
        return notWritten.arg(folderPath);
    auto newCopy = std::make_unique<QFile>(newFolder->filePath(UpdateFolder::archiveName()));
    // NewOnly fails if anything already stands at the name; Unbuffered sends each write to the
    // file at once instead of holding it in Qt's buffer.
    if (!newCopy->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
        return notWritten.arg(folderPath);
    int writeError = 0;
    // A source that cannot seek back to its start counts as unreadable, so a device left part way
    // never yields a shorter copy.
    const ByteCopy::Result copied = source.seek(0) ? ByteCopy::copy(source, *newCopy, &writeError)
                                                   : ByteCopy::Result::ReadFailed;
    if (copied == ByteCopy::Result::ReadFailed) {
        return QCoreApplication::translate("TarvoUpdater",
                                           "the downloaded archive cannot be read (%1)")
            .arg(source.errorString());
    }
    if (copied == ByteCopy::Result::WriteFailed) {
        // The no-room code gets its own advice; any other code is added with the system's text for
        // it.
        if (ZEL::DiskWrite::isNoRoom(writeError)) {
            return QCoreApplication::translate("TarvoUpdater",
                                               "there is no room on the disk for the copy in %1; "
                                               "free some space there, then try again")
                .arg(folderPath);
        }
        return notWritten.arg(folderPath)
               + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(writeError)));
    }
    // Only now are the new folder and file kept; on every earlier return their holders remove
    // them.
    folder = std::move(newFolder);
    copy = std::move(newCopy);
    return {};
}

void ArchiveCopy::discard()
{
    // The file is closed and released before the folder goes, so the folder's removal deletes a
    // closed file.
    copy.reset();
    folder.reset();  // removes the folder with the copy in it
}

QString ArchiveCopy::path() const
{
    return copy ? copy->fileName() : QString();
}
