// The demo account a service is started with: made once, and its password
// taken at once from the start.

#include "ServerProcess.h"

#include "tools/webservice/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kDemo = {"--demo-user", "demo", "--demo-password", "demo-pw"};

// A fresh folder of its own under the temporary folder.
std::string freshFolder()
{
    std::string folder = (fs::temp_directory_path() / "tarvo-demo-XXXXXX").string();
    return ::mkdtemp(folder.data()) ? folder : std::string();
}

httplib::Result logIn(int port, const std::string& name, const std::string& password)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    return client.Post("/web/login", httplib::Params{{"username", name}, {"password", password}});
}

}  // namespace

// Both make the demo account if it is missing: it is made once, by whichever
// comes first, and both start and take its password. A few rounds, so that
// the two often ask for it at the same moment.
TEST(DemoAccount, TwoServicesStartedAtOnceOnANewFolderMakeItOnce)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string folder = freshFolder();
        ASSERT_FALSE(folder.empty());
        ServerProcess first;
        ServerProcess second;
        bool started[2] = {false, false};
        std::thread a([&] { started[0] = first.startIn(folder, kDemo); });
        std::thread b([&] { started[1] = second.startIn(folder, kDemo); });
        a.join();
        b.join();
        EXPECT_TRUE(started[0]) << first.firstLine() << first.errorOutput();
        EXPECT_TRUE(started[1]) << second.firstLine() << second.errorOutput();
        for (ServerProcess* s : {&first, &second}) {
            if (s->port() <= 0)
                continue;
            auto r = logIn(s->port(), "demo", "demo-pw");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->body.rfind("1 ", 0), 0u) << r->body;
            EXPECT_EQ(s->stop(), 0);
        }
        ZEL::Web::Database db((fs::path(folder) / "tarvo.db").string());
        EXPECT_TRUE(db.userByName("demo"));
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

// Started again on its folder, the service takes the demo password at once:
// names guessed from the demo user's own address before it signs in do not
// hold it up.
TEST(DemoAccount, ItsPasswordIsTakenAtOnceAfterARestart)
{
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    {
        ServerProcess made;
        ASSERT_TRUE(made.startIn(folder, kDemo)) << made.errorOutput();
        EXPECT_EQ(made.stop(), 0);
    }
    std::vector<std::string> args = kDemo;
    args.insert(args.end(), {"--login-burst", "1", "--login-seconds", "3600"});
    ServerProcess server;
    ASSERT_TRUE(server.startIn(folder, args)) << server.errorOutput();
    // The address's allowance is five wrong passwords.
    for (int i = 0; i < 5; ++i) {
        auto r = logIn(server.port(), "guess" + std::to_string(i), "123456");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, "0");
    }
    auto held = logIn(server.port(), "guess5", "123456");
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->get_header_value("Retry-After").empty());
    auto demo = logIn(server.port(), "demo", "demo-pw");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->body.rfind("1 ", 0), 0u) << demo->body;
    EXPECT_EQ(server.stop(), 0);
    std::error_code ec;
    fs::remove_all(folder, ec);
}
