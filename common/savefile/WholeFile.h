#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace ZEL {

// The one way this program and its plug-ins replace a file: the new
// content goes to a temporary file beside the old one, and only when every
// byte of it is known to be on the disk does it take the old file's name.
// A write that fails anywhere (a full disk, a size limit, a vanished
// folder) leaves the earlier file byte for byte as it was and no temporary
// file behind.
//
// QSaveFile alone is not enough: its commit() writes the last buffered
// bytes while closing and renames the temporary file even when that write
// fails, so a full disk turned a save into an empty file reported as saved.
namespace WholeFile {

// Ends a save through file, a QSaveFile open for writing: flushes it,
// checks that no write failed and that the data reached the disk, and only
// then commits. Otherwise the write is cancelled and the temporary file
// removed. Returns true when the file was replaced; on false the reason
// (the system's text, e.g. "No space left on device") goes to error when
// given. Every write to file must have had its byte count checked by the
// caller (a short count is not an error the file remembers); save() does
// that.
bool commit(QSaveFile& file, QString* error = nullptr);

// Replaces the file at path with bytes, whole or not at all (see above).
// The folder must exist. Returns true when the file now holds bytes; on
// false the reason goes to error when given.
bool save(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As save(), for a file only its owner may read and write (mode 0600): the
// new file has that mode before its first byte is written, whatever mode
// the file it replaces had.
bool savePrivate(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace WholeFile
}  // namespace ZEL
