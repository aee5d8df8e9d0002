#include "updater/UpdateInstaller.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

fs::path withSuffix(const fs::path& p, const char* suffix)
{
    fs::path out = p;
    out += suffix;
    return out;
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

// What one install has done so far, so that it can be undone.
struct Journal {
    std::vector<fs::path> madeFolders;
    std::vector<fs::path> newCopies;
    std::vector<fs::path> backups;  // old file kept aside, by target
    std::vector<fs::path> placed;   // targets that hold a new file now
    std::vector<bool> placedHadOld;

    void rollBack()
    {
        std::error_code ec;
        for (std::size_t i = placed.size(); i-- > 0;) {
            fs::remove(placed[i], ec);
            if (placedHadOld[i])
                fs::rename(withSuffix(placed[i], ".tarvo-old"), placed[i], ec);
        }
        // An old file moved aside whose new file never arrived.
        for (const fs::path& target : backups) {
            const fs::path old = withSuffix(target, ".tarvo-old");
            if (fs::exists(fs::symlink_status(old, ec)) &&
                !fs::exists(fs::symlink_status(target, ec)))
                fs::rename(old, target, ec);
        }
        for (const fs::path& copy : newCopies)
            fs::remove(copy, ec);
        for (std::size_t i = madeFolders.size(); i-- > 0;)
            fs::remove(madeFolders[i], ec);  // only removes an empty folder
    }
};

}  // namespace

QString UpdateInstaller::checkStagedTree(const QString& stagingDir)
{
    return readStagedTree(toPath(stagingDir)).refusal;
}

QString UpdateInstaller::install(const QString& stagingDir, const QString& appDir,
                                 const MoveHook& beforeMove)
{
    const fs::path staging = toPath(stagingDir);
    const fs::path app = toPath(appDir);
    const StagedTree tree = readStagedTree(staging);
    if (!tree.refusal.isEmpty())
        return tree.refusal;

    Journal journal;
    std::error_code ec;
    const auto fail = [&](const QString& reason) {
        journal.rollBack();
        return reason;
    };

    // 1. Folders, then every new file beside its target.
    for (const fs::path& rel : tree.folders) {
        const fs::path target = app / rel;
        const fs::file_status st = fs::status(target, ec);
        if (fs::exists(st)) {
            if (!fs::is_directory(st))
                return fail(QCoreApplication::translate("TarvoUpdater", "A file is in the way of the folder %1.").arg(toText(rel)));
            continue;
        }
        if (!fs::create_directory(target, ec) || ec)
            return fail(QCoreApplication::translate("TarvoUpdater", "The folder %1 cannot be made.").arg(toText(rel)));
        journal.madeFolders.push_back(target);
    }
    for (const fs::path& rel : tree.files) {
        const fs::path target = app / rel;
        if (fs::is_directory(fs::status(target, ec)))
            return fail(QCoreApplication::translate("TarvoUpdater", "A folder is in the way of the file %1.").arg(toText(rel)));
        const fs::path copy = withSuffix(target, ".tarvo-new");
        journal.newCopies.push_back(copy);
        fs::copy_file(staging / rel, copy, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            fs::permissions(copy, fs::status(staging / rel).permissions(), ec);
        if (ec)
            return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be written.").arg(toText(rel)));
    }

    // 2. Every target replaced by its new file, the old one kept aside.
    for (const fs::path& rel : tree.files) {
        const fs::path target = app / rel;
        const fs::path copy = withSuffix(target, ".tarvo-new");
        if (beforeMove && !beforeMove(toText(target)))
            return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be replaced.").arg(toText(rel)));
        const bool hadOld = fs::exists(fs::symlink_status(target, ec));
        if (hadOld) {
            journal.backups.push_back(target);
            fs::rename(target, withSuffix(target, ".tarvo-old"), ec);
            if (ec)
                return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be replaced.").arg(toText(rel)));
        }
        fs::rename(copy, target, ec);
        if (ec)
            return fail(QCoreApplication::translate("TarvoUpdater", "The file %1 cannot be replaced.").arg(toText(rel)));
        journal.placed.push_back(target);
        journal.placedHadOld.push_back(hadOld);
    }

    // 3. Done: the old files go.
    for (const fs::path& target : journal.backups)
        fs::remove(withSuffix(target, ".tarvo-old"), ec);
    return {};
}
