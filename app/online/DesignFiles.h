#pragma once

#include <QFileInfoList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ZEL::Design {

// The files of one local design: "<base>.tvm" (project), "<base>.png"
// (picture) and "<base>.json" (record), base = designs folder + "/" + name.
namespace DesignFiles {

// The designs folder of a user: <warehouse root><user folder>/MyLocals
// ("admin" when nobody is logged in).
QString folderFor(const QString& userName);

// The pictures of folder, oldest first (the order designs were saved in),
// after finishing an interrupted rename (recoverRename).
QFileInfoList pictures(const QString& folder);

// The extra upload fields of a brief: "&cate_id=0&description=" + brief
// with "&" written " AND " and "=" written " EQUALS ".
QString fieldString(const QString& brief);
// The description value of a field string; false when it has none.
bool descriptionOf(const QString& fields, QString& description);

// Writes the design record "<base>.json" whole or not at all.
bool writeRecord(const QString& base, qint64 date, const QString& brief,
                 const QStringList& customTags, const QList<int>& tagFlags);

// Saves a design under base: the project through writeProject(base +
// ".tvm"), then the picture moved from picture to "<base>.png" (a picture
// base already has stays: QFile::rename never replaces a file), then the
// record (writeRecord). True only when all three are in place. When a step
// fails, the files this save made are gone again before it returns, the
// picture moved back to picture so that the save can be tried again; the
// files base had before stay (a project written over holds the new scene).
bool save(const QString& base, const std::function<bool(const QString& projectPath)>& writeProject,
          const QString& picture, qint64 date, const QString& brief, const QStringList& customTags,
          const QList<int>& tagFlags);

// Whether none of the three files of base exists.
bool isFree(const QString& base);

// Moves the three files of oldBase to newBase (record, project, picture).
// Refused, touching nothing, when any file of newBase exists or the two
// bases are in different folders; when a move fails the files already
// moved go back. A missing project file is no failure (a design may hold
// only its picture and record).
//
// The rename is journalled: its intent is written to renameJournal(folder)
// before the first file moves (and turned round before a move back), and
// removed once the design is whole again, so that a rename cut short by a
// crash is finished or undone by recoverRename.
bool rename(const QString& oldBase, const QString& newBase);

// The journal of an unfinished rename in a designs folder.
QString renameJournal(const QString& folder);

// Finishes a rename the journal of folder tells of: the files still under
// the old name move to the new one; when one cannot, the moved ones go
// back. The journal is removed once the design is whole under one name.
// Called by pictures(), so every listing of the designs sees whole designs.
void recoverRename(const QString& folder);

// For tests: called after each step of a rename (0 the journal is written,
// then once per file moved, forward or back), so a test can cut the rename
// short there as a crash would. Empty by default.
void setRenameStepHook(std::function<void(int step)> hook);

// Why removing a design stopped.
enum class RemoveResult { Removed, ProjectKept, PictureKept, RecordKept };
// Removes the project file, then the picture, then the record; stops at
// the first file that exists and cannot be removed.
RemoveResult remove(const QString& base);

}  // namespace DesignFiles
}  // namespace ZEL::Design
