// The service's guards against other clients, with the real process on a
// free loopback port: clients speak from different loopback addresses
// (127.0.0.x) as different machines would.

#include "LoopbackSocket.h"
#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <thread>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using ZEL::Web::CheckedWrite;

namespace {

// The text of a JSON reply's field "key":"text" (no escapes in it).
std::string jsonField(const std::string& json, const std::string& key)
{
    const std::string head = "\"" + key + "\":\"";
    const std::size_t at = json.find(head);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + head.size();
    return json.substr(begin, json.find('"', begin) - begin);
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A client of the service whose connections come from `source`, a loopback
// address other than the one the service listens on.
class Peer {
public:
    Peer(int port, const std::string& source) : client("127.0.0.1", port)
    {
        client.set_read_timeout(20, 0);
        connectClientFrom(client, source);
    }

    // A POST; a connection the busy machine did not take is tried again a
    // few times (nothing was sent then).
    httplib::Result post(const std::string& path, const std::string& body,
                         const char* type = "application/x-www-form-urlencoded")
    {
        for (int attempt = 0;; ++attempt) {
            auto r = client.Post(path.c_str(), body, type);
            if (r || r.error() != httplib::Error::Connection || attempt == 4)
                return r;
        }
    }

    std::string postText(const std::string& path, const std::string& body)
    {
        auto r = post(path, body);
        return r ? r->body : std::string("<no reply>");
    }

    int registerAccount(const std::string& name, const std::string& password,
                        const std::string& password2, const std::string& path = "/register")
    {
        auto r = post(path, formBody({{"username", name},
                                      {"password", password},
                                      {"password2", password2}}));
        return r ? r->status : -1;
    }

    long long login(const std::string& name, const std::string& password)
    {
        const std::string reply = postText("/web/login", formBody({{"username", name},
                                                                   {"password", password}}));
        return reply.rfind("1 ", 0) == 0 ? std::atoll(reply.c_str() + 2) : 0;
    }

    httplib::Client client;
};

}  // namespace

// Files an interrupted run left half written are gone when the service has
// started, and so are staged uploads too old to be taken; finished files
// stay.
TEST(WebServiceStart, LeftoversOfAnInterruptedRunAreCleared)
{
    const std::vector<std::string> gone = {
        "files/models/3/0a1b.tvm.part-5f3e2d1c0b9a",
        "files/avatars/4_aa.png.part-00ff00ff00ff",
        "staging/.incoming/dmFzZQ==.part-0123456789abcdef",
        "staging/5/127.0.0.1/old.tvm",  // dated back below
        "staging/6/vase.tvm",           // straight in a user's folder
    };
    const std::vector<std::string> kept = {
        "files/models/3/0a1b.tvm",
        "files/models/3/0a1b.png",
        "files/avatars/4_aa.png",
        "staging/5/127.0.0.1/fresh.tvm",
    };
    ServerProcess server;
    ASSERT_TRUE(server.start({}, [&](const std::string& dir) {
        for (const auto& name : gone)
            writeFile(fs::path(dir) / name, "left over");
        for (const auto& name : kept)
            writeFile(fs::path(dir) / name, "finished");
        const fs::path old = fs::path(dir) / "staging/5/127.0.0.1/old.tvm";
        fs::last_write_time(old, fs::last_write_time(old) - std::chrono::hours(2));
    })) << server.firstLine();
    // The service answers only once it has started, so the folder is final.
    const fs::path dir = server.dataDir();
    for (const auto& name : gone)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept)
        EXPECT_EQ(ScratchFolder::read(dir / name), "finished") << name;
    EXPECT_EQ(server.stop(), 0);
}

