// Device credentials as clients meet them: handed out by the login route to
// a right password only, and letting their holder through other clients'
// guessing, for the account they were made for and while they last.

#include "InProcessService.h"
#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

#include "tools/webservice/DeviceCredential.h"
#include "tools/webservice/KeyFile.h"
#include "tools/webservice/LoginBrake.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/WebService.h"
#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

using ZEL::Web::WebService;

namespace {

const char kHomeAddress[] = "127.0.0.1";
const std::vector<std::string> kSlowBrakes = {"--login-burst", "1", "--login-seconds", "3600"};

bool registers(int port, const std::string& name, const std::string& password)
{
    const auto r = postForm(port, "/register",
                            {{"username", name}, {"password", password}, {"password2", password}});
    return r && r->status == 200;
}

bool isCredential(const std::string& text)
{
    return text.size() == 128 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// Each accepted sign-in on the login route gets a new credential beside the
// usual body; a refused one, an unknown name and the other routes get none.
TEST(DeviceSignIn, TheLoginRouteHandsOneToEachAcceptedSignIn)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({})) << server.errorOutput();
    ASSERT_TRUE(registers(server.port(), "alice", "alice-pw"));
    const LoginReply first = logIn(server.port(), "alice", "alice-pw");
    const LoginReply second = logIn(server.port(), "alice", "alice-pw", first.credential);
    EXPECT_TRUE(first.accepted());
    EXPECT_TRUE(isCredential(first.credential)) << first.credential;
    EXPECT_TRUE(second.accepted());
    EXPECT_TRUE(isCredential(second.credential)) << second.credential;
    EXPECT_NE(first.credential, second.credential);
    EXPECT_EQ(first.body, second.body);

    const LoginReply wrong = logIn(server.port(), "alice", "wrong", first.credential);
    EXPECT_EQ(wrong.body, "0");
    EXPECT_EQ(wrong.credential, "");
    EXPECT_EQ(logIn(server.port(), "nobody", "alice-pw").credential, "");
    const auto info =
        postForm(server.port(), "/web/userinfo", {{"username", "alice"}, {"password", "alice-pw"}});
    ASSERT_TRUE(info);
    EXPECT_NE(info->body.find("\"status\":\"1\""), std::string::npos) << info->body;
    EXPECT_FALSE(info->has_header(WebService::kDeviceHeader));
    EXPECT_EQ(server.stop(), 0);
}

// Clients guess alice's name at her own address and from elsewhere until
// every brake she meets without a credential holds. Her own credential lets
// her right password through, at home and at a new place; with anything
// else (none, bob's, a changed or malformed one, one run out) it is told
// exactly what the guesses are told.
TEST(DeviceSignIn, ItsHolderPassesWhileOthersGuessItsName)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ServerProcess server;
    ASSERT_TRUE(server.start(kSlowBrakes)) << server.errorOutput();
    const int port = server.port();
    ASSERT_TRUE(registers(port, "alice", "alice-pw"));
    ASSERT_TRUE(registers(port, "bob", "bob-pw"));
    const LoginReply alice = logIn(port, "alice", "alice-pw", {}, kHomeAddress);
    const LoginReply bob = logIn(port, "bob", "bob-pw", {}, "127.0.0.3");
    ASSERT_TRUE(alice.accepted() && bob.accepted());
    // Her address's one turn.
    EXPECT_EQ(logIn(port, "alice", "guess", {}, kHomeAddress).body, "0");
    EXPECT_EQ(logIn(port, "alice", "guess", {}, "127.0.0.5").body, "0");  // her name's

    // A credential of alice's made as long ago as credentials last.
    const ZEL::Web::DeviceCredential maker(
        ZEL::Web::KeyFile::loadOrMake(server.dataDir() + "/device-credential.key",
                                      ZEL::Web::DeviceCredential::kKeyBytes),
        ZEL::Web::LoginBrake::kKnownSeconds);
    const std::int64_t aliceId = std::atoll(alice.body.c_str() + 2);
    const std::string runOut =
        maker.handOut(aliceId, std::time(nullptr) - ZEL::Web::LoginBrake::kKnownSeconds);
    std::string changed = alice.credential;
    changed[70] = changed[70] == '0' ? '1' : '0';

    const struct {
        const char* what;
        std::string credential;
    } others[] = {
        {"none", ""},
        {"bob's", bob.credential},
        {"hers, one digit changed", changed},
        {"malformed", "not-a-credential"},
        {"hers, cut short", alice.credential.substr(0, 64)},
        {"hers, run out", runOut},
    };
    for (const char* place : {kHomeAddress, "127.0.0.9"}) {
        SCOPED_TRACE(place);
        const LoginReply before = logIn(port, "alice", "guess", {}, place);
        for (const auto& other : others) {
            const LoginReply reply = logIn(port, "alice", "alice-pw", other.credential, place);
            const LoginReply after = logIn(port, "alice", "guess", {}, place);
            EXPECT_TRUE(toldLikeAHeldGuess(before, reply, after)) << other.what;
        }
        const LoginReply own = logIn(port, "alice", "alice-pw", alice.credential, place);
        EXPECT_TRUE(own.accepted()) << own.body;
        EXPECT_TRUE(isCredential(own.credential));
    }
    EXPECT_EQ(server.stop(), 0);
}

