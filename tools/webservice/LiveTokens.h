#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ZEL::Web {

// The page tokens this process has handed out, by their digest, with their
// user and end: so that a request's account can be told from its header at
// once, without the database (whose lock a handler may hold for a while).
//
// At most `capacity` tokens are held; past that, those that end soonest (the
// expired ones first) make room. A token that is not held may still be valid: the
// database decides then. Safe to share between threads.
class LiveTokens {
public:
    explicit LiveTokens(std::size_t capacity = 10000);

    void remember(const std::string& digest, std::int64_t user, std::int64_t expires);
    // The user of a held token that has not expired at now.
    std::optional<std::int64_t> user(const std::string& digest, std::int64_t now) const;

private:
    struct Entry {
        std::int64_t user = 0;
        std::int64_t expires = 0;
    };

    std::size_t capacity;
    mutable std::mutex mutex;
    std::map<std::string, Entry> entries;
};

}  // namespace ZEL::Web
