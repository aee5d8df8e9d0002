#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ZEL::Web {

struct UserRecord {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
    std::string nickname;
    std::string coverPath;  // server path of the picture, or empty
    std::int64_t points = 0;
    std::int64_t regTime = 0;  // seconds of Unix time
};

struct ModelRecord {
    std::int64_t id = 0;
    std::int64_t owner = 0;
    std::string name;
    std::string fileKey;  // the encoded file name the upload used
    std::string description;
    std::int64_t cateId = 0;
    std::string filePath;   // server path of the project file
    std::string imagePath;  // server path of the picture, or empty
    std::int64_t date = 0;  // seconds of Unix time of the last upload
};

struct FeedbackRecord {
    std::int64_t user = 0;
    std::int64_t time = 0;
    std::string title;
    std::string type;
    std::string contact;
    std::string content;
};

// The service's SQLite store: users, models, favourites, page tokens and
// feedback. Every statement is prepared with bound values. One connection;
// each call holds the store's lock, so the server's worker threads may share it.
class Database {
public:
    // Opens or creates the database file, and every file of it, through
    // DatabaseFiles (a new one private, anything but a regular file
    // refused); throws std::runtime_error naming what was refused.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::optional<UserRecord> userByName(const std::string& name);
    std::optional<UserRecord> userById(std::int64_t id);
    // The new user's id, or 0 when the name is taken.
    std::int64_t addUser(const std::string& name, const std::string& passwordHash,
                         const std::string& nickname, std::int64_t regTime);
    void setCoverPath(std::int64_t user, const std::string& coverPath);
    void addPoints(std::int64_t user, std::int64_t points);

    std::vector<ModelRecord> uploads(std::int64_t owner);
    std::vector<ModelRecord> favourites(std::int64_t user);
    std::vector<ModelRecord> latestModels(int limit);
    std::optional<ModelRecord> model(std::int64_t id);
    std::optional<ModelRecord> modelByKey(std::int64_t owner, const std::string& fileKey);
    std::int64_t modelCount(std::int64_t owner);
    // Stores a new model (its id field is ignored) and returns its id.
    std::int64_t addModel(const ModelRecord& record);
    void updateModel(const ModelRecord& record);
    void deleteModel(std::int64_t id);
    void setFavourite(std::int64_t user, std::int64_t model, bool on);

    void addToken(const std::string& digest, std::int64_t user, std::int64_t expires);
    // The user of a token digest that has not expired at now.
    std::optional<std::int64_t> tokenUser(const std::string& digest, std::int64_t now);
    void purgeTokens(std::int64_t now);

    void addFeedback(const FeedbackRecord& record);

    // Where users signed in from: the latest kSignInsPerUser addresses of
    // each user, with the time of the last sign-in there.
    static constexpr int kSignInsPerUser = 8;
    struct SignIn {
        std::string userName;
        std::string address;
        std::int64_t time = 0;
    };
    void noteSignIn(std::int64_t user, const std::string& address, std::int64_t time);
    // Every kept sign-in, the oldest first.
    std::vector<SignIn> signIns();

    // One transaction: what is done between begin() and commit() is stored
    // whole or (after rollback() or a crash) not at all.
    void begin();
    void commit();
    void rollback();

private:
    class Statement;

    void execute(const char* sql);
    std::vector<ModelRecord> modelList(const char* sql, std::int64_t value);

    sqlite3* db = nullptr;
    std::recursive_mutex mutex;
};

}  // namespace ZEL::Web
