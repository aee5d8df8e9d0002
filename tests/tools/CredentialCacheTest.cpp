#include "tools/webservice/CredentialCache.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

using ZEL::Web::CredentialCache;

TEST(CredentialCache, OnlyTheAcceptedPasswordOfTheSameHashWithinItsTime)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    CredentialCache cache(600);
    EXPECT_FALSE(cache.matches(1, "hash-1", "secret", 1000));  // nothing remembered yet
    cache.remember(1, "hash-1", "secret", 1000);
    cache.remember(2, "hash-2", "other", 1000);

    const struct {
        std::int64_t user;
        const char* storedHash;
        const char* password;
        std::int64_t now;
        bool matches;
    } cases[] = {
        {1, "hash-1", "secret", 1000, true},
        {1, "hash-1", "secret", 1599, true},
        {1, "hash-1", "Secret", 1100, false},   // another password
        {1, "hash-1", "", 1100, false},
        {2, "hash-2", "secret", 1100, false},   // another user's entry
        {3, "hash-1", "secret", 1100, false},   // nobody remembered
        {1, "hash-1", "secret", 1100, true},    // a wrong try forgets nothing
        {2, "hash-2b", "other", 1100, false},   // the stored hash changed
        {2, "hash-2", "other", 1100, false},    // and that entry is gone
        {1, "hash-1", "secret", 1600, false},   // its time is up
        {1, "hash-1", "secret", 1100, false},   // and it stays gone
    };
    for (const auto& c : cases)
        EXPECT_EQ(cache.matches(c.user, c.storedHash, c.password, c.now), c.matches)
            << c.user << " " << c.storedHash << " " << c.password << " " << c.now;

    CredentialCache never(0);
    never.remember(1, "hash-1", "secret", 1000);
    EXPECT_FALSE(never.matches(1, "hash-1", "secret", 1000));
}

// A full cache makes room for a new user by dropping the entry remembered
// longest ago, one at a time: a stream of new entries (registrations, say)
// never empties it, and an entry remembered again is young again.
TEST(CredentialCache, AFullCacheDropsItsOldestEntryOnly)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    const auto full = static_cast<std::int64_t>(CredentialCache::kMaxEntries);
    CredentialCache cache(100000);
    for (std::int64_t user = 0; user < full; ++user)
        cache.remember(user, "hash", "pw" + std::to_string(user), 1000 + user);
    cache.remember(0, "hash", "pw0", 1000 + full);  // the oldest, remembered again

    const std::int64_t now = 2000 + full;
    for (std::int64_t user = full; user < full + 3; ++user)
        cache.remember(user, "hash", "pw" + std::to_string(user), now);
    cache.remember(5, "hash", "pw5", now);  // held already: nobody makes room

    const struct {
        std::int64_t user;
        bool kept;
    } cases[] = {
        {0, true},          // young again
        {1, false},         // the three oldest made room
        {2, false},
        {3, false},
        {4, true},
        {5, true},
        {6, true},
        {full - 1, true},
        {full, true},       // the new ones
        {full + 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cache.matches(c.user, "hash", "pw" + std::to_string(c.user), now), c.kept)
            << c.user;
}
