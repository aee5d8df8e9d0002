/*
 * Keeps two parallel lists, names and stored entries: read() fills them from the file, remember()
 * reorders them and write() saves them. A stored entry passes through the scrambler in both
 * directions, so the marker made by decode reads back as plain "***".
 */
#include "app/online/RememberedUsers.h"

#include "app/online/RecordScrambler.h"
#include "common/meshfile/FileBytes.h"
#include "common/savefile/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace ZEL {

RememberedUsers::RememberedUsers(const QString& filePath)
    : usersFilePath(filePath)
{
}

QString RememberedUsers::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/TARVO/plugin/");
}

QString RememberedUsers::defaultFilePath()
{
    return defaultFolder() + QStringLiteral("3f9c2a7e81d64b05a9e0c7d2b6f14e83");
}

QByteArray RememberedUsers::notRecorded()
{
    return RecordScrambler::decode(QByteArrayLiteral("***"));
}

QString RememberedUsers::recordedPassword(const QByteArray& storedEntry)
{
    // encode undoes the decode that made the marker, so the marker yields "***", three bytes, and
    // the result is empty.
    const QByteArray plain = RecordScrambler::encode(storedEntry);
    if (plain.size() < 4)
        return QString();
    const int zero = plain.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? plain.left(zero) : plain);
}

bool RememberedUsers::read()
{
    nameList.clear();
    storedList.clear();
    const FileBytes file(usersFilePath, kMaxFileBytes);
    if (!file.isOpen())
        return false;
    // The final newline leaves an empty last line, which decodes to nothing without a blank and is
    // skipped.
    const QList<QByteArray> lines = QByteArray(file.chars(), int(file.size())).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray record = RecordScrambler::decode(QByteArray::fromBase64(line));
        // remember() never takes a name with a blank, so the first blank ends the name; the entry
        // after it may hold blanks.
        const int blank = record.indexOf(' ');
        if (blank < 0)
            continue;
        nameList.append(QString::fromUtf8(record.left(blank)));
        storedList.append(record.mid(blank + 1));
    }
    return true;
}

bool RememberedUsers::remember(const QString& name, const QByteArray& stored)
{
    if (name.isEmpty() || name.contains(QLatin1Char(' ')))
        return false;
    const int k = nameList.indexOf(name);
    if (k >= 0) {
        storedList[k] = stored;
        if (k != 0) {
            // A swap rather than a move: with a, b, c, remembering c gives c, b, a.
            nameList.swapItemsAt(0, k);
            storedList.swapItemsAt(0, k);
        }
    } else {
        nameList.prepend(name);
        storedList.prepend(stored);
    }
    return true;
}

bool RememberedUsers::holdsPasswords() const
{
    const QByteArray none = notRecorded();
    return std::any_of(storedList.cbegin(), storedList.cend(),
                       [&none](const QByteArray& entry) { return entry != none; });
}

bool RememberedUsers::write() const
{
    QDir().mkpath(QFileInfo(usersFilePath).absolutePath());
    QByteArray text;
    for (const QString& name : nameList) {
        // The entries held in storedList are not written, so a file read with passwords holds only
        // markers after the next write.
        const QByteArray record = name.toUtf8() + ' ' + notRecorded();
        text += RecordScrambler::encode(record).toBase64() + '\n';
    }
    return WholeFile::savePrivate(usersFilePath, text);
}

}  // namespace ZEL
