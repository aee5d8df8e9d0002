#pragma once

#include <string>

namespace ZEL::Web {

// The files SQLite opens by name for the service's database (the database
// itself, its journal, any other file beside it) go through RegularFile
// first: anything there that is not a regular file (a named pipe, a
// device, a socket, a folder, a link) is refused at once, never waited on,
// and the open fails with SQLITE_CANTOPEN. A new database file is made
// PrivateFolder::kFileMode; SQLite gives its journals the database's own
// permissions.
//
// The check and SQLite's own open are two opens of one name: they are one
// file because the data folder is writable by the service's account alone
// (PrivateFolder).
class DatabaseFiles {
public:
    // The name of the SQLite file layer that does this, for
    // sqlite3_open_v2; registered on the first call.
    static const char* vfsName();
    // Why this thread's last refused open was refused ("" when none since
    // the last call), naming the file; cleared by the call.
    static std::string takeRefusal();
};

}  // namespace ZEL::Web
