/*
 * Wraps one SQLite connection opened through the DatabaseFiles VFS; every statement runs under a
 * recursive mutex, and begin() keeps it held until commit() or rollback(). Each query prepares a
 * Statement, binds values by position, steps it and maps rows through readUser or readModel, whose
 * column indices follow kUserColumns and kModelColumns. Failures go through fail(), which throws
 * StorageFull when the file could not grow and std::runtime_error otherwise, except that run()
 * returns false on a constraint failure. The schema is applied on every open.
 */
#include "tools/webservice/Database.h"

#include "tools/webservice/DatabaseFiles.h"
#include "tools/webservice/StorageFull.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>

#include <stdexcept>

namespace ZEL::Web {

namespace {

// Room below which a failed write is taken for a full data folder.
constexpr std::uint64_t kLowRoom = 1024 * 1024;

// True when the database file cannot grow much more: its file system is
// (nearly) full, or the process may not write files much larger.
bool noRoomFor(const char* file)
{
    // sqlite3_db_filename gives an empty name for a temporary or in-memory database; with no file
    // there is nothing to measure.
    if (!file || !*file)
        return false;
    const std::string path(file);
    const std::size_t slash = path.find_last_of('/');
    // The folder keeps its trailing slash: "data/app.db" gives "data/", and a bare "app.db" gives
    // ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct statvfs space {};
    // f_bavail counts blocks free to unprivileged processes; 200 blocks of 4096 bytes make 819200,
    // under kLowRoom's 1048576, so the folder counts as full. A failed statvfs falls through to
    // the size limit check.
    if (::statvfs(folder.c_str(), &space) == 0
        && std::uint64_t(space.f_bavail) * space.f_frsize < kLowRoom)
        return true;
    rlimit size {};
    struct stat info {};
    // Under a 10 MiB RLIMIT_FSIZE, a 9.5 MiB file plus kLowRoom exceeds the limit, so the file
    // counts as unable to grow.
    return ::getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != RLIM_INFINITY
           && ::stat(path.c_str(), &info) == 0
           && std::uint64_t(info.st_size) + kLowRoom > std::uint64_t(size.rlim_cur);
}

// Throws for a failed statement: StorageFull when the file could not grow.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what)
{
    // The system errno and the refusal are read first, while they still describe this failure.
    const int error = sqlite3_system_errno(db);
    const std::string refused = DatabaseFiles::takeRefusal();
    const std::string message = what + sqlite3_errmsg(db) + (refused.empty() ? "" : ": " + refused);
    // rc & 0xff reduces an extended result code to its primary one; an I/O error counts as full
    // only when its errno says so or noRoomFor finds the main file out of room.
    const bool full = (rc & 0xff) == SQLITE_FULL
                      || ((rc & 0xff) == SQLITE_IOERR
                          && (StorageFull::isFullError(error)
                              || noRoomFor(sqlite3_db_filename(db, "main"))));
    if (full)
        throw StorageFull(message);
    throw std::runtime_error(message);
}

}  // namespace

// One prepared statement; values are bound by position, never spliced into
// the SQL text.
class Database::Statement {
public:
    // Length -1 makes SQLite read sql up to its terminating nul; a prepare failure throws without
    // the StorageFull mapping.
    Statement(sqlite3* db, const char* sql) : db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& value)
    {
        // The explicit length keeps embedded nul bytes, and SQLITE_TRANSIENT has SQLite copy the
        // bytes, so value need not outlive the bind.
        check(sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(stmt, index, value));
        return *this;
    }

    // True while rows come, false when done.
    bool step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(db, rc, "SQL step failed: ");
    }
    // Runs a statement that returns no rows; false on a constraint failure.
    bool run()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        // Only constraint failures come back as false; a full store or any other error still
        // throws through fail.
        if ((rc & 0xff) == SQLITE_CONSTRAINT)
            return false;
        fail(db, rc, "SQL step failed: ");
    }

    std::string text(int column) const
    {
        // The text is fetched before its byte count, the order SQLite needs for the count to match
        // that text; a NULL column gives a null pointer and so an empty string.
        const auto* p = sqlite3_column_text(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt, column); }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("SQL bind failed: ") + sqlite3_errmsg(db));
    }

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

