/*
 * Returns an application folder to a whole state after an install was cut short, working only
 * under the folder's lock. recoverLocked reads the journal: a committed install is finished by
 * deleting its new copies and kept old files, and an earlier state is rolled back. Without a
 * usable journal, loose copies found by walking the folder are cleared instead.
 */
#include "updater/InstallRecovery.h"

#include "updater/FolderLock.h"

#include <QFile>
#include <QLoggingCategory>

#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Q_LOGGING_CATEGORY(lcRecovery, "tarvo.install.recovery", QtWarningMsg)

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Whether p is a file of this user's: in a folder several accounts may
// write, another account's copy is no copy of this user's install, and
// never goes onto a program file.
bool ownFile(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

struct LooseCopies {
    std::vector<fs::path> newCopies;
    std::vector<fs::path> oldCopies;
    bool empty() const { return newCopies.empty() && oldCopies.empty(); }
};

// Loose new copies and kept old files of an install that left no journal.
LooseCopies findLooseCopies(const fs::path& app)
{
    LooseCopies found;
    std::error_code ec;
    fs::recursive_directory_iterator it(app, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        // Directories, and anything that is not a regular file of this user's, are passed over, so
        // another account's copies are neither removed nor moved back.
        if (fs::is_directory(it->symlink_status(ec)) || !ownFile(it->path()))
            continue;
        if (InstallJournal::isNewCopy(it->path()))
            found.newCopies.push_back(it->path());
        else if (InstallJournal::isOldCopy(it->path()))
            found.oldCopies.push_back(it->path());
    }
    return found;
}

void clearLooseCopies(const fs::path& app)
{
    const LooseCopies found = findLooseCopies(app);
    if (found.empty())
        return;
    qCInfo(lcRecovery) << "clearing" << found.newCopies.size() << "new and"
                       << found.oldCopies.size() << "old copies of an interrupted install";
    // With no new copy left, the kept old files are removed; with any left, every old file is
    // renamed back to its target, for example "a.so.tarvo-old" to "a.so".
    const bool replacedAll = found.newCopies.empty();
    std::error_code ec;
    for (const fs::path& old : found.oldCopies) {
        if (replacedAll)
            fs::remove(old, ec);
        else
            fs::rename(old, InstallJournal::targetOf(old), ec);
    }
    for (const fs::path& copy : found.newCopies)
        fs::remove(copy, ec);
}

}  // namespace

bool InstallRecovery::recover(const QString& appDir, FolderLock::State* lockState)
{
    const fs::path app(QFile::encodeName(appDir).toStdString());
    const FolderLock lock(appDir);
    if (lockState)
        *lockState = lock.state();
    if (lock.held()) {
        recoverLocked(app);
        return true;
    }
    // Without the lock, the result is false only when this user's journal or loose copies show an
    // unfinished install.
    if (!InstallJournal::present(app) && findLooseCopies(app).empty())
        return true;
    // The caller tells the user.
    qCInfo(lcRecovery) << "an install in" << app.c_str()
                       << "is unfinished and the folder's lock cannot be taken";
    return false;
}

void InstallRecovery::recoverLocked(const fs::path& appDir)
{
    bool malformed = false;
    const std::optional<InstallJournal> journal = InstallJournal::load(appDir, &malformed);
    // discard also removes a half-written ".tmp" journal; loose copies are then cleared as though
    // no journal existed.
    if (!journal) {
        if (malformed) {
            qCWarning(lcRecovery) << "an unusable install journal was removed from"
                                  << appDir.c_str();
        }
        InstallJournal::discard(appDir);  // and a half-written one
        clearLooseCopies(appDir);
        return;
    }
    if (journal->state == InstallJournal::State::Committed) {
        qCInfo(lcRecovery) << "finishing an interrupted install in" << appDir.c_str();
        finish(appDir, *journal);
    } else {
        qCInfo(lcRecovery) << "undoing an interrupted install in" << appDir.c_str();
        rollBack(appDir, *journal);
    }
}

void InstallRecovery::rollBack(const fs::path& appDir, const InstallJournal& journal)
{
    const bool replacing = journal.state == InstallJournal::State::Replacing;
    std::error_code ec;
    for (auto it = journal.files.rbegin(); it != journal.files.rend(); ++it) {
        const fs::path target = appDir / it->path;
        const fs::path copy = InstallJournal::newCopyOf(target);
        const fs::path old = InstallJournal::oldCopyOf(target);
        // In Copying no target has been touched yet, so only new copies are removed; in Replacing
        // each target is put back.
        if (replacing) {
            if (it->hadOld) {
                // The old file was moved aside: it goes back over whatever
                // took its name.
                if (ownFile(old))
                    fs::rename(old, target, ec);
            } else if (!present(copy) && present(target)) {
                // A target with no old file and no new copy beside it has already received the
                // copy, so the target goes.
                fs::remove(target, ec);  // a new file that had no old one
            }
        }
        // Removing a copy that is not there only sets ec, which is ignored, so a repeated
        // roll-back still goes through.
        fs::remove(copy, ec);
    }
    // Folders are recorded parents first, so going backwards removes children before their
    // parents.
    for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it)
        fs::remove(appDir / *it, ec);  // only removes an empty folder
    // The journal is discarded last, so an interrupted roll-back leaves it for the next start to
    // repeat.
    InstallJournal::discard(appDir);
}

void InstallRecovery::finish(const fs::path& appDir, const InstallJournal& journal,
                             const Step& afterStep)
{
    std::error_code ec;
    for (const InstallJournal::File& file : journal.files) {
        const fs::path target = appDir / file.path;
        fs::remove(InstallJournal::newCopyOf(target), ec);
        if (file.hadOld) {
            fs::remove(InstallJournal::oldCopyOf(target), ec);
            // afterStep, when given, runs after each old file is removed and once more after the
            // journal is gone.
            if (afterStep)
                afterStep();
        }
    }
    InstallJournal::discard(appDir);
    if (afterStep)
        afterStep();
}
