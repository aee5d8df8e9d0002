#pragma once

#include <QString>
#include <QUrl>

namespace ZEL {

// Checks for paths and file names that a server reply hands us (picture and
// model paths), before they become a download address or a local file.
class ServerPath {
public:
    // The address of path on the server at base (base directly followed by
    // path). Invalid when the result is not on that same server: another
    // scheme, host or port, or a user part smuggled in with "@".
    static QUrl resolve(const QString& base, const QString& path);

    // The last "/"-separated piece of path made into one file name that
    // stays inside its folder: "\" and characters that are not allowed in
    // file names become "_". Empty when nothing usable is left ("", ".", "..").
    static QString safeFileName(const QString& path);

    // A name from the service (a model's name) as one file name: "/" and
    // every character safeFileName() replaces become "_". Empty when
    // nothing usable is left.
    static QString safeName(const QString& name);
};

}  // namespace ZEL
