#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace ZEL::Web {

// Remembers for a while which password a user's stored hash accepted, so
// that the program's requests (each carries the user's name and password)
// need not compute the slow hash again every time. It only saves that work:
// which requests are checked at all is the login brake's rule.
//
// The password itself is never kept: only its BLAKE2b digest under a random
// key of this process. A password that does not give the remembered digest,
// a changed stored hash or an entry older than `seconds` always goes the
// slow way. At most kMaxEntries users are held; a new one past that makes
// room by dropping the entry remembered longest ago, so that many new
// entries (registrations, say) cost the others nothing but their slot in
// turn. Safe to share between threads.
class CredentialCache {
public:
    static constexpr std::size_t kMaxEntries = 10000;

    explicit CredentialCache(std::int64_t seconds);

    // True when password was accepted for user against storedHash within the
    // last `seconds` before now.
    bool matches(std::int64_t user, const std::string& storedHash, const std::string& password,
                 std::int64_t now);
    // Notes that password was accepted for user against storedHash at now.
    void remember(std::int64_t user, const std::string& storedHash, const std::string& password,
                  std::int64_t now);

private:
    struct Entry {
        std::string storedHash;
        std::string digest;
        std::int64_t until = 0;
    };

    std::string digestOf(const std::string& password) const;
    // Forgets user's entry (it must be held).
    void drop(std::map<std::int64_t, Entry>::iterator entry);

    std::int64_t lifetime;
    std::string key;
    std::mutex mutex;
    std::map<std::int64_t, Entry> entries;
    std::set<std::pair<std::int64_t, std::int64_t>> byAge;  // (until, user) of every entry
};

}  // namespace ZEL::Web
