#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The on-disk record of one install into an application folder. It is the
// file "tarvo-install.journal" in that folder, written before the install
// makes its first folder or file and removed after its last step, so that
// the next start of the updater or the program can finish or undo an install
// that was cut short (see InstallRecovery).
//
// The text holds one item a line: a version line, the state, the folders the
// install makes ("folder <path>") and the files it puts in place
// ("file <0|1> <path>", 1 when the target existed before). Paths are
// relative to the application folder, as percent-encoded bytes.
struct InstallJournal {
    enum class State {
        Copying,  // new files are being written beside their targets
        Replacing,  // every new file is written; targets are being replaced
        Committed,  // every target holds its new file; old ones are going
    };
    struct File {
        std::filesystem::path path;  // relative
        bool hadOld = false;  // the target existed before the install
    };

    State state = State::Copying;
    std::vector<std::filesystem::path> folders;  // relative, parents first
    std::vector<File> files;

    // Where a new file waits beside its target, and where the target's old
    // file is kept until the install is committed.
    static std::filesystem::path newCopyOf(const std::filesystem::path& target);
    static std::filesystem::path oldCopyOf(const std::filesystem::path& target);
    // Whether path is named like a new copy or a kept old file; the target
    // of either.
    static bool isNewCopy(const std::filesystem::path& path);
    static bool isOldCopy(const std::filesystem::path& path);
    static std::filesystem::path targetOf(const std::filesystem::path& copy);
    // Whether relPath (relative to the application folder) is one of the
    // names above, the journal's own, the installed version's record
    // (UpdateVersion) or the folder's lock file (FolderLock).
    static bool isReserved(const std::filesystem::path& relPath);

    // The journal's path in appDir.
    static std::filesystem::path pathIn(const std::filesystem::path& appDir);

    // Writes the journal into appDir so that a reader finds either the
    // previous text or this one whole, and flushes it to the disk. False
    // when it cannot be written (a link or anything but a file at the name
    // it is written under first included).
    bool save(const std::filesystem::path& appDir) const;

    // The journal in appDir. Empty when there is none; *malformed is set
    // when something is there but cannot be used (not a file, unreadable,
    // unknown text, a path that is absolute or leaves the folder, or another
    // account's file: no journal of this user's install).
    static std::optional<InstallJournal> load(const std::filesystem::path& appDir,
                                              bool* malformed = nullptr);

    // Whether appDir holds a journal or a half-written one of this user's
    // (anything at their names; another account's is none of its installs).
    static bool present(const std::filesystem::path& appDir);

    // Removes the journal (and a half-written one) from appDir.
    static void discard(const std::filesystem::path& appDir);
};