// The service killed while it wrote a user's new picture (its half-written
// file left as the write names it): the next start removes that file, and
// the user's earlier picture is still there and served.
TEST(WebServiceStart, APictureWriteCutShortIsGoneAfterARestart)
{
    ScratchFolder scratch;
    const fs::path dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const std::string avatar = "\x89PNG\r\n\x1a\n the earlier picture";
    std::string cover;
    fs::path part;
    {
        ServerProcess first;
        ASSERT_TRUE(first.startIn(dir.string(), {})) << first.firstLine();
        httplib::Client client("127.0.0.1", first.port());
        const std::string form = formBody({{"username", "painter"}, {"password", "painter-pw"}});
        ASSERT_EQ(client.Post("/register", form + "&password2=painter-pw",
                              "application/x-www-form-urlencoded")->status, 200);
        const std::string token = jsonField(
            client.Post("/web/token", form, "application/x-www-form-urlencoded")->body, "token");
        auto r = client.Post("/center/avatar",
                             httplib::MultipartFormDataItems{{"token", token, "", ""},
                                                             {"avatar", avatar, "me.png", "image/png"}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 303);
        cover = jsonField(
            client.Post("/web/userinfo", form, "application/x-www-form-urlencoded")->body,
            "cover_path");
        ASSERT_EQ(cover.rfind("/files/avatars/", 0), 0u) << cover;
        // The next picture's write, cut short by the end of the process.
        part = CheckedWrite::partPath((dir / "files/avatars/2_0a0b0c0d0e0f.png").string());
        writeFile(part, "\x89PNG\r\n\x1a\n half of it");
        ::kill(first.pid(), SIGKILL);
        first.stop();
    }
    ServerProcess second;
    ASSERT_TRUE(second.startIn(dir.string(), {})) << second.firstLine();
    EXPECT_FALSE(fs::exists(part));
    httplib::Client client("127.0.0.1", second.port());
    auto served = client.Get(cover.c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, avatar);
    EXPECT_EQ(second.stop(), 0);
}

// Every client of this machine comes from 127.0.0.1: 600 connections from
// there that send their header or their body a byte now and then (more than
// the address may hold at once) leave the service answering the others.
TEST(WebServiceGuards, SlowConnectionsFromTheClientsOwnAddressBlockNothing)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({})) << server.firstLine();
    Peer user(server.port(), "127.0.0.1");
    ASSERT_EQ(user.registerAccount("steady", "steady-pw", "steady-pw"), 200);
    const long long uid = user.login("steady", "steady-pw");
    ASSERT_GT(uid, 0);

    const std::string slowHeader = "POST /web/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const std::string slowBody = "POST /web/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Length: 1000\r\n\r\nusername=";
    std::vector<int> slow;
    for (int i = 0; i < 600; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
        const std::string& text = i % 2 ? slowBody : slowHeader;
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())) << i;
        slow.push_back(fd);
    }
    // Fresh connections (the client closes each) and one kept alive.
    for (int i = 0; i < 20; ++i) {
        Peer fresh(server.port(), "127.0.0.1");
        EXPECT_EQ(fresh.login("steady", "steady-pw"), uid) << i;
        EXPECT_EQ(user.login("steady", "steady-pw"), uid) << i;
    }
    for (const int fd : slow)
        ::close(fd);
    EXPECT_EQ(server.stop(), 0);
}

// Sends text on a fresh connection and reads until the service closes it
// (or 20 s pass).
std::string exchange(int port, const std::string& text)
{
    const int fd = connectFrom("127.0.0.1", port);
    if (fd < 0)
        return {};
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, std::size_t(n));
    ::close(fd);
    return reply;
}