// Thousands of guesses at the demo account, whose password the service
// took at its start, from one address with the right password among them:
// past the brake's allowance every answer is the wait, the right password's
// too, and nothing is accepted; the owner's program, which signed in before
// and carries its credential, signs in meanwhile, from its own address and
// from the guesser's.
TEST(DeviceSignIn, GuessingTheDemoAccountStopsAtTheBrakeWhateverIsGuessed)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--demo-user", "demo", "--demo-password", "demo-pw",
                              "--login-seconds", "3600"}))
        << server.errorOutput();
    const int port = server.port();
    const LoginReply owner = logIn(port, "demo", "demo-pw", {}, kHomeAddress);
    ASSERT_TRUE(owner.accepted());

    const char kGuesser[] = "127.0.0.2";
    constexpr int kGuesses = 3000;
    constexpr int kRight = 2250;
    int checked = 0;
    int accepted = 0;
    LoginReply first;
    LoginReply before;
    for (int i = 0; i < kGuesses; ++i) {
        const bool right = i == kRight;
        const LoginReply reply =
            logIn(port, "demo", right ? "demo-pw" : "guess" + std::to_string(i), {}, kGuesser);
        accepted += reply.accepted() ? 1 : 0;
        if (reply.retryAfter.empty()) {
            ++checked;
            EXPECT_EQ(reply.body, "0") << i;
        } else if (first.retryAfter.empty()) {
            first = reply;
        }
        if (i == kRight - 1)
            before = reply;
        if (i == kRight + 1) {
            const LoginReply rightReply =
                logIn(port, "demo", "demo-pw", {}, kGuesser);  // once more, just as it was
            EXPECT_TRUE(toldLikeAHeldGuess(before, rightReply, reply));
        }
        if (i % 500 == 0) {
            EXPECT_TRUE(logIn(port, "demo", "demo-pw", owner.credential, kHomeAddress).accepted())
                << i;
            EXPECT_TRUE(logIn(port, "demo", "demo-pw", owner.credential, kGuesser).accepted()) << i;
        }
    }
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(checked, 10) << "the name's allowance, then nothing";
    EXPECT_EQ(first.body, "0");
    EXPECT_EQ(server.stop(), 0);
}

// A service that starts on a data folder with no room left for the key
// still starts, and its credentials count while it runs.
TEST(DeviceSignIn, AFolderWithoutRoomForTheKeyStillGivesCredentials)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    WebService::Options options;
    options.loginBurst = 1;
    options.loginSeconds = 3600;
    { WebService made(folder, options); }
    std::filesystem::remove(folder + "/device-credential.key");
    std::unique_ptr<WebService> service;
    {
        ScopedFileSizeLimit limit(16);
        ASSERT_TRUE(limit.isApplied());
        service = std::make_unique<WebService>(folder, options);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/device-credential.key"));
    ASSERT_EQ(service->createUser("alice", "alice-pw", ""), "");
    InProcessService served(*service);
    ASSERT_GT(served.port(), 0);
    const LoginReply first = logIn(served.port(), "alice", "alice-pw", {}, "127.0.0.2");
    ASSERT_TRUE(isCredential(first.credential));
    EXPECT_EQ(logIn(served.port(), "alice", "guess", {}, "127.0.0.2").body, "0");
    EXPECT_FALSE(logIn(served.port(), "alice", "alice-pw", {}, "127.0.0.2").accepted());
    EXPECT_TRUE(logIn(served.port(), "alice", "alice-pw", first.credential, "127.0.0.2").accepted());
}
