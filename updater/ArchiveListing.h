#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The entries of an archive as 7-Zip's technical listing
// ("7z l -slt -ba <archive>") describes them, and the test an update archive
// must pass before anything is extracted from it.
class ArchiveListing {
public:
    struct Entry {
        QString path;
        QString attributes;  // e.g. "A -rw-r--r--", "D drwxr-xr-x", "A lrwxrwxrwx"
        bool folder = false;
        bool link = false;
    };

    // The 7-Zip arguments that print the listing of archivePath.
    static QStringList arguments(const QString& archivePath);

    // Reads the listing's "Key = value" blocks; each block that has a
    // "Path" is one entry.
    static QList<Entry> parse(const QByteArray& output);

    // Why the archive must not be extracted: an entry with an absolute
    // path, a ".." part, a backslash or a control character, or a link.
    // Empty when every entry is a plain file or folder with a relative path.
    static QString refusal(const QList<Entry>& entries);
};