namespace {

// Each statement is IF NOT EXISTS, so running this on every open leaves an existing database as it
// is. UNIQUE (owner, file_key) gives one owner one model per file key, and the composite keys let
// a favourite or a sign-in address appear once per user.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    nickname TEXT NOT NULL,
    cover_path TEXT NOT NULL DEFAULT '',
    points INTEGER NOT NULL DEFAULT 0,
    reg_time INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS models (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    owner INTEGER NOT NULL REFERENCES users(id),
    name TEXT NOT NULL,
    file_key TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    cate_id INTEGER NOT NULL DEFAULT 0,
    file_path TEXT NOT NULL DEFAULT '',
    image_path TEXT NOT NULL DEFAULT '',
    date INTEGER NOT NULL,
    UNIQUE (owner, file_key)
);
CREATE TABLE IF NOT EXISTS favourites (
    user INTEGER NOT NULL REFERENCES users(id),
    model INTEGER NOT NULL REFERENCES models(id),
    PRIMARY KEY (user, model)
);
CREATE TABLE IF NOT EXISTS tokens (
    digest TEXT PRIMARY KEY,
    user INTEGER NOT NULL REFERENCES users(id),
    expires INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sign_ins (
    user INTEGER NOT NULL REFERENCES users(id),
    address TEXT NOT NULL,
    time INTEGER NOT NULL,
    PRIMARY KEY (user, address)
);
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user INTEGER NOT NULL REFERENCES users(id),
    time INTEGER NOT NULL,
    title TEXT NOT NULL,
    type TEXT NOT NULL,
    contact TEXT NOT NULL,
    content TEXT NOT NULL
);
)SQL";

const char* const kModelColumns =
    "id, owner, name, file_key, description, cate_id, file_path, image_path, date";

}  // namespace

Database::Database(const std::string& path)
{
    // Any refusal left from before is taken and dropped, so a refusal read after this open belongs
    // to it.
    DatabaseFiles::takeRefusal();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        DatabaseFiles::vfsName())
        != SQLITE_OK) {
        const std::string refused = DatabaseFiles::takeRefusal();
        // A refusal explains the failure best; otherwise SQLite's message is used, and with no
        // handle at all only allocation can have failed.
        const std::string message =
            !refused.empty() ? refused : db ? sqlite3_errmsg(db) : "out of memory";
        // sqlite3_open_v2 can return a handle even on failure, which must be closed; closing a
        // null handle does nothing.
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error("cannot open the database: " + message);
    }
    // A locked database is retried for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // Foreign key enforcement is per connection and off by default, so it is turned on at each
    // open, before the schema runs.
    execute("PRAGMA foreign_keys = ON");
    execute(kSchema);
}

Database::~Database()
{
    sqlite3_close(db);
}

void Database::begin()
{
    // Because the mutex is recursive, this thread's own calls inside the transaction take it again
    // without blocking.
    mutex.lock();  // held until commit or rollback: no other writer in between
    // IMMEDIATE takes SQLite's write lock at once, so another connection cannot write between this
    // BEGIN and the first statement.
    execute("BEGIN IMMEDIATE");
}

void Database::commit()
{
    execute("COMMIT");
    // If COMMIT throws, the lock is still held and the transaction still open; rollback() ends
    // both.
    mutex.unlock();
}

void Database::rollback()
{
    // A failed ROLLBACK, as when SQLite already rolled back on its own, is ignored so that the
    // unlock pairing with begin() always runs.
    try {
        execute("ROLLBACK");
    } catch (...) {
    }
    mutex.unlock();
}

void Database::execute(const char* sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        sqlite3_free(error);
        fail(db, rc, "SQL failed: ");
    }
}

namespace {

const char* const kUserColumns = "id, name, password_hash, nickname, cover_path, points, reg_time";

// Reads columns 0 to 6 in kUserColumns order from a Statement positioned on a row; readModel below
// does the same for kModelColumns.
template <class Row>
UserRecord readUser(const Row& st)
{
    UserRecord u;
    u.id = st.integer(0);
    u.name = st.text(1);
    u.passwordHash = st.text(2);
    u.nickname = st.text(3);
    u.coverPath = st.text(4);
    u.points = st.integer(5);
    u.regTime = st.integer(6);
    return u;
}

template <class Row>
ModelRecord readModel(const Row& st)
{
    ModelRecord m;
    m.id = st.integer(0);
    m.owner = st.integer(1);
    m.name = st.text(2);
    m.fileKey = st.text(3);
    m.description = st.text(4);
    m.cateId = st.integer(5);
    m.filePath = st.text(6);
    m.imagePath = st.text(7);
    m.date = st.integer(8);
    return m;
}

}  // namespace

