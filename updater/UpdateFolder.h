#pragma once

#include <QString>

// The folder the updater downloads the archive into and unpacks it in
// (Documents/TARVO/Updates), and what a killed updater leaves there. The
// archive itself has no name there (PrivateDownload); only updaters of
// earlier releases left it under archiveName().
class UpdateFolder {
public:
    // Documents/TARVO/Updates of the user.
    static QString defaultPath();
    // "tarvo2_updater.7z", the archive's name on the server (and in the
    // folder, as earlier releases downloaded it).
    static QString archiveName();
    // The template of an unpacking folder's path in folder, for
    // QTemporaryDir.
    static QString stagingTemplate(const QString& folder);
    // The template ("XXXXXX" at its end) of the short-lived name a download
    // file has where the file system cannot make files without a name.
    static QString downloadTemplate(const QString& folder);

    // Removes the archive, download files and every unpacking folder from
    // folder. The caller holds folder's FolderLock: no updater is using
    // them.
    static void clearLeftovers(const QString& folder);
};
