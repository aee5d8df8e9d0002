/*
 * Turns a ReadProblem kind into what the user reads: text() gives the one-sentence reason,
 * message() puts a line naming the file above it, and sizeText() formats the byte count that
 * message() shows for a file too large to read.
 */
#include "common/meshfile/ReadProblem.h"

#include <QFileInfo>
#include <QLocale>

namespace ZEL {

QString ReadProblem::text(Kind kind)
{
    // Each kind has its own translated sentence; None gives an empty string, so a caller can test
    // the result with isEmpty().
    switch (kind) {
    case None:
        return QString();
    case Missing:
        return tr("The file does not exist.");
    case NotRegular:
        return tr("It is not a regular file (a folder, device or pipe).");
    case Unreadable:
        return tr("The file cannot be read (no permission or a read error).");
    case Empty:
        return tr("The file is empty.");
    case Damaged:
        return tr("The file is damaged, cut short or not a model file of its type.");
    case NotFinite:
        return tr("The file holds a coordinate that is not a finite number.");
    case NoFaces:
        return tr("The file holds no faces (a point cloud or an empty model).");
    case FaceColours:
        return tr("The file holds per-face colours that can only be read in part.");
    case UnknownType:
        return tr("This type of file cannot be opened.");
    case TooLarge:
        return tr("The file is too large to be read into memory.");
    case PartlyRead:
        return tr("Models with damaged data were left out.");
    }
    // Reached only for a value outside the enum, which also yields an empty string.
    return QString();
}

QString ReadProblem::message(const QString& path, Kind kind)
{
    // The file name alone: the message box is small, and the user has just
    // chosen or dropped the file.
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString head = kind == PartlyRead ? tr("Only part of %1 could be read.").arg(name)
                                            : tr("Could not open %1.").arg(name);
    // When the path still names a regular file with bytes, its size replaces the generic TooLarge
    // sentence; otherwise the reason comes from text() as for every other kind.
    if (kind == TooLarge && info.isFile() && info.size() > 0)
        return head + QLatin1Char('\n')
               + tr("The file is too large to be read into memory: %1.")
                     .arg(sizeText(info.size()));
    return head + QLatin1Char('\n') + text(kind);
}

QString ReadProblem::sizeText(qint64 bytes)
{
    // One decimal in the default locale's format, e.g. 1610612736 bytes gives "1.5 GiB".
    return QLocale().formattedDataSize(bytes, 1);
}

}  // namespace ZEL