std::optional<UserRecord> Database::userByName(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, (std::string("SELECT ") + kUserColumns + " FROM users WHERE name = ?1").c_str());
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    return readUser(st);
}

std::optional<UserRecord> Database::userById(std::int64_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, (std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?1").c_str());
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return readUser(st);
}

std::int64_t Database::addUser(const std::string& name, const std::string& passwordHash,
                               const std::string& nickname, std::int64_t regTime)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db,
                 "INSERT INTO users (name, password_hash, nickname, reg_time) "
                 "VALUES (?1, ?2, ?3, ?4)");
    st.bind(1, name).bind(2, passwordHash).bind(3, nickname).bind(4, regTime);
    // false means a constraint failed; with name UNIQUE, that is a taken name, returned as id 0.
    if (!st.run())
        return 0;
    // Read while the lock is still held, so another thread's insert on this connection cannot
    // change the last rowid first.
    return sqlite3_last_insert_rowid(db);
}

void Database::setCoverPath(std::int64_t user, const std::string& coverPath)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, "UPDATE users SET cover_path = ?1 WHERE id = ?2");
    st.bind(1, coverPath).bind(2, user).run();
}

void Database::addPoints(std::int64_t user, std::int64_t points)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The sum is formed in SQL, so concurrent additions cannot overwrite one another.
    Statement st(db, "UPDATE users SET points = points + ?1 WHERE id = ?2");
    st.bind(1, points).bind(2, user).run();
}

std::vector<ModelRecord> Database::modelList(const char* sql, std::int64_t value)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, sql);
    st.bind(1, value);
    std::vector<ModelRecord> out;
    while (st.step())
        out.push_back(readModel(st));
    return out;
}

std::vector<ModelRecord> Database::uploads(std::int64_t owner)
{
    const std::string sql =
        std::string("SELECT ") + kModelColumns + " FROM models WHERE owner = ?1 ORDER BY id";
    return modelList(sql.c_str(), owner);
}

std::vector<ModelRecord> Database::favourites(std::int64_t user)
{
    // The subquery keeps only models that still exist, ordered by model id rather than by when
    // they were favoured.
    const std::string sql = std::string("SELECT ") + kModelColumns +
                            " FROM models WHERE id IN (SELECT model FROM favourites WHERE user = ?1)"
                            " ORDER BY id";
    return modelList(sql.c_str(), user);
}

std::vector<ModelRecord> Database::latestModels(int limit)
{
    const std::string sql =
        std::string("SELECT ") + kModelColumns + " FROM models ORDER BY id DESC LIMIT ?1";
    // Newest first by id, since AUTOINCREMENT ids only grow; limit binds as ?1.
    return modelList(sql.c_str(), limit);
}

std::optional<ModelRecord> Database::model(std::int64_t id)
{
    const std::string sql = std::string("SELECT ") + kModelColumns + " FROM models WHERE id = ?1";
    auto list = modelList(sql.c_str(), id);
    if (list.empty())
        return std::nullopt;
    return list.front();
}

std::optional<ModelRecord> Database::modelByKey(std::int64_t owner, const std::string& fileKey)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, (std::string("SELECT ") + kModelColumns +
                      " FROM models WHERE owner = ?1 AND file_key = ?2")
                         .c_str());
    st.bind(1, owner).bind(2, fileKey);
    if (!st.step())
        return std::nullopt;
    return readModel(st);
}

std::int64_t Database::modelCount(std::int64_t owner)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, "SELECT COUNT(*) FROM models WHERE owner = ?1");
    st.bind(1, owner);
    return st.step() ? st.integer(0) : 0;
}

std::int64_t Database::addModel(const ModelRecord& m)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db,
                 "INSERT INTO models (owner, name, file_key, description, cate_id, file_path, "
                 "image_path, date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.bind(1, m.owner).bind(2, m.name).bind(3, m.fileKey).bind(4, m.description);
    st.bind(5, m.cateId).bind(6, m.filePath).bind(7, m.imagePath).bind(8, m.date);
    // A constraint failure, such as a second model with the same owner and file key or an owner
    // with no users row, returns 0.
    if (!st.run())
        return 0;
    return sqlite3_last_insert_rowid(db);
}

