#pragma once

#include "app/online/PasswordStore.h"

#include <QMap>
#include <QString>

namespace ZEL {

// Secrets kept for later runs in a file only its user can read, for a
// desktop without a keyring, as browsers keep their cookies: the file is
// mode 0600 in a folder of its own of mode 0700, both the user's. It is
// written whole or not at all (WholeFile::savePrivate), and read only when
// it is a regular file of the user's own that no one else may read or
// write; anything else behind its name (a pipe, a folder, another user's
// file, one others may read) is ignored without waiting on it, as if there
// were no file. It holds the device credentials (see DeviceCredentials),
// which the service hands out again at the next sign-in; passwords are kept
// in the keyring only.
//
// Every call reads the file afresh, so two stores of one path (two runs)
// see each other's entries. Entries are keyed like a password store's.
class PrivateFileStore : public PasswordStore {
public:
    explicit PrivateFileStore(const QString& filePath = defaultFilePath());

    // The private folder in the user's data folder of the program
    // (QStandardPaths::AppDataLocation) and the file in it.
    static QString defaultFilePath();

    // The most the file is read of: a larger file is ignored.
    static constexpr int kMaxFileBytes = 1 << 20;

    // Always true: the file is made when something is saved.
    bool isAvailable() override;
    // False, changing nothing, when the folder cannot be made private to
    // the user (another user's, or not a folder) or the file not written.
    bool save(const QString& key, const QString& value) override;
    std::optional<QString> load(const QString& key) override;
    void remove(const QString& key) override;

    QString filePath() const { return path; }

private:
    QMap<QString, QString> read() const;
    bool write(const QMap<QString, QString>& entries) const;

    QString path;
};

}  // namespace ZEL
