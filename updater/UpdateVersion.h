#pragma once

#include <QString>

#include <filesystem>

// Update versions and the record of the installed one.
//
// A version is one to eight numbers of one to nine digits each, joined by
// dots ("2", "2.1", "2.10.3"). Versions compare number by number, missing
// numbers counting as 0 ("2.1" equals "2.1.0" and is older than "2.10").
//
// The installed version is the file "tarvo-installed.version" in the
// application folder, holding the version and a line break. The install
// writes it as one of its own files (see UpdateInstaller), so it changes
// with the rest of the folder or not at all; a published archive carries it
// too (scripts/publish-update.sh), so a folder unpacked from one knows its
// version. A folder without the record (a fresh build) is at the version the
// program was built as, builtIn(): no folder ever takes a signed version
// older than, or the same as, the one it holds.
class UpdateVersion {
public:
    // The record's name in the application folder.
    static const char* recordName();

    static bool isValid(const QString& version);

    // Negative, 0 or positive as a is older than, equal to or newer than b.
    // Both must be valid.
    static int compare(const QString& a, const QString& b);

    // The version this build of the program carries (the build setting
    // TARVO_VERSION), a valid version.
    static QString builtIn();

    // The installed version of appDir: the one recorded there, or builtIn()
    // when there is no record. Empty, with *unreadable set, when a record is
    // there but holds no valid version or is not a file (never waited on).
    static QString installed(const std::filesystem::path& appDir, bool* unreadable = nullptr);

    // Why offered cannot go into appDir: it is no valid version, the record
    // cannot be read, or offered is not newer than the installed version.
    // Empty when it can.
    static QString refusal(const std::filesystem::path& appDir, const QString& offered);
};
