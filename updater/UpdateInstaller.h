#pragma once

#include <QString>

#include <functional>

// Puts the files of an extracted update (the staging folder) into the
// application folder, all of them or none.
//
// Before anything is written, the plan (the folders to make, the files to
// place) goes into the folder's journal (InstallJournal). Each staged file is
// then copied beside its target under the name "<target>.tarvo-new"; only
// when every copy is on the disk are the targets replaced, each by moving
// the old file aside to "<target>.tarvo-old" and the new one onto its name.
// When any step fails, every moved file is put back, the new copies and the
// folders made for them are removed, and the application folder is as it
// was. Once all new files are in place the install is committed in the
// journal and the kept old files are removed, then the journal. A process
// killed on the way leaves the journal, from which the next start puts the
// folder back to the old or on to the new version (InstallRecovery). Files of
// the application folder that the update does not hold stay as they are.
//
// The install holds the folder's FolderLock and first clears what an
// earlier interrupted install left. It refuses a version that is not newer
// than the one installed, and records the version it installs in the
// application folder as one more file of the same install (UpdateVersion),
// so the record never disagrees with the files. A record at the top of the
// staged tree (a published archive carries one) is not copied: the record
// written is always the version the install was given. Nor is a lock file
// (FolderLock) there, which a folder packed while in use may hold.
class UpdateInstaller {
public:
    // Called before each staged file is moved onto its target (its full
    // path); returning false makes that move fail. Tests use it to force a
    // failure half way.
    using MoveHook = std::function<bool(const QString& target)>;
    // Called after each step that changes the application folder (the
    // journal written, a folder made, a file copied, moved or removed).
    // Tests use it to stop the process between two steps.
    using StepHook = std::function<void()>;

    // Why the staged tree cannot be installed: it holds a link or something
    // other than plain files and folders, a name the install uses for its
    // own files (InstallJournal::isReserved; a regular file at the top named
    // like the version record or the lock file excepted), or nothing at
    // all. Empty when it can.
    static QString checkStagedTree(const QString& stagingDir);

    // Installs the staged tree into appDir as the given version (a valid
    // UpdateVersion). Returns an empty text on success, else the reason (the
    // application folder is then unchanged; another install running into
    // it, a lock that cannot be taken, or a version not newer than the
    // installed one, is such a reason).
    static QString install(const QString& stagingDir, const QString& appDir,
                           const QString& version, const MoveHook& beforeMove = {},
                           const StepHook& afterStep = {});
};