// A login form whose Content-Length ends before its body, followed by a
// request on the same connection: the rest of the body leads the next
// request line, and the log holds none of it.
TEST(WebServiceGuards, TheLogNeverHoldsBodyBytes)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--log", "--demo-user", "demo", "--demo-password", "secret-pw"}))
        << server.firstLine();
    const std::string body = "username=demo&password=secret-pw";
    const std::string reply = exchange(
        server.port(),
        "POST /web/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 13\r\n\r\n" +
            body + "GET /register HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find(" 400 "), std::string::npos) << reply;
    EXPECT_EQ(server.stop(), 0);
    const std::string log = server.errorOutput();
    EXPECT_NE(log.find("POST /web/login 200\n"), std::string::npos) << log;
    EXPECT_NE(log.find("REFUSED - 400\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(log.find("password"), std::string::npos) << log;
}

// Every connection is an open file: the service takes as many as the
// system lets it have.
TEST(WebServiceGuards, TheOpenFileLimitIsRaisedAtStart)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    ServerProcess server;
    ASSERT_TRUE(server.start({})) << server.firstLine();
    std::ifstream limits("/proc/" + std::to_string(server.pid()) + "/limits");
    std::string line;
    std::string soft;
    std::string hard;
    while (std::getline(limits, line)) {
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(14));
            fields >> soft >> hard;
        }
    }
    EXPECT_FALSE(soft.empty());
    EXPECT_EQ(soft, hard);
    EXPECT_EQ(hard, own.rlim_max == RLIM_INFINITY ? std::string("unlimited")
                                                  : std::to_string(own.rlim_max));
    EXPECT_EQ(server.stop(), 0);
}

// Wrong passwords for one user name, or from one address, are checked only
// a few times; past that a guess is not checked and the reply says when to
// try again. The owner's right password is never held up by guesses others
// sent, from its own address or at its own name: at an address it signed in
// from, and anywhere with the device credential of its sign-in.
TEST(WebServiceGuards, FailedLoginsSlowDownByNameAndAddress)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--login-burst", "3", "--login-seconds", "3600"}))
        << server.firstLine();
    Peer registrar(server.port(), "127.0.0.1");
    ASSERT_EQ(registrar.registerAccount("victim", "victim-pw", "victim-pw"), 200);
    ASSERT_EQ(registrar.registerAccount("bystander", "by-pw", "by-pw"), 200);
    const long long victim = registrar.login("victim", "victim-pw");
    const long long bystander = registrar.login("bystander", "by-pw");
    ASSERT_GT(victim, 0);
    ASSERT_GT(bystander, 0);
    // Right passwords cost nothing of the allowance, however many come at
    // once.
    std::vector<std::thread> clients;
    std::atomic<int> accepted{0};
    for (int t = 0; t < 40; ++t) {
        clients.emplace_back([&] {
            Peer peer(server.port(), "127.0.0.1");
            for (int i = 0; i < 5; ++i)
                accepted += peer.login("victim", "victim-pw") == victim ? 1 : 0;
        });
    }
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(accepted.load(), 200);

    const auto held = [&](Peer& peer, const std::string& name) {
        auto r = peer.post("/web/login", formBody({{"username", name}, {"password", "guess"}}));
        return r && r->body == "0" && std::atoll(r->get_header_value("Retry-After").c_str()) > 0;
    };
    // One name guessed from one address, then from another.
    Peer guesser(server.port(), "127.0.0.7");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(guesser.login("victim", "guess" + std::to_string(i)), 0) << i;
    EXPECT_TRUE(held(guesser, "victim"));
    Peer elsewhere(server.port(), "127.0.0.8");
    EXPECT_TRUE(held(elsewhere, "victim"));
    EXPECT_EQ(elsewhere.login("victim", "victim-pw"), 0) << "a new place, no credential";
    const std::string credential = logIn(server.port(), "victim", "victim-pw").credential;
    EXPECT_TRUE(logIn(server.port(), "victim", "victim-pw", credential, "127.0.0.8").accepted());
    EXPECT_EQ(registrar.login("victim", "victim-pw"), victim);
    EXPECT_EQ(elsewhere.login("bystander", "by-pw"), bystander);

    // One address guessing many names: five times the allowance of a name.
    // The owners at that very address still sign in.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(registrar.login("name" + std::to_string(i), "guess"), 0) << i;
    EXPECT_TRUE(held(registrar, "name15"));
    EXPECT_EQ(registrar.login("bystander", "by-pw"), bystander);
    EXPECT_EQ(registrar.login("victim", "victim-pw"), victim);
    EXPECT_EQ(server.stop(), 0);
}

