#include "tools/webservice/DatabaseFiles.h"

#include "tools/webservice/PrivateFolder.h"
#include "tools/webservice/RegularFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace ZEL::Web {

namespace {

const char kName[] = "tarvo-regular-files";

sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs checkedVfs;
thread_local std::string refusal;

int checkedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (name) {
        // Looked at through a path descriptor: never opened for reading or
        // writing here, so its closing leaves SQLite's locks on the file
        // alone.
        RegularFile::Opened found = RegularFile::open(name, O_PATH);
        const bool makeDatabase = (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_CREATE)
                                  && !(flags & SQLITE_OPEN_EXCLUSIVE);
        if (!found && found.error == ENOENT && makeDatabase) {
            // A new database, private from its creation (SQLite gives its
            // journals the same permissions); when another process made it
            // first, that one is checked.
            found = RegularFile::open(name, O_RDWR | O_CREAT | O_EXCL, PrivateFolder::kFileMode);
            if (!found && found.error == EEXIST)
                found = RegularFile::open(name, O_PATH);
        }
        if (!found && found.error != ENOENT) {
            refusal = std::string(name) + " " + found.reason;
            // Nothing to close: SQLite calls no method of a file without them.
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    return systemVfs->xOpen(systemVfs, name, file, flags, outFlags);
}

}  // namespace

const char* DatabaseFiles::vfsName()
{
    static std::once_flag once;
    std::call_once(once, [] {
        systemVfs = sqlite3_vfs_find(nullptr);
        if (!systemVfs)
            throw std::runtime_error("SQLite has no file layer");
        // The system's layer in all but its opens; its other methods are
        // handed this copy, which carries the same data.
        checkedVfs = *systemVfs;
        checkedVfs.zName = kName;
        checkedVfs.pNext = nullptr;
        checkedVfs.xOpen = checkedOpen;
        if (sqlite3_vfs_register(&checkedVfs, 0) != SQLITE_OK)
            throw std::runtime_error("SQLite's file layer cannot be set up");
    });
    return kName;
}

std::string DatabaseFiles::takeRefusal()
{
    std::string taken;
    taken.swap(refusal);
    return taken;
}

}  // namespace ZEL::Web
