#include "tools/webservice/LiveTokens.h"

#include <gtest/gtest.h>

using ZEL::Web::LiveTokens;

// A token names its user until its end; past the capacity, the tokens that
// end soonest make room.
TEST(LiveTokens, HoldTokensUntilTheirEndAndDropTheSoonestFirst)
{
    LiveTokens tokens(3);
    tokens.remember("a", 1, 100);
    tokens.remember("b", 2, 300);
    tokens.remember("c", 3, 200);
    EXPECT_EQ(tokens.user("a", 99), 1);
    EXPECT_EQ(tokens.user("a", 100), std::nullopt);
    EXPECT_EQ(tokens.user("unknown", 0), std::nullopt);

    tokens.remember("d", 4, 400);  // "a" ends soonest
    EXPECT_EQ(tokens.user("a", 0), std::nullopt);
    tokens.remember("b", 5, 500);  // known already: nothing goes
    EXPECT_EQ(tokens.user("b", 0), 5);
    EXPECT_EQ(tokens.user("c", 0), 3);
    EXPECT_EQ(tokens.user("d", 0), 4);
}
