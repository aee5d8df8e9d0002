#pragma once

#include "updater/FolderLock.h"
#include "updater/InstallJournal.h"

#include <QString>

#include <filesystem>
#include <functional>

// Brings an application folder back to one whole version after an install
// into it was cut short (the updater killed, the machine switched off).
//
// With a journal (InstallJournal) the install is undone when it had not yet
// been committed: every replaced target gets its old file back, the new
// copies and the folders made for them go. A committed install is finished:
// the kept old files go. Either way the journal goes last.
//
// Without a journal, loose "*.tarvo-new" and "*.tarvo-old" files of an
// install that kept no journal are cleared: while any new copy is left the
// targets had not all been replaced, so each kept old file goes back onto its
// target and the new copies go; with no new copy left every target held its
// new file, and the old ones go.
//
// Only this user's copies count: another account's file named like one (in
// a folder several accounts may write) is left as it is, and another
// account's journal is unusable (InstallJournal::load).
class InstallRecovery {
public:
    using Step = std::function<void()>;

    // For the start of the program and of the updater: the recovery above
    // for appDir, under appDir's FolderLock. Returns whether appDir holds one
    // version whole: true when it was put right, or when nothing of an
    // install is left in it (then a lock held elsewhere, say by an updater
    // still downloading, or one that cannot be taken does not matter).
    // False when an install is recorded there (a journal or loose copies)
    // and the lock cannot be taken, with *lockState saying why (Busy:
    // another process is installing right now); nothing is touched then,
    // and nothing may be started from the folder.
    static bool recover(const QString& appDir, FolderLock::State* lockState = nullptr);

    // The same for a caller that holds appDir's FolderLock.
    static void recoverLocked(const std::filesystem::path& appDir);

    // Undoes the install journal describes (not committed), then removes the
    // journal.
    static void rollBack(const std::filesystem::path& appDir, const InstallJournal& journal);

    // Completes the committed install journal describes: removes the kept
    // old files, then the journal; afterStep is called after each removal.
    static void finish(const std::filesystem::path& appDir, const InstallJournal& journal,
                       const Step& afterStep = {});
};
