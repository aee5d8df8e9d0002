/*
 * Keeps a local design's three files, which share one base path, acting together. save writes them
 * and takes back what it made when a step fails. rename moves all three under a small JSON
 * journal, so a rename cut short can be finished or undone, and remove deletes them in a fixed
 * order. recoverRename reads that journal and settles the design under one name; rename calls it
 * first, and so does every listing through pictures(). A process-wide hook reports each finished
 * rename step to tests. The file also builds and parses the upload field string that carries a
 * design's description.
 */
#include "app/online/DesignFiles.h"

#include "app/online/UserFolderName.h"
#include "app/online/WarehouseRoot.h"
#include "common/meshfile/FileBytes.h"
#include "common/savefile/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ZEL::Design::DesignFiles {

namespace {

// Record, project, picture: rename, recoverRename and isFree all go through the suffixes in this
// order, so a rename moves the record first.
const char* const kSuffixes[] = {".json", ".tvm", ".png"};

QString fileOf(const QString& base, const char* suffix)
{
    return base + QLatin1String(suffix);
}

std::function<void(int)>& stepHook()
{
    // One hook for the whole process, shared by every rename in every folder.
    static std::function<void(int)> hook;
    return hook;
}

// Reports the current step number, then advances it. A full forward rename therefore reports 0
// (journal), 1, 2 and 3.
void stepDone(int& step)
{
    if (stepHook())
        stepHook()(step);
    ++step;
}

// A design name as the journal may hold it: one file name in the folder.
bool isPlainName(const QString& name)
{
    // Keeps recovery inside the folder: a journal naming "..", "a/b" or "a\b" is dropped, not
    // acted on.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool writeJournal(const QString& folder, const QString& from, const QString& to)
{
    // The journal holds bare file names, e.g. {"from":"old","to":"new"}, and recoverRename joins
    // them to the folder again.
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}})
            .toJson(QJsonDocument::Compact);
    return WholeFile::save(renameJournal(folder), bytes);
}

}  // namespace

QString folderFor(const QString& userName)
{
    // No user name falls back to the "admin" folder.
    const QString user = userName.isEmpty() ? QStringLiteral("admin") : userName;
    return userFolderPath(warehouseRoot(), user) + QStringLiteral("/MyLocals");
}

QFileInfoList pictures(const QString& folder)
{
    // Settled first, so that no listed picture belongs to a design caught between two names.
    recoverRename(folder);
    QDir dir(folder);
    // QDir::Time puts the newest first, and Reversed turns that round to oldest first.
    QFileInfoList list = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files,
                                           QDir::Time | QDir::Reversed);
    return list;
}

QString fieldString(const QString& brief)
{
    // '&' and '=' would split the field string, so they are spelled out instead. For example,
    // "a=b&c" becomes "&cate_id=0&description=a EQUALS b AND c".
    QString text = brief;
    text.replace(QLatin1Char('&'), QStringLiteral(" AND "));
    text.replace(QLatin1Char('='), QStringLiteral(" EQUALS "));
    return QStringLiteral("&cate_id=0&description=") + text;
}

