#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ZEL {

// The ring of auto-saved project files in one folder: ten slots, 0 to 9,
// each holding one file named "<slot>_yyyy_MM_dd_HH_mm.tvm" (the local time
// of the save), and "current_index.txt" with the slot written last as
// decimal text without a line end. Each save writes the slot after the
// current one, so the ring always holds the ten newest saves.
//
// A save never loses an earlier one: the new file is written first (the
// writer is expected to replace its target atomically, as the project
// writer does); only when it has been written are the older files of that
// slot removed and the index advanced, the index file itself replaced
// atomically. A failed write leaves the folder as it was. Only names the
// ring makes are ever removed; other files in the folder, even
// "1_notes.tvm", are left alone.
//
// The ring keeps no state of its own besides the folder: everything is read
// from and written to the disk, so it survives runs of the program.
//
// Use:
//   AutoSaveRing ring(folder);
//   const AutoSaveRing::Result r = ring.save(
//       [&](const QString& path) { return writeProject(path); },
//       QDateTime::currentDateTime());
//   if (!r.ok) report(r.error);
//   for (const AutoSaveRing::Entry& e : ring.entries()) ...   // newest first
class AutoSaveRing {
public:
    static constexpr int kSlots = 10;
    // The time between saves: the base interval plus a share per face of
    // the saved scene, so that large scenes are saved less often.
    static constexpr int kBaseIntervalMs = 300000;
    static constexpr int kIntervalPerFaceMs = 12;

    // Writes the project to path; true when the file was written.
    using Writer = std::function<bool(const QString& path)>;

    struct Result {
        // The new file was written.
        bool written = false;
        // It was written and the ring advanced to it.
        bool ok = false;
        int slot = -1;
        QString path;
        // What went wrong, for the user; empty when ok.
        QString error;
    };

    struct Entry {
        QString path;  // absolute
        QString fileName;
        int slot = 0;
        // The parts of the name up to its first dot, split at "_": slot,
        // year, month, day, hour, minute (and any further parts).
        QStringList parts;
        QDateTime modified;
    };

    explicit AutoSaveRing(const QString& folder);

    QString folder() const { return folderPath; }
    QString indexFilePath() const;

    // The slot written last, from "current_index.txt": 0 when the file is
    // missing, empty or holds no number; other numbers are taken modulo the
    // slot count.
    int currentIndex() const;
    // The slot the next save writes.
    int nextIndex() const;

    // One save at time now into the next slot (see the class comment). The
    // folder is made when it is missing.
    Result save(const Writer& writer, const QDateTime& now) const;

    // The saves to offer for restoring, newest first (by modification time,
    // then by name): the files named "[0-9]_*.tvm" whose name up to its
    // first dot has at least six parts at "_", as the ring's own names do;
    // a file of another making named so is offered too. listed, when given,
    // receives the number of files named "[0-9]_*.tvm", those with fewer
    // parts included.
    QList<Entry> entries(int* listed = nullptr) const;

    // "<slot>_yyyy_MM_dd_HH_mm.tvm".
    static QString fileName(int slot, const QDateTime& time);
    // True for a name of the ring's own making; its parts (slot, year,
    // month, day, hour, minute) go to parts when given.
    static bool isRingFileName(const QString& fileName, QStringList* parts = nullptr);
    // The wait before the save after one of a scene with faces faces.
    static int intervalFor(qint64 faces);

private:
    QString folderPath;
};

}  // namespace ZEL
