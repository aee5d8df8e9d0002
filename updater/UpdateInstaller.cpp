#include "updater/UpdateInstaller.h"

#include "updater/ByteCopy.h"
#include "updater/FolderLock.h"
#include "updater/InstallJournal.h"
#include "updater/InstallRecovery.h"
#include "updater/RegularFile.h"
#include "updater/UpdateVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString toText(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// Writes text into a new file at path (never through a link), every byte
// on its way to the disk.
bool writeNewFile(const fs::path& path, const QByteArray& text)
{
    QFile file;
    if (!RegularFile::open(file, toText(path), QIODevice::WriteOnly | QIODevice::Truncate,
                           O_NOFOLLOW))
        return false;
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// Copies the staged file from into a new file at to (never through a link),
// with from's permissions.
bool copyNewFile(const fs::path& from, const fs::path& to)
{
    QFile source;
    QFile copy;
    if (!RegularFile::open(source, toText(from), QIODevice::ReadOnly, O_NOFOLLOW)
        || !RegularFile::open(copy, toText(to),
                              QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                              O_NOFOLLOW))
        return false;
    struct stat st {};
    return ByteCopy::copy(source, copy) == ByteCopy::Result::Copied
           && ::fstat(source.handle(), &st) == 0 && ::fchmod(copy.handle(), st.st_mode & 07777) == 0;
}

// Writes every file of the folder's file system to the disk.
void flushFileSystem(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

struct StagedTree {
    std::vector<fs::path> folders;  // relative, parents before children
    std::vector<fs::path> files;    // relative
    QString refusal;
};

StagedTree readStagedTree(const fs::path& root)
{
    StagedTree tree;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(root, ec))) {
        tree.refusal = QCoreApplication::translate("TarvoUpdater", "The unpacked update is missing.");
        return tree;
    }
    fs::recursive_directory_iterator it(root, ec);
    const fs::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        const fs::path rel = it->path().lexically_relative(root);
        // A published archive carries the record of its version; the
        // install writes the version it was signed as in its place. A lock
        // file packed from a folder in use is no part of the program.
        if ((rel == UpdateVersion::recordName() || rel == FolderLock::fileName())
            && fs::is_regular_file(st))
            continue;
        if (InstallJournal::isReserved(rel)) {
            tree.refusal = QCoreApplication::translate("TarvoUpdater", "The update holds a file named like the installer's own files: %1.").arg(toText(rel));
            return tree;
        }
        if (fs::is_symlink(st)) {
            tree.refusal = QCoreApplication::translate("TarvoUpdater", "The unpacked update holds a link.");
            return tree;
        }
        if (fs::is_directory(st)) {
            tree.folders.push_back(rel);
        } else if (fs::is_regular_file(st)) {
            tree.files.push_back(rel);
        } else {
            tree.refusal = QCoreApplication::translate("TarvoUpdater", "The unpacked update holds something other than files and folders.");
            return tree;
        }
    }
    if (ec) {
        tree.refusal = QCoreApplication::translate("TarvoUpdater", "The unpacked update cannot be read.");
        return tree;
    }
    if (tree.files.empty())
        tree.refusal = QCoreApplication::translate("TarvoUpdater", "The update holds no files.");
    std::sort(tree.folders.begin(), tree.folders.end());
    return tree;
}

}  // namespace

QString UpdateInstaller::checkStagedTree(const QString& stagingDir)
{
    return readStagedTree(toPath(stagingDir)).refusal;
}

