/*
 * Caches page tokens by digest under one mutex and makes room by dropping the entries that end
 * soonest.
 */
#include "tools/webservice/LiveTokens.h"

#include <algorithm>
#include <iterator>

namespace ZEL::Web {

LiveTokens::LiveTokens(std::size_t capacity) : capacity(std::max<std::size_t>(1, capacity))
{
}

void LiveTokens::remember(const std::string& digest, std::int64_t user, std::int64_t expires)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only a new digest arriving when the cache is full causes eviction. Every entry ending no
    // later than the soonest end goes, so ties leave together: ends 100, 100 and 200 drop both
    // 100s.
    if (entries.size() >= capacity && entries.count(digest) == 0) {
        const auto soonest = std::min_element(
            entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.second.expires < b.second.expires; });
        const std::int64_t expired = soonest->second.expires;
        for (auto it = entries.begin(); it != entries.end();)
            it = it->second.expires <= expired ? entries.erase(it) : std::next(it);
    }
    entries[digest] = Entry{user, expires};
}

std::optional<std::int64_t> LiveTokens::user(const std::string& digest, std::int64_t now) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(digest);
    // An end equal to now already counts as expired.
    if (it == entries.end() || it->second.expires <= now)
        return std::nullopt;
    return it->second.user;
}

}  // namespace ZEL::Web