void Database::updateModel(const ModelRecord& m)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // owner and file_key stay as stored; only the listed fields change.
    Statement st(db,
                 "UPDATE models SET name = ?1, description = ?2, cate_id = ?3, file_path = ?4, "
                 "image_path = ?5, date = ?6 WHERE id = ?7");
    st.bind(1, m.name).bind(2, m.description).bind(3, m.cateId).bind(4, m.filePath);
    st.bind(5, m.imagePath).bind(6, m.date).bind(7, m.id);
    st.run();
}

void Database::deleteModel(std::int64_t id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Favourites are deleted first, since with foreign keys on, a model still referenced there
    // could not be deleted.
    Statement fav(db, "DELETE FROM favourites WHERE model = ?1");
    fav.bind(1, id).run();
    Statement st(db, "DELETE FROM models WHERE id = ?1");
    st.bind(1, id).run();
}

void Database::setFavourite(std::int64_t user, std::int64_t model, bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (on) {
        // OR IGNORE makes marking an existing favourite a no-op rather than a primary key failure.
        Statement st(db, "INSERT OR IGNORE INTO favourites (user, model) VALUES (?1, ?2)");
        st.bind(1, user).bind(2, model).run();
    } else {
        Statement st(db, "DELETE FROM favourites WHERE user = ?1 AND model = ?2");
        st.bind(1, user).bind(2, model).run();
    }
}

void Database::addToken(const std::string& digest, std::int64_t user, std::int64_t expires)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // OR REPLACE lets the same digest be stored again with a new user or expiry instead of
    // failing.
    Statement st(db, "INSERT OR REPLACE INTO tokens (digest, user, expires) VALUES (?1, ?2, ?3)");
    st.bind(1, digest).bind(2, user).bind(3, expires).run();
}

std::optional<std::int64_t> Database::tokenUser(const std::string& digest, std::int64_t now)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // expires > now is strict: a token is dead from its expiry second on, the same boundary
    // purgeTokens deletes at with <=.
    Statement st(db, "SELECT user FROM tokens WHERE digest = ?1 AND expires > ?2");
    st.bind(1, digest).bind(2, now);
    if (!st.step())
        return std::nullopt;
    return st.integer(0);
}

void Database::purgeTokens(std::int64_t now)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db, "DELETE FROM tokens WHERE expires <= ?1");
    st.bind(1, now).run();
}

void Database::addFeedback(const FeedbackRecord& f)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Statement st(db,
                 "INSERT INTO feedback (user, time, title, type, contact, content) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, f.user).bind(2, f.time).bind(3, f.title).bind(4, f.type).bind(5, f.contact);
    st.bind(6, f.content).run();
}

void Database::noteSignIn(std::int64_t user, const std::string& address, std::int64_t time)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The (user, address) key makes a repeat sign-in from one address replace its time rather than
    // add a row.
    Statement note(db, "INSERT OR REPLACE INTO sign_ins (user, address, time) VALUES (?1, ?2, ?3)");
    note.bind(1, user).bind(2, address).bind(3, time).run();
    // Keeps the user's kSignInsPerUser newest addresses by time: a ninth distinct address pushes
    // out the one used longest ago.
    Statement trim(db,
                   "DELETE FROM sign_ins WHERE user = ?1 AND address NOT IN (SELECT address FROM "
                   "sign_ins WHERE user = ?1 ORDER BY time DESC LIMIT ?2)");
    trim.bind(1, user).bind(2, std::int64_t(kSignInsPerUser)).run();
}

std::vector<Database::SignIn> Database::signIns()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The inner join leaves out sign-ins whose user row is gone.
    Statement st(db,
                 "SELECT users.name, sign_ins.address, sign_ins.time FROM sign_ins JOIN users ON "
                 "users.id = sign_ins.user ORDER BY sign_ins.time");
    std::vector<SignIn> out;
    while (st.step())
        out.push_back({st.text(0), st.text(1), st.integer(2)});
    return out;
}

}  // namespace ZEL::Web