QString UpdateInstaller::install(const QString& stagingDir, const QString& appDir,
                                 const QString& version, const MoveHook& beforeMove,
                                 const StepHook& afterStep)
{
    const fs::path staging = toPath(stagingDir);
    const fs::path app = toPath(appDir);
    const StagedTree tree = readStagedTree(staging);
    if (!tree.refusal.isEmpty())
        return tree.refusal;

    const FolderLock lock(appDir);
    switch (lock.state()) {
    case FolderLock::State::Held:
        break;
    case FolderLock::State::Busy:
        return QCoreApplication::translate("TarvoUpdater", "Another install into the application folder is running.");
    case FolderLock::State::OtherAccountBusy:
    case FolderLock::State::OtherAccountLeft:
    case FolderLock::State::OtherAccountUnseen:
    case FolderLock::State::Untrusted:
        return FolderLock::refusal(lock.state(), appDir);
    case FolderLock::State::Unavailable:
        return QCoreApplication::translate("TarvoUpdater", "The application folder %1 cannot be written.")
            .arg(QDir::toNativeSeparators(appDir));
    }
    // What an earlier install left is put right before this one starts.
    InstallRecovery::recoverLocked(app);
    // Checked under the lock: no other install changes the record meanwhile.
    const QString notNewer = UpdateVersion::refusal(app, version);
    if (!notNewer.isEmpty())
        return notNewer;

    // The plan: the folders to make and the files to place, checked before
    // anything is written.
    InstallJournal journal;
    std::error_code ec;
    for (const fs::path& rel : tree.folders) {
        // A folder already there is this user's own: a link there would
        // lead the files elsewhere, and another account could replace
        // what is placed in its folder.
        struct stat st {};
        if (::lstat((app / rel).c_str(), &st) != 0)
            journal.folders.push_back(rel);
        else if (S_ISLNK(st.st_mode) || (S_ISDIR(st.st_mode) && st.st_uid != ::geteuid()))
            return QCoreApplication::translate("TarvoUpdater", "The folder %1 is a link or another account's folder, where the update places no file.").arg(toText(rel));
        else if (!S_ISDIR(st.st_mode))
            return QCoreApplication::translate("TarvoUpdater", "A file is in the way of the folder %1.").arg(toText(rel));
    }
    for (const fs::path& rel : tree.files) {
        const fs::path target = app / rel;
        if (fs::is_directory(fs::status(target, ec)))
            return QCoreApplication::translate("TarvoUpdater", "A folder is in the way of the file %1.").arg(toText(rel));
        journal.files.push_back({rel, fs::exists(fs::symlink_status(target, ec))});
    }
    // The record of the installed version is one more file of the install.
    const fs::path record(UpdateVersion::recordName());
    journal.files.push_back({record, fs::exists(fs::symlink_status(app / record, ec))});

    const auto step = [&] {
        if (afterStep)
            afterStep();
    };
    const auto fail = [&](const QString& reason) {
        InstallRecovery::rollBack(app, journal);
        return reason;
    };
    const QString unrecorded = QCoreApplication::translate("TarvoUpdater", "The install cannot be recorded in the application folder.");
    if (!journal.save(app))
        return fail(unrecorded);
    step();

    // 1. Folders, then every new file beside its target.
    for (const fs::path& rel : journal.folders) {
        if (!fs::create_directory(app / rel, ec) || ec)
            return fail(QCoreApplication::translate("TarvoUpdater", "The folder %1 cannot be made.").arg(toText(rel)));
        step();
    }
    for (const InstallJournal::File& file : journal.files) {
        const fs::path copy = InstallJournal::newCopyOf(app / file.path);
        if (file.path == record) {
            if (!writeNewFile(copy, version.toLatin1() + '\n'))
                return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be written.").arg(toText(file.path)));
            step();
            continue;
        }
        if (!copyNewFile(staging / file.path, copy))
            return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be written.").arg(toText(file.path)));
        step();
    }

    // 2. Every new file on the disk before the first target is touched;
    // from here on an interrupted install is undone from the journal.
    flushFileSystem(app);
    journal.state = InstallJournal::State::Replacing;
    if (!journal.save(app))
        return fail(unrecorded);
    step();

    // 3. Every target replaced by its new file, the old one kept aside.
    for (const InstallJournal::File& file : journal.files) {
        const fs::path target = app / file.path;
        const QString cannotReplace = QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be replaced.").arg(toText(file.path));
        if (beforeMove && !beforeMove(toText(target)))
            return fail(cannotReplace);
        if (file.hadOld) {
            fs::rename(target, InstallJournal::oldCopyOf(target), ec);
            if (ec)
                return fail(cannotReplace);
            step();
        }
        fs::rename(InstallJournal::newCopyOf(target), target, ec);
        if (ec)
            return fail(cannotReplace);
        step();
    }

    // 4. Committed: from here on an interrupted install is finished; the
    // old files go, then the journal.
    journal.state = InstallJournal::State::Committed;
    if (!journal.save(app))
        return fail(unrecorded);
    step();
    InstallRecovery::finish(app, journal, afterStep);
    return {};
}
