/*
 * Keeps the auto-save ring entirely on disk: save() writes the next slot's file through the
 * caller's writer, then removes that slot's older files and rewrites the index file;
 * currentIndex() reads the index back, and entries() lists restorable files, newest first.
 */
#include "app/shell/AutoSaveRing.h"

#include "common/meshfile/FileBytes.h"
#include "common/savefile/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace ZEL {

namespace {

const QString kIndexFileName = QStringLiteral("current_index.txt");


}  // namespace

AutoSaveRing::AutoSaveRing(const QString& folder)
    : folderPath(folder)
{
}

QString AutoSaveRing::indexFilePath() const
{
    return QDir(folderPath).filePath(kIndexFileName);
}

int AutoSaveRing::currentIndex() const
{
    // A slot number is one or two characters; anything longer is not ours.
    const FileBytes file(indexFilePath(), 64);
    if (!file.isOpen())
        return 0;
    // Whitespace around the number is dropped, so "3\n" still reads as 3.
    const QByteArray text = QByteArray(file.chars(), int(file.size())).trimmed();
    bool ok = false;
    const int index = text.toInt(&ok);
    // A non-number or a negative value falls back to slot 0; 13 becomes 3 by the modulo.
    if (!ok || index < 0)
        return 0;
    return index % kSlots;
}

int AutoSaveRing::nextIndex() const
{
    // After slot 9 the next save wraps to 0, since (9 + 1) % 10 is 0.
    return (currentIndex() + 1) % kSlots;
}

QString AutoSaveRing::fileName(int slot, const QDateTime& time)
{
    // Slot 3 at 09:05 gives "3_yyyy_MM_dd_09_05.tvm" with the date filled in; the zero-padded
    // fields keep every name the same length.
    return QString::number(slot) + QLatin1Char('_')
           + time.toString(QStringLiteral("yyyy_MM_dd_HH_mm")) + QStringLiteral(".tvm");
}

bool AutoSaveRing::isRingFileName(const QString& fileName, QStringList* parts)
{
    // The slot is one digit and each date part has a fixed width, so "1_notes.tvm" or a name with
    // an extra part does not match and is never removed by save().
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9])_([0-9]{4})_([0-9]{2})_([0-9]{2})_([0-9]{2})_([0-9]{2})\\.tvm$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    if (parts) {
        parts->clear();
        for (int i = 1; i <= 6; ++i)
            parts->append(match.captured(i));
    }
    return true;
}

int AutoSaveRing::intervalFor(qint64 faces)
{
    // Negative face counts count as none; 100000 faces wait 300000 + 12 × 100000 = 1500000 ms,
    // which is 25 minutes.
    const qint64 ms = kBaseIntervalMs + kIntervalPerFaceMs * std::max<qint64>(faces, 0);
    // A huge scene is capped at the largest int instead of overflowing the return type.
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

AutoSaveRing::Result AutoSaveRing::save(const Writer& writer, const QDateTime& now) const
{
    Result result;
    const QDir dir(folderPath);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folderPath)) {
        result.error = QCoreApplication::translate("ZEL::AutoSaveRing", "The auto-save folder %1 could not be made.")
                           .arg(QDir::toNativeSeparators(folderPath));
        return result;
    }

    result.slot = nextIndex();
    const QString name = fileName(result.slot, now);
    result.path = dir.filePath(name);
    // A project file is never empty: an empty one is no save to keep.
    result.written = writer && writer(result.path) && QFileInfo(result.path).isFile()
                     && QFileInfo(result.path).size() > 0;
    if (!result.written) {
        result.error = QCoreApplication::translate("ZEL::AutoSaveRing", "The auto-save could not write %1; the earlier auto-saves are "
                                 "kept.")
                           .arg(QDir::toNativeSeparators(result.path));
        return result;
    }

    // The older saves of this slot go only now that the new one is safe.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& other : names) {
        QStringList parts;
        // Only ring-format names of the same slot other than the new file go; a second save in the
        // same minute reuses the name, so that file is the one the writer replaced.
        if (other != name && isRingFileName(other, &parts) && parts.first().toInt() == result.slot)
            QFile::remove(dir.filePath(other));
    }

    // If the index cannot be written, the new file stays but currentIndex() still names the old
    // slot, so the next save writes this slot again.
    if (!WholeFile::save(indexFilePath(), QByteArray::number(result.slot))) {
        result.error = QCoreApplication::translate("ZEL::AutoSaveRing", "The auto-save was written to %1, but %2 could not be updated.")
                           .arg(QDir::toNativeSeparators(result.path),
                                QDir::toNativeSeparators(indexFilePath()));
        return result;
    }
    result.ok = true;
    return result;
}

QList<AutoSaveRing::Entry> AutoSaveRing::entries(int* listed) const
{
    QList<Entry> list;
    if (listed)
        *listed = 0;
    const QDir dir(folderPath);
    // A missing folder yields an empty list, with listed left at 0.
    if (!dir.exists())
        return list;
    // This filter is looser than isRingFileName: one digit, an underscore, then anything ending in
    // ".tvm".
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("[0-9]_*.tvm")}, QDir::Files);
    if (listed)
        *listed = files.size();
    for (const QFileInfo& info : files) {
        Entry entry;
        // The name up to its first dot, in parts at "_" (empty parts kept).
        entry.parts = info.baseName().split(QLatin1Char('_'));
        // A name with fewer than six parts, such as "1_notes", is skipped but still counted in
        // listed.
        if (entry.parts.size() < 6)
            continue;
        entry.path = info.absoluteFilePath();
        entry.fileName = info.fileName();
        // The glob puts "_" second, so the first part is always a single digit, 0 to 9.
        entry.slot = entry.parts.first().toInt();
        entry.modified = info.lastModified();
        list.append(entry);
    }
    // Newest modification first; equal times fall back to reverse name order, so the order does
    // not depend on the directory listing.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.fileName > b.fileName;
    });
    return list;
}

}  // namespace ZEL
