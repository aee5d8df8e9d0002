#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Small helpers for the updater's tests: key pairs and signatures, archives
// made with the real 7z, scripts and snapshots of folders.
namespace UpdateFixture {

struct KeyPair {
    QByteArray publicKey;  // 32 bytes
    QByteArray secretKey;  // 64 bytes
};

KeyPair makeKeyPair();
// The signature file's text for an archive's contents as the given version.
QByteArray sign(const QByteArray& contents, const KeyPair& key,
                const QString& version = QStringLiteral("2.0"));
// The signature file's text made by the publisher's signing tool
// (tarvo-update-sign) for the archive at path; empty when the tool fails or
// is not part of the build.
QByteArray signWithTool(const QString& archive, const KeyPair& key, const QString& version);
// Writes "update-key.pub" (hexadecimal text) into folder.
void writePublicKey(const QString& folder, const KeyPair& key);

void writeFile(const QString& path, const QByteArray& contents);
QByteArray readFile(const QString& path);
// A shell script at path, executable.
void writeScript(const QString& path, const QByteArray& body);

// Packs the contents of folder (not the folder itself) into archive with
// "7z a"; extra arguments go after the folder's entries.
bool pack(const QString& folder, const QString& archive, const QStringList& extra = {});

// Every entry below folder by relative path: "d" for a folder, "l:<target>"
// for a link, "p" for a pipe or a device, else the file's bytes.
QMap<QString, QByteArray> snapshot(const QString& folder);

// An application folder with an old program at version 1.0: "Tarvo" (a
// script that adds a line to "marker" beside it), "data/changed.txt"
// ("old"), "keep.txt" and the record "tarvo-installed.version" ("1.0").
void makeOldAppFolder(const QString& appDir);
// The contents of a new version: a new "Tarvo" (the same marker script with
// a version line), "data/changed.txt" ("new") and "newdir/f.txt".
void makeNewVersion(const QString& folder);

// A version just above a valid version (one more number: "2.1" gives
// "2.1.<step>"), and one below it (its last number that is not 0 made
// smaller: "2.1" gives "2.0"; empty for an all-zero version).
QString versionAbove(const QString& version, int step = 1);
QString versionBelow(const QString& version);

}  // namespace UpdateFixture
