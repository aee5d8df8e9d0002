#include "tools/webservice/CredentialCache.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>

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
