// Sign-ins kept in the database, so that a service started again knows
// where its users signed in from.

#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

#include "tools/webservice/Database.h"

#include <gtest/gtest.h>

using ZEL::Web::Database;

// Each user keeps the latest few addresses, the time of each the latest.
TEST(KeptSignIns, TheLatestAddressesOfEachUser)
{
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    Database db(folder + "/tarvo.db");
    const std::int64_t alice = db.addUser("alice", "hash", "alice", 1);
    const std::int64_t bob = db.addUser("bob", "hash", "bob", 1);
    db.noteSignIn(bob, "127.0.0.1", 5);
    const int count = Database::kSignInsPerUser + 2;
    for (int i = 0; i < count; ++i)
        db.noteSignIn(alice, "127.0.1." + std::to_string(i), 100 + i);
    db.noteSignIn(alice, "127.0.1.3", 500);  // again, later

    const auto kept = db.signIns();
    ASSERT_EQ(kept.size(), std::size_t(Database::kSignInsPerUser + 1));
    EXPECT_EQ(kept.front().userName, "bob");
    EXPECT_EQ(kept.front().time, 5);
    std::vector<std::string> aliceAddresses;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].userName, "alice");
        EXPECT_LE(kept[i - 1].time, kept[i].time);
        aliceAddresses.push_back(kept[i].address);
    }
    // 0 and 1 were the oldest; 3 came again last.
    const std::vector<std::string> expected = {"127.0.1.2", "127.0.1.4", "127.0.1.5",
                                               "127.0.1.6", "127.0.1.7", "127.0.1.8",
                                               "127.0.1.9", "127.0.1.3"};
    EXPECT_EQ(aliceAddresses, expected);
}

// A user who signed in before is not held up after a restart by names
// guessed from the user's own address, though the password has to be
// checked again.
TEST(KeptSignIns, AServiceStartedAgainKnowsWhereItsUsersSignedIn)
{
    const char kPassword[] = "alice-pw";
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    {
        ServerProcess first;
        ASSERT_TRUE(first.startIn(folder, {})) << first.errorOutput();
        const auto made = postForm(first.port(), "/register",
                                   {{"username", "alice"}, {"password", kPassword},
                                    {"password2", kPassword}});
        ASSERT_TRUE(made);
        ASSERT_EQ(made->status, 200);
        const LoginReply signedIn = logIn(first.port(), "alice", kPassword);
        ASSERT_TRUE(signedIn.accepted()) << signedIn.body;
        EXPECT_EQ(first.stop(), 0);
    }
    ServerProcess server;
    ASSERT_TRUE(server.startIn(folder, {"--login-burst", "1", "--login-seconds", "3600"}))
        << server.errorOutput();
    // The address's allowance is five wrong passwords.
    for (int i = 0; i < 6; ++i)
        logIn(server.port(), "guess" + std::to_string(i), "123456");
    EXPECT_FALSE(logIn(server.port(), "guess6", "123456").retryAfter.empty());
    const LoginReply again = logIn(server.port(), "alice", kPassword);
    EXPECT_TRUE(again.accepted()) << again.body;
    EXPECT_EQ(server.stop(), 0);
}
