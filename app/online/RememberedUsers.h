#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ZEL {

// The file of remembered users behind the login dialog's name box. One line
// per user, most recent first: Base64 of the scrambled record "name" + " " +
// the stored entry. The stored entry of files written here is always the
// scrambled "***" marker; passwords live in the system keyring. Older files
// may still hold a scrambled password there, and are read as before.
class RememberedUsers {
public:
    explicit RememberedUsers(const QString& filePath = defaultFilePath());

    // Documents/TARVO/plugin/ and the file's fixed name.
    static QString defaultFolder();
    static QString defaultFilePath();

    // The stored entry meaning "no password recorded": the scrambled "***".
    static QByteArray notRecorded();

    // The password an entry holds, or an empty string when it holds none
    // (the marker, or anything shorter than 4 bytes). Text ends at a zero byte.
    static QString recordedPassword(const QByteArray& storedEntry);

    // The most the file is read of.
    static constexpr int kMaxFileBytes = 1 << 20;

    // Reads the file; false when it cannot be opened, is not a regular file
    // or is larger than kMaxFileBytes (the list stays empty). Lines without
    // a blank in their record are skipped.
    bool read();

    // Puts name first with entry stored. A known name moves to the front by
    // changing places with the first user. Returns false, changing nothing,
    // for a name the line format cannot hold (empty or with a blank).
    bool remember(const QString& name, const QByteArray& stored);

    // Whether an entry read holds anything but notRecorded(): a password,
    // however short, that a file of an earlier version kept.
    bool holdsPasswords() const;

    // Writes the file anew (all at once, readable by the user alone), every
    // entry as notRecorded().
    bool write() const;

    QString filePath() const { return usersFilePath; }
    const QStringList& names() const { return nameList; }
    const QList<QByteArray>& storedPasswords() const { return storedList; }

private:
    QString usersFilePath;
    QStringList nameList;
    QList<QByteArray> storedList;
};

}  // namespace ZEL