TEST(WebServiceGuards, RegistrationIsLimitedPerAddress)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--register-burst", "2", "--register-seconds", "3600"}))
        << server.firstLine();
    Peer first(server.port(), "127.0.0.3");
    Peer second(server.port(), "127.0.0.4");

    EXPECT_EQ(first.registerAccount("r1", "pw", "pw"), 200);
    EXPECT_EQ(first.registerAccount("r2", "pw", "typo"), 400);  // a refused attempt counts
    auto r = first.post("/register", formBody({{"username", "r3"},
                                               {"nickname", "Third"},
                                               {"password", "pw"},
                                               {"password2", "pw"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    const long long retry = std::atoll(r->get_header_value("Retry-After").c_str());
    EXPECT_GT(retry, 0);
    EXPECT_LE(retry, 3600);
    EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/html", 0), 0u);
    EXPECT_NE(r->body.find("Too many registrations from this address"), std::string::npos);
    EXPECT_NE(r->body.find("Third"), std::string::npos);  // the form keeps what was typed
    // The page's own address is limited alike.
    EXPECT_EQ(first.registerAccount("r3", "pw", "pw", "/index.php?s=/Home/Article/detail/id/17"),
              429);

    // Another address registers; nothing was created by the refused ones.
    EXPECT_EQ(second.registerAccount("r4", "pw", "pw"), 200);
    EXPECT_GT(second.login("r1", "pw"), 0);
    EXPECT_GT(second.login("r4", "pw"), 0);
    EXPECT_EQ(second.login("r3", "pw"), 0);
    EXPECT_EQ(server.stop(), 0);
}

// The brakes' numbers on the command line are whole decimal numbers from 1
// to a million; with anything else the service does not start and names the
// option.
TEST(WebServiceStart, BrakeOptionsTakeOnlyWholeNumbersInRange)
{
    for (const std::string option : {"--register-burst", "--register-seconds",
                                     "--register-per-day", "--login-burst", "--login-seconds"}) {
        for (const char* value : {"0", "-1", "", "10x", "1000001", "99999999999999999999"}) {
            ServerProcess server;
            EXPECT_FALSE(server.start({option, value})) << option << " '" << value << "'";
            EXPECT_NE(server.errorOutput().find("bad " + option.substr(2)), std::string::npos)
                << server.errorOutput();
        }
        ServerProcess server;
        EXPECT_TRUE(server.start({option, "1000000"})) << option << ": " << server.errorOutput();
        EXPECT_EQ(server.stop(), 0);
    }
}

// The accounts one address makes in a day: attempts that made none (a
// typing error, a name taken) do not count; past the day's allowance the
// page says in hours how long to wait, and other addresses register.
TEST(WebServiceGuards, RegistrationIsLimitedPerDay)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({"--register-per-day", "1"})) << server.firstLine();
    Peer first(server.port(), "127.0.0.3");
    Peer second(server.port(), "127.0.0.4");

    EXPECT_EQ(first.registerAccount("d1", "pw", "typo"), 400);
    EXPECT_EQ(second.registerAccount("d2", "pw", "pw"), 200);
    EXPECT_EQ(first.registerAccount("d2", "pw", "pw"), 400);  // taken
    EXPECT_EQ(first.registerAccount("d1", "pw", "pw"), 200);
    auto r = first.post("/register", formBody({{"username", "d3"},
                                               {"password", "pw"},
                                               {"password2", "pw"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    const long long retry = std::atoll(r->get_header_value("Retry-After").c_str());
    EXPECT_GT(retry, 23 * 3600);
    EXPECT_LE(retry, 24 * 3600);
    EXPECT_NE(r->body.find("Please try again in 24 hours."), std::string::npos) << r->body;
    EXPECT_EQ(second.registerAccount("d4", "pw", "pw"), 429);
    EXPECT_EQ(Peer(server.port(), "127.0.0.5").registerAccount("d4", "pw", "pw"), 200);
    EXPECT_EQ(second.login("d3", "pw"), 0);
    EXPECT_EQ(server.stop(), 0);
}
