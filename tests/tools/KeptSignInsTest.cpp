// Sign-ins kept in the database, so that a service started again knows
// where its users signed in from.

#include "ServerProcess.h"

#include "tools/webservice/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using ZEL::Web::Database;

namespace {

// A fresh folder of its own under the temporary folder, removed at the end.
struct Folder {
    std::string path;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "tarvo-signins-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

httplib::Result post(int port, const std::string& path, const httplib::Params& form)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    return client.Post(path.c_str(), form);
}

}  // namespace

// Each user keeps the latest few addresses, the time of each the latest.
TEST(KeptSignIns, TheLatestAddressesOfEachUser)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    Database db(folder.path + "/tarvo.db");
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
    const httplib::Params alice = {{"username", "alice"}, {"password", kPassword}};
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    {
        ServerProcess first;
        ASSERT_TRUE(first.startIn(folder.path, {})) << first.errorOutput();
        auto made = post(first.port(), "/register",
                         {{"username", "alice"}, {"password", kPassword}, {"password2", kPassword}});
        ASSERT_TRUE(made);
        ASSERT_EQ(made->status, 200);
        auto signedIn = post(first.port(), "/web/login", alice);
        ASSERT_TRUE(signedIn);
        ASSERT_EQ(signedIn->body.rfind("1 ", 0), 0u) << signedIn->body;
        EXPECT_EQ(first.stop(), 0);
    }
    ServerProcess server;
    ASSERT_TRUE(server.startIn(folder.path, {"--login-burst", "1", "--login-seconds", "3600"}))
        << server.errorOutput();
    // The address's allowance is five wrong passwords.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(post(server.port(), "/web/login",
                         {{"username", "guess" + std::to_string(i)}, {"password", "123456"}}));
    auto held = post(server.port(), "/web/login", {{"username", "guess6"}, {"password", "123456"}});
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->get_header_value("Retry-After").empty());
    auto again = post(server.port(), "/web/login", alice);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body.rfind("1 ", 0), 0u) << again->body;
    EXPECT_EQ(server.stop(), 0);
}
