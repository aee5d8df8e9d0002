#pragma once

#include "plugins/cagebox/designfile/DesignContent.h"

#include <QString>

namespace ZEL {
namespace CageModeling {

class OperationManager;

// Where design files live and how they are written and read. The text
// form is DesignText's.
namespace DesignFile {

// Where designs are saved and loaded from: "saves/polycubes/" in the
// application folder, as an absolute path, so that the save and the open
// dialog both start in it whatever the working directory is. Made when
// missing; where it cannot be made the dialogs start where they would.
QString designFolder();

// The design file for a chosen name: the chosen file name with its suffix
// replaced by ".txt" (only the file name's last suffix: a dot in a folder
// name is never cut), in the chosen folder. "robot.png" gives "robot.txt".
QString designPath(const QString& chosen);

// Whether the chosen name's suffix names a picture format that can be
// written ("png", "jpg", "bmp", ...; not "txt", not an empty suffix).
bool namesPicture(const QString& chosen);

// The manager's design: primitive, size, history records and split points.
DesignContent designOf(const OperationManager& manager);

// Puts the design into the manager and replays it: primitive and size;
// with a history section the history, redo list and split points are
// replaced by the design's, otherwise the history stays; the design's
// point blocks replace those under the same keys. unfitRecords tells how
// many records did not fit their cage.
void applyDesign(const DesignContent& design, OperationManager& manager);

// Writes the whole file or nothing (an existing file stays as it was when
// writing fails). False with a reason in error. Standard output gets
// "size = " and the record count; the cage debug log the counts of records
// ("num of operation") and of point blocks ("num of spoints_map").
bool save(const QString& path, const DesignContent& design, QString& error);

// Reads the whole file. False with a reason in error, design untouched,
// when it cannot be read or is not a design. Only a regular file is read
// (a folder, device or pipe is refused before a byte is read), and no
// further than the size it has when opened. A file larger than any design
// could be, or with more than OperationManager::maxRecords records, is
// refused with a message that says so.
bool load(const QString& path, DesignContent& design, QString& error);

}  // namespace DesignFile
}  // namespace CageModeling
}  // namespace ZEL
