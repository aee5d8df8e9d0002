#pragma once

#include <QString>

// The folder the updater downloads the archive into and unpacks it in
// (Documents/TARVO/Updates), and what a killed updater leaves there.
class UpdateFolder {
public:
    // Documents/TARVO/Updates of the user.
    static QString defaultPath();
    // "tarvo2_updater.7z", the archive's name on the server and in the folder.
    static QString archiveName();
    // The template of an unpacking folder's path in folder, for
    // QTemporaryDir.
    static QString stagingTemplate(const QString& folder);

    // Removes the archive and every unpacking folder from folder. The caller
    // holds folder's FolderLock: no updater is using them.
    static void clearLeftovers(const QString& folder);
};
