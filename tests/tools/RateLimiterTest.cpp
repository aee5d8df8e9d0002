#include "tools/webservice/RateLimiter.h"

#include <gtest/gtest.h>

#include <vector>

using ZEL::Web::RateLimiter;

TEST(RateLimiter, BurstThenOneActionPerInterval)
{
    RateLimiter limiter(3, 10);
    struct Step {
        const char* key;
        std::int64_t now;
        std::int64_t wait;  // what take() answers: 0 allowed, else seconds to wait
    };
    const Step steps[] = {
        {"a", 100, 0}, {"a", 100, 0}, {"a", 100, 0},  // the burst
        {"a", 100, 10}, {"a", 105, 5},                 // then refused, with the time left
        {"b", 105, 0},                                 // another address is not held up
        {"a", 110, 0}, {"a", 110, 10},                 // one action earned per interval
        {"a", 129, 0}, {"a", 129, 1},                  // the next one nearly earned
        {"a", 500, 0}, {"a", 500, 0}, {"a", 500, 0},   // a long pause earns the burst only
        {"a", 500, 10},
        {"a", 50, 460},                                // a clock that went back earns nothing
    };
    for (const Step& s : steps)
        EXPECT_EQ(limiter.take(s.key, s.now), s.wait) << s.key << " at " << s.now;
}

TEST(RateLimiter, ManyAddressesKeepWorking)
{
    // More addresses than the table keeps: each new one still gets its
    // burst, and the limit still holds for the latest.
    RateLimiter limiter(1, 60);
    EXPECT_EQ(limiter.take("first", 0), 0);
    EXPECT_EQ(limiter.take("first", 0), 60);
    for (std::size_t i = 0; i < 2 * RateLimiter::kPruneAbove + 10; ++i)
        ASSERT_EQ(limiter.take("addr" + std::to_string(i), 1000), 0) << i;
    EXPECT_EQ(limiter.take("addr" + std::to_string(2 * RateLimiter::kPruneAbove + 9), 1000), 60);
    EXPECT_EQ(limiter.take("first", 1000), 0);
}

// Actions charged without asking are owed, down to one burst: later takes
// wait until they are paid back.
TEST(RateLimiter, ChargedActionsAreOwedUpToABurst)
{
    RateLimiter limiter(3, 10);
    struct Step {
        bool charge;  // charge(), else take()
        std::int64_t now;
        std::int64_t wait;  // what take() answers
    };
    const Step steps[] = {
        {true, 100, 0},                                     // a new key: from its burst
        {false, 100, 0}, {false, 100, 0}, {false, 100, 10},  // so two are left
        {true, 100, 0}, {true, 100, 0}, {true, 100, 0},      // owed: three at most
        {true, 100, 0},
        {false, 100, 40}, {false, 135, 5},                   // paid back first
        {false, 140, 0}, {false, 140, 10},
    };
    for (const Step& s : steps) {
        if (s.charge)
            limiter.charge("a", s.now);
        else
            EXPECT_EQ(limiter.take("a", s.now), s.wait) << "at " << s.now;
    }
    EXPECT_EQ(limiter.wait("a", 145), 5);
}

// Turns of several limiters are taken together or not at all, and the wait
// is until every one that holds has a turn again.
TEST(RateLimiter, TakeAllTakesEveryTurnOrNone)
{
    RateLimiter quick(2, 10);
    RateLimiter slow(1, 100);
    const std::vector<RateLimiter::Turn> both = {{&quick, "a"}, {&slow, "a"}};
    EXPECT_EQ(RateLimiter::takeAll(both, 0), 0);
    EXPECT_EQ(RateLimiter::takeAll(both, 0), 100);  // quick's turn was given back
    EXPECT_EQ(quick.take("a", 0), 0);
    EXPECT_EQ(RateLimiter::takeAll(both, 0), 100);  // both hold: the longer wait
    RateLimiter::giveBackAll(both);
    EXPECT_EQ(RateLimiter::takeAll(both, 0), 0);
    EXPECT_EQ(RateLimiter::takeAll({{&quick, "b"}, {&slow, "b"}}, 0), 0) << "another key";
}
