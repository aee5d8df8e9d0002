#include "updater/ArchiveCopy.h"

#include "updater/ByteCopy.h"
#include "updater/UpdateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

ArchiveCopy::ArchiveCopy() = default;

ArchiveCopy::~ArchiveCopy()
{
    discard();
}

QString ArchiveCopy::create(QIODevice& source, const QString& folderTemplate)
{
    discard();
    const QString folderPath = QDir::toNativeSeparators(QFileInfo(folderTemplate).path());
    const QString notWritten = QCoreApplication::translate(
        "TarvoUpdater", "the copy cannot be written into %1");
    auto newFolder = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!newFolder->isValid())
        return notWritten.arg(folderPath);
    auto newCopy = std::make_unique<QFile>(newFolder->filePath(UpdateFolder::archiveName()));
    if (!newCopy->open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return notWritten.arg(folderPath);
    const ByteCopy::Result copied
        = source.seek(0) ? ByteCopy::copy(source, *newCopy) : ByteCopy::Result::ReadFailed;
    if (copied == ByteCopy::Result::ReadFailed) {
        return QCoreApplication::translate("TarvoUpdater",
                                           "the downloaded archive cannot be read (%1)")
            .arg(source.errorString());
    }
    if (copied == ByteCopy::Result::WriteFailed)
        return notWritten.arg(folderPath) + QStringLiteral(" (%1)").arg(newCopy->errorString());
    folder = std::move(newFolder);
    copy = std::move(newCopy);
    return {};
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