bool descriptionOf(const QString& fields, QString& description)
{
    // Takes the first part whose key is "description" and does not undo the " AND " and " EQUALS "
    // spelling. The empty part before a leading '&' has key "" and is passed over. A bare
    // "description" with no '=' still returns true, with an empty value.
    for (const QString& part : fields.split(QLatin1Char('&'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        if (key == QLatin1String("description")) {
            description = eq < 0 ? QString() : part.mid(eq + 1);
            return true;
        }
    }
    return false;
}

bool writeRecord(const QString& base, qint64 date, const QString& brief,
                 const QStringList& customTags, const QList<int>& tagFlags)
{
    QJsonObject record;
    // Stored as a JSON number (a double), which holds whole numbers exactly up to 2^53.
    record.insert(QStringLiteral("date"), double(date));
    record.insert(QStringLiteral("description"), brief);
    record.insert(QStringLiteral("addtag"), QJsonArray::fromStringList(customTags));
    QJsonArray flags;
    for (int f : tagFlags)
        flags.append(f);
    record.insert(QStringLiteral("tag"), flags);
    return WholeFile::save(fileOf(base, ".json"),
                           QJsonDocument(record).toJson(QJsonDocument::Indented));
}

bool save(const QString& base, const std::function<bool(const QString& projectPath)>& writeProject,
          const QString& picture, qint64 date, const QString& brief, const QStringList& customTags,
          const QList<int>& tagFlags)
{
    const QString project = fileOf(base, ".tvm");
    const QString shown = fileOf(base, ".png");
    // Noted before writing, so that a failed save removes the project only when this save created
    // it.
    const bool hadProject = QFileInfo::exists(project);
    if (!writeProject(project))
        return false;
    // A failed move is not yet a failure: a picture already at shown still counts, because the
    // next line checks only that shown is a file.
    const bool moved = QFile::rename(picture, shown);
    if (QFileInfo(shown).isFile() && writeRecord(base, date, brief, customTags, tagFlags))
        return true;
    // Undoes only what this save did. A picture it moved goes back so the save can be retried, or
    // is deleted when it cannot go back; a picture that was already there stays.
    if (moved && !QFile::rename(shown, picture))
        QFile::remove(shown);
    if (!hadProject)
        QFile::remove(project);
    return false;
}

bool isFree(const QString& base)
{
    // Any one of the three files is enough to take the name.
    for (const char* s : kSuffixes) {
        if (QFileInfo::exists(fileOf(base, s)))
            return false;
    }
    return true;
}

bool rename(const QString& oldBase, const QString& newBase)
{
    // Renaming to the same base succeeds without touching any file.
    if (oldBase == newBase)
        return true;
    const QFileInfo from(oldBase);
    const QFileInfo to(newBase);
    if (from.path() != to.path())
        return false;
    const QString folder = from.path();
    // One journal a folder: an earlier rename cut short is settled first.
    recoverRename(folder);
    // Checked after recovery, since settling an earlier rename may have filled or freed newBase.
    if (!isFree(newBase))
        return false;
    int step = 0;
    if (!writeJournal(folder, from.fileName(), to.fileName()))
        return false;
    stepDone(step);
    QList<const char*> moved;
    for (const char* s : kSuffixes) {
        const QString source = fileOf(oldBase, s);
        // Only a missing project is passed over. A missing record or picture makes the move fail,
        // so the rename goes back.
        if (!QFileInfo::exists(source) && QLatin1String(s) == QLatin1String(".tvm"))
            continue;
        if (QFile::rename(source, fileOf(newBase, s))) {
            moved.append(s);
            stepDone(step);
            continue;
        }
        // Going back: a crash from here on must undo, not finish.
        writeJournal(folder, to.fileName(), from.fileName());
        for (const char* back : moved) {
            QFile::rename(fileOf(newBase, back), fileOf(oldBase, back));
            // Moves back are counted as steps too. A failure on the picture after two forward
            // moves reports 0, 1, 2, then 3 and 4.
            stepDone(step);
        }
        // The journal stays when a file could not go back, so that recoverRename settles the
        // design later.
        if (isFree(newBase))
            QFile::remove(renameJournal(folder));
        return false;
    }
    QFile::remove(renameJournal(folder));
    return true;
}

QString renameJournal(const QString& folder)
{
    return folder + QStringLiteral("/.rename-journal");
}

// Settles the one journal of folder, whether it points forward or back. The journal names the
// direction the design must end up in.
void recoverRename(const QString& folder)
{
    const QString journal = renameJournal(folder);
    // A journal is a few names long; anything else in its place is not one.
    const FileBytes file(journal, 4096);
    // Any other read problem still goes on to parsing. Content that does not give two plain,
    // different names removes the journal.
    if (file.problem() == ReadProblem::Missing)
        return;
    const QJsonObject intent
        = QJsonDocument::fromJson(QByteArray::fromRawData(file.chars(), int(file.size())))
              .object();
    const QString fromName = intent.value(QStringLiteral("from")).toString();
    const QString toName = intent.value(QStringLiteral("to")).toString();
    if (!isPlainName(fromName) || !isPlainName(toName) || fromName == toName) {
        QFile::remove(journal);
        return;
    }
    const QString fromBase = folder + QLatin1Char('/') + fromName;
    const QString toBase = folder + QLatin1Char('/') + toName;

    bool finished = true;
    // Moves every file still under the old name. It fails when the new name's file already exists
    // or the move is refused; files already moved are simply not found here.
    for (const char* s : kSuffixes) {
        const QString source = fileOf(fromBase, s);
        if (QFileInfo::exists(source)
            && (QFileInfo::exists(fileOf(toBase, s)) || !QFile::rename(source, fileOf(toBase, s))))
            finished = false;
    }
    // On failure, every file under the new name whose old slot is empty goes back, leaving the
    // design under the old name.
    if (!finished) {
        for (const char* s : kSuffixes) {
            const QString target = fileOf(toBase, s);
            if (QFileInfo::exists(target) && !QFileInfo::exists(fileOf(fromBase, s)))
                QFile::rename(target, fileOf(fromBase, s));
        }
    }
    // The journal goes only once one of the names is empty, i.e. the design is whole under the
    // other. Otherwise it stays for the next call. Example: after a crash at step 1 only the
    // record has moved, so the project and picture move now, fromBase is free, and the journal is
    // removed.
    if (isFree(fromBase) || isFree(toBase))
        QFile::remove(journal);
}

void setRenameStepHook(std::function<void(int step)> hook)
{
    // Replaces any earlier hook, and an empty function turns reporting off.
    stepHook() = std::move(hook);
}

RemoveResult remove(const QString& base)
{
    const struct {
        const char* suffix;
        RemoveResult kept;
    } steps[] = {{".tvm", RemoveResult::ProjectKept},
                 {".png", RemoveResult::PictureKept},
                 {".json", RemoveResult::RecordKept}};
    // Files that do not exist are passed over, so removing a free base gives Removed. On a
    // failure, the files earlier in the order are already gone.
    for (const auto& step : steps) {
        const QString path = fileOf(base, step.suffix);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return step.kept;
    }
    return RemoveResult::Removed;
}

}  // namespace ZEL::Design::DesignFiles
