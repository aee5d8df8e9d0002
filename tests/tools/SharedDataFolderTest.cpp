// Two services started at the same moment on one new data folder.

#include "ServerProcess.h"

#include "tools/webservice/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

// Both make the demo account if it is missing: it is made once, by whichever
// comes first, and both start and take its password. A few rounds, so that
// the two often ask for it at the same moment.
TEST(SharedDataFolder, TwoServicesStartedAtOnceMakeTheDemoAccountOnce)
{
    const std::vector<std::string> demo = {"--demo-user", "demo", "--demo-password", "demo-pw"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string folder = (fs::temp_directory_path() / "tarvo-shared-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(folder.data()));
        ServerProcess first;
        ServerProcess second;
        bool started[2] = {false, false};
        std::thread a([&] { started[0] = first.startIn(folder, demo); });
        std::thread b([&] { started[1] = second.startIn(folder, demo); });
        a.join();
        b.join();
        EXPECT_TRUE(started[0]) << first.firstLine() << first.errorOutput();
        EXPECT_TRUE(started[1]) << second.firstLine() << second.errorOutput();
        for (ServerProcess* s : {&first, &second}) {
            if (s->port() <= 0)
                continue;
            httplib::Client client("127.0.0.1", s->port());
            client.set_read_timeout(30, 0);
            auto r = client.Post("/web/login",
                                 httplib::Params{{"username", "demo"}, {"password", "demo-pw"}});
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
