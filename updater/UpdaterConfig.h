#pragma once

#include <QString>
#include <QUrl>

// Where the updater finds and puts things. Every program it starts and every
// file it trusts comes from the application folder (the folder holding the
// updater), never from the folder the user started it in.
struct UpdaterConfig {
    // The largest archive downloaded by default: 2 GiB, far above any real
    // update.
    static constexpr qint64 kMaxArchiveBytes = 2LL << 30;

    // The application folder: where the update goes and where "Tarvo",
    // "7-Zip/7z", "update-key.pub" and "updater.qm" are looked up.
    QString appDir;
    // The folder the archive is downloaded into (Documents/TARVO/Updates/).
    QString updatesDir;
    // The update server's base address, without a trailing slash.
    QString server;
    // The largest archive the updater downloads: a longer body, or one
    // announced longer, is cut off and removed.
    qint64 maxArchiveBytes = kMaxArchiveBytes;
    // Where each process finds its own open files by number, so that 7-Zip
    // reads the checked download through the updater's open file
    // (PrivateDownload::childPath). Where that fails (no /proc), 7-Zip
    // reads a private copy checked again (ArchiveCopy).
    QString descriptorFolder = QStringLiteral("/proc/self/fd");

    // The server's address when none is set (the program's local service).
    static QString defaultServer();

    // The running program's folders; the server from the environment
    // variable TARVO_UPDATE_URL (blank or unset: the default).
    static UpdaterConfig fromEnvironment();

    // The archive's and its signature's addresses on the server.
    QUrl archiveUrl() const;
    QUrl signatureUrl() const;

    // Whether a download from url is allowed: https anywhere, plain http only
    // to this machine (localhost or a loopback address).
    static bool isAllowedSource(const QUrl& url);

    // The 7-Zip program: "7-Zip/7z" in the application folder when it is an
    // executable file there that, like its folder, belongs to this user or
    // root and is writable by no other account (never a link; by its group
    // only when that is this user's own), else "7z" from the absolute
    // folders of PATH.
    // Empty when there is none.
    QString sevenZipProgram() const;

    // The main program, "Tarvo" in the application folder.
    QString mainProgram() const;
    // The public key the archive's signature must verify against.
    QString publicKeyPath() const;
};
