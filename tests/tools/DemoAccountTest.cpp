// The demo account a service is started with: made once, and its password
// taken as checked from the start, by every service that starts on the
// folder.

#include "InProcessService.h"
#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

#include "tools/webservice/Database.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/WebService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using ZEL::Web::WebService;

namespace {

const std::vector<std::string> kDemo = {"--demo-user", "demo", "--demo-password", "demo-pw",
                                        "--login-burst", "1", "--login-seconds", "3600"};

// Runs fn for each of two services at the same moment.
template <typename Fn>
void atOnce(Fn fn)
{
    std::atomic<int> ready{0};
    auto run = [&](int which) {
        ++ready;
        while (ready < 2) {
        }
        fn(which);
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
}

}  // namespace

// Both make the demo account if it is missing: it is made once, by whichever
// comes first, and both start with one key for device credentials, so a
// credential one hands out counts on the other. A few rounds, so that the
// two often ask at the same moment.
TEST(DemoAccount, TwoServicesStartedAtOnceOnANewFolderMakeItOnce)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScratchFolder scratch;
        const std::string folder = scratch.path().string();
        ASSERT_FALSE(folder.empty());
        ServerProcess services[2];
        bool started[2] = {false, false};
        atOnce([&](int i) { started[i] = services[i].startIn(folder, kDemo); });
        for (ServerProcess& s : services)
            ASSERT_GT(s.port(), 0) << s.firstLine() << s.errorOutput();

        const LoginReply first = logIn(services[0].port(), "demo", "demo-pw");
        ASSERT_TRUE(first.accepted()) << first.body;
        ASSERT_FALSE(first.credential.empty());
        // On the other one a wrong password fills the demo name's brakes
        // there: only the credential lets the right one through.
        EXPECT_FALSE(logIn(services[1].port(), "demo", "wrong").accepted());
        EXPECT_FALSE(logIn(services[1].port(), "demo", "demo-pw").accepted());
        const LoginReply second = logIn(services[1].port(), "demo", "demo-pw", first.credential);
        EXPECT_TRUE(second.accepted()) << second.body;
        for (ServerProcess& s : services)
            EXPECT_EQ(s.stop(), 0);
        ZEL::Web::Database db(folder + "/tarvo.db");
        EXPECT_TRUE(db.userByName("demo"));
    }
}

// The service that finds the account made by the other one meanwhile takes
// the password as checked too: the first sign-in on either costs no slow
// hash.
TEST(DemoAccount, BothServicesTakeItsPasswordAsChecked)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScratchFolder scratch;
        const std::string folder = scratch.path().string();
        ASSERT_FALSE(folder.empty());
        std::unique_ptr<WebService> services[2];
        std::string errors[2];
        atOnce([&](int i) {
            services[i] = std::make_unique<WebService>(folder);
            errors[i] = services[i]->provideUser("demo", "demo-pw");
        });
        ASSERT_EQ(errors[0], "");
        ASSERT_EQ(errors[1], "");
        for (auto& service : services) {
            InProcessService served(*service);
            ASSERT_GT(served.port(), 0);
            const std::uint64_t checks = ZEL::Web::PasswordHash::verifications();
            EXPECT_TRUE(logIn(served.port(), "demo", "demo-pw").accepted());
            EXPECT_EQ(ZEL::Web::PasswordHash::verifications(), checks);
        }
    }
}

// Started again on its folder, the service still counts the credential of a
// sign-in before the restart; without it, the demo user's first sign-in
// waits while guesses from its address hold the address, and is told
// exactly what a wrong password is told.
TEST(DemoAccount, ACredentialOutlivesARestart)
{
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    std::string credential;
    {
        ServerProcess made;
        ASSERT_TRUE(made.startIn(folder, kDemo)) << made.errorOutput();
        const LoginReply signedIn = logIn(made.port(), "demo", "demo-pw", {}, "127.0.0.2");
        ASSERT_TRUE(signedIn.accepted());
        credential = signedIn.credential;
        EXPECT_EQ(made.stop(), 0);
    }
    ServerProcess server;
    ASSERT_TRUE(server.startIn(folder, kDemo)) << server.errorOutput();
    // The address's allowance is five wrong passwords.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(logIn(server.port(), "guess" + std::to_string(i), "123456").body, "0");
    const LoginReply held = logIn(server.port(), "guess5", "123456");
    EXPECT_FALSE(held.retryAfter.empty());
    const LoginReply before = logIn(server.port(), "demo", "not-it");
    const LoginReply right = logIn(server.port(), "demo", "demo-pw");
    const LoginReply after = logIn(server.port(), "demo", "not-it-either");
    EXPECT_TRUE(toldLikeAHeldGuess(before, right, after));
    const LoginReply withCredential = logIn(server.port(), "demo", "demo-pw", credential);
    EXPECT_TRUE(withCredential.accepted()) << withCredential.body;
    EXPECT_NE(withCredential.credential, credential) << "a new one for each sign-in";
    EXPECT_EQ(server.stop(), 0);
}

// Its password can come from the environment instead of the command line,
// which every local account can read: the account is made with it, and the
// process shows it nowhere another account may look. Without either the
// service does not start.
TEST(DemoAccount, ItsPasswordFromTheEnvironmentIsNotOnTheCommandLine)
{
    const char* const kPassword = "from-the-environment";
    ServerProcess server;
    ::setenv("TARVO_DEMO_PASSWORD", kPassword, 1);
    const bool started = server.start({"--demo-user", "demo"});
    ::unsetenv("TARVO_DEMO_PASSWORD");
    ASSERT_TRUE(started) << server.errorOutput();

    std::ifstream cmdline("/proc/" + std::to_string(server.pid()) + "/cmdline");
    const std::string shown((std::istreambuf_iterator<char>(cmdline)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("demo"), std::string::npos);
    EXPECT_EQ(shown.find(kPassword), std::string::npos);
    EXPECT_TRUE(logIn(server.port(), "demo", kPassword).accepted());
    EXPECT_EQ(server.stop(), 0);

    ServerProcess withoutPassword;
    EXPECT_FALSE(withoutPassword.start({"--demo-user", "demo"}));
}
