// Staged uploads belong to the user whose token they carry: other users,
// clients without credentials and other addresses neither block, contest
// nor fill a user's keys and corners, and a design is published with the
// picture sent for it or not at all. The real service on a free loopback
// port; clients speak from chosen loopback addresses.

#include "InProcessService.h"
#include "LoopbackSocket.h"
#include "ServerProcess.h"

#include "tools/webservice/FormData.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using ZEL::Web::FormData;

namespace {

std::string jsonText(const std::string& json, const std::string& key)
{
    std::smatch m;
    const std::regex pattern("\"" + key + "\":\"([^\"]*)\"");
    return std::regex_search(json, m, pattern) ? m[1].str() : std::string();
}

// One account of the service, signed in as the program does it (login for
// the user id, then the page token that its uploads carry), from `source`;
// registered there first unless the test made it (password: name + "-pw").
class Account {
public:
    Account(int port, const std::string& source, std::string name, bool registers = true)
        : client("127.0.0.1", port), name(std::move(name)), password(this->name + "-pw")
    {
        client.set_read_timeout(20, 0);
        connectClientFrom(client, source);
        const std::string form = credentials();
        if (registers)
            client.Post("/register", form + "&password2=" + FormData::percentEncode(password),
                        "application/x-www-form-urlencoded");
        const std::string login = text(client.Post("/web/login", form,
                                                   "application/x-www-form-urlencoded"));
        uid = login.rfind("1 ", 0) == 0 ? std::atoll(login.c_str() + 2) : 0;
        token = jsonText(text(client.Post("/web/token", form, "application/x-www-form-urlencoded")),
                         "token");
    }

    // A raw file upload under user id `to` with `withToken` ("" for none).
    httplib::Result send(long long to, const std::string& withToken, const std::string& key,
                         int type, const std::string& bytes)
    {
        const std::string path = "/index.php?s=/home/Model/vykUpload/uid/" + std::to_string(to)
                                 + "/filename/" + key + "/type/" + std::to_string(type);
        httplib::Headers headers;
        if (!withToken.empty())
            headers.emplace("Authorization", "Bearer " + withToken);
        return client.Post(path.c_str(), headers, bytes, "application/octet-stream");
    }

    // The same: the reply's body.
    std::string uploadAs(long long to, const std::string& withToken, const std::string& key,
                         int type, const std::string& bytes)
    {
        return text(send(to, withToken, key, type, bytes));
    }

    std::string upload(const std::string& key, int type, const std::string& bytes)
    {
        return uploadAs(uid, token, key, type, bytes);
    }

    // The design form: the new model's id, or the status and reason of a
    // refusal ("status 410 picture-missing").
    std::string publish(const std::string& key)
    {
        return outcome(client.Post("/index.php?s=/Home/Model/vykAddModel",
                                   credentials() + "&filename=" + key + "&name=vase",
                                   "application/x-www-form-urlencoded"));
    }

    // The body of a success, or the status, body and reason of a refusal
    // ("status 507 0 staging-full").
    static std::string outcome(const httplib::Result& r)
    {
        if (!r)
            return "<no reply>";
        if (r->status == 200)
            return r->body;
        const std::string reason = r->get_header_value("Refusal-Reason");
        return "status " + std::to_string(r->status) + " " + r->body
               + (reason.empty() ? "" : " " + reason);
    }

    // The user's models, as the model list gives them.
    std::string models()
    {
        return text(client.Post("/web/models", credentials() + "&type=1",
                                "application/x-www-form-urlencoded"));
    }

    // The served project and picture of a model of this user.
    std::pair<std::string, std::string> served(const std::string& mid, const fs::path& dataDir)
    {
        const std::string info = text(client.Post(("/web/modelinfo/" + mid).c_str(),
                                                  credentials(),
                                                  "application/x-www-form-urlencoded"));
        const auto read = [&](const std::string& path) {
            std::ifstream in(dataDir / path.substr(std::min<std::size_t>(1, path.size())),
                             std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        };
        return {read(jsonText(info, "file_path")), read(jsonText(info, "image_path"))};
    }

    httplib::Client client;
    std::string name;
    std::string password;
    long long uid = 0;
    std::string token;

private:
    std::string credentials() const
    {
        return "username=" + FormData::percentEncode(name)
               + "&password=" + FormData::percentEncode(password);
    }

    static std::string text(const httplib::Result& r)
    {
        return r ? r->body : std::string("<no reply>");
    }
};

class StagingOwnership : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start({})) << server.firstLine(); }
    void TearDown() override { EXPECT_EQ(server.stop(), 0); }

    ServerProcess server;
    const std::string picture = "\x89PNG\r\n\x1a\n the owner's picture";
};

}  // namespace

// Every client of the machine shares its address and may know the design
// name (its key is the name in Base64) and the owner's user id. Junk staged
// there before the owner's upload, and other bytes sent to the key after
// it, change nothing of what the owner publishes.
TEST_F(StagingOwnership, OthersNeitherBlockNorContestTheOwnersKey)
{
    Account owner(server.port(), "127.0.0.1", "owner");
    Account other(server.port(), "127.0.0.1", "other");
    ASSERT_GT(owner.uid, 0);
    ASSERT_FALSE(owner.token.empty());
    ASSERT_FALSE(other.token.empty());
    const std::string key = "TXkgdmFzZQ==";  // "My vase"

    // Before the owner: under the owner's id without credentials or with
    // another user's token, and under another user's own id.
    for (int type : {0, 1}) {
        EXPECT_EQ(other.uploadAs(owner.uid, "", key, type, "junk"), "0") << type;
        EXPECT_EQ(other.uploadAs(owner.uid, other.token, key, type, "junk"), "0") << type;
        EXPECT_EQ(other.upload(key, type, "the other user's own"), "1") << type;
    }
    ASSERT_EQ(owner.upload(key, 0, picture), "1");
    ASSERT_EQ(owner.upload(key, 1, "the owner's project"), "1");
    // After the owner's upload, before the publish.
    EXPECT_EQ(other.uploadAs(owner.uid, "", key, 1, "forged"), "0");
    EXPECT_EQ(other.uploadAs(owner.uid, other.token, key, 1, "forged"), "0");
    EXPECT_EQ(other.uploadAs(owner.uid, other.token, key, 0, "\x89PNG\r\n\x1a\n forged"), "0");

    const std::string mid = owner.publish(key);
    ASSERT_GT(std::atoll(mid.c_str()), 0) << mid;
    EXPECT_EQ(owner.served(mid, server.dataDir()),
              std::make_pair(std::string("the owner's project"), picture));
    // The other user publishes what it staged for itself.
    const std::string otherMid = other.publish(key);
    ASSERT_GT(std::atoll(otherMid.c_str()), 0) << otherMid;
    EXPECT_EQ(other.served(otherMid, server.dataDir()).first, "the other user's own");

    // The owner's next version replaces the staged draft, and nothing sent
    // by others in between counts.
    ASSERT_EQ(owner.upload(key, 1, "draft"), "1");
    EXPECT_EQ(other.uploadAs(owner.uid, other.token, key, 1, "forged"), "0");
    ASSERT_EQ(owner.upload(key, 1, "version two"), "1");
    EXPECT_EQ(owner.publish(key), mid);
    EXPECT_EQ(owner.served(mid, server.dataDir()).first, "version two");
}

// A user has a few staging corners, one per address: other addresses
// cannot take them up with the user's id, so the user's own uploads still
// find room.
TEST_F(StagingOwnership, OtherAddressesCannotFillTheOwnersCorners)
{
    Account owner(server.port(), "127.0.0.1", "cornered");
    ASSERT_GT(owner.uid, 0);
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        Account filler(server.port(), source, std::string("filler") + source[8]);
        ASSERT_FALSE(filler.token.empty()) << source;
        EXPECT_EQ(filler.uploadAs(owner.uid, "", "eA==", 1, "x"), "0") << source;
        EXPECT_EQ(filler.uploadAs(owner.uid, filler.token, "eA==", 1, "x"), "0") << source;
    }
    EXPECT_FALSE(fs::exists(fs::path(server.dataDir()) / "staging" / std::to_string(owner.uid)));

    ASSERT_EQ(owner.upload("dmFzZQ==", 0, picture), "1");
    ASSERT_EQ(owner.upload("dmFzZQ==", 1, "the owner's project"), "1");
    EXPECT_GT(std::atoll(owner.publish("dmFzZQ==").c_str()), 0);
}

// A picture that went before its design form came (here it expired while
// the project was on its way) keeps the design from being published: the
// form is refused with the reason, the model keeps its earlier files, a new
// design is not made, and the project stays staged for the retry, which
// publishes both.
TEST_F(StagingOwnership, ADesignWhosePictureWentIsRefusedAndNothingIsPublished)
{
    Account owner(server.port(), "127.0.0.1", "latecomer");
    ASSERT_GT(owner.uid, 0);
    const fs::path corner =
        fs::path(server.dataDir()) / "staging" / std::to_string(owner.uid) / "127.0.0.1";
    // Uploads the picture, which then waits past the staging area's 30
    // minutes, and the project.
    const auto stageLate = [&](const std::string& key, const std::string& picture,
                               const std::string& project) {
        ASSERT_EQ(owner.upload(key, 0, picture), "1");
        const fs::path staged = corner / (key + ".png");
        fs::last_write_time(staged, fs::last_write_time(staged) - std::chrono::minutes(31));
        ASSERT_EQ(owner.upload(key, 1, project), "1");
    };

    const std::string key = "dmFzZQ==";
    ASSERT_EQ(owner.upload(key, 0, picture), "1");
    ASSERT_EQ(owner.upload(key, 1, "version one"), "1");
    const std::string mid = owner.publish(key);
    ASSERT_GT(std::atoll(mid.c_str()), 0) << mid;

    const std::string newPicture = "\x89PNG\r\n\x1a\n the new picture";
    stageLate(key, newPicture, "version two");
    EXPECT_EQ(owner.publish(key), "status 410 0 picture-missing");
    EXPECT_EQ(owner.served(mid, server.dataDir()), std::make_pair(std::string("version one"), picture));
    stageLate("bmV3", newPicture, "a new design");
    EXPECT_EQ(owner.publish("bmV3"), "status 410 0 picture-missing");
    EXPECT_EQ(owner.models(), R"({"status":"1","lists":[{"id":")" + mid + R"(","name":"vase"}]})");

    // The retry sends the picture again; the staged project waited for it.
    ASSERT_EQ(owner.upload(key, 0, newPicture), "1");
    EXPECT_EQ(owner.publish(key), mid);
    EXPECT_EQ(owner.served(mid, server.dataDir()),
              std::make_pair(std::string("version two"), newPicture));
    // Without any staged project the form says so.
    EXPECT_EQ(owner.publish(key), "status 400 0 project-missing");
}

// Several accounts of one address send more than the whole staging area
// holds while a user's design, below the even share, waits for its form:
// each of them keeps at most its share, they push out only each other's
// files (or are refused with the reason), and nothing of the waiting design
// goes. The service runs in this process with a share of 3 MiB and a total
// of 8 MiB: seven holders leave an even share of more than 1 MiB.
TEST(StagingFlood, AccountsThatFillTheAreaTakeNothingOfAWaitingDesign)
{
    constexpr std::size_t kMiB = 1024 * 1024;
    ZEL::Web::WebService::Options options;
    options.staging.bytesPerUser = 3 * kMiB;
    options.staging.totalBytes = 8 * kMiB;
    InProcessService service(options);
    ASSERT_GT(service.port(), 0);

    Account victim(service.port(), "127.0.0.1", "victim");
    ASSERT_FALSE(victim.token.empty());
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(kMiB / 4 - 8, 'p');
    const std::string project(3 * kMiB / 4, 'v');
    const std::string key = "dmFzZQ==";
    ASSERT_EQ(victim.upload(key, 0, picture), "1");
    ASSERT_EQ(victim.upload(key, 1, project), "1");

    constexpr int kFlooders = 6;
    constexpr int kUploadsEach = 8;
    std::vector<std::unique_ptr<Account>> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.push_back(std::make_unique<Account>(service.port(), "127.0.0.1",
                                                     "flooder" + std::to_string(i)));
        ASSERT_FALSE(flooders.back()->token.empty()) << i;
    }
    std::vector<std::vector<std::string>> replies(kFlooders);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFlooders; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < kUploadsEach; ++k) {
                const std::string bytes(kMiB, char('a' + k));
                replies[i].push_back(Account::outcome(flooders[i]->send(
                    flooders[i]->uid, flooders[i]->token, "k" + std::to_string(k), 1, bytes)));
            }
        });
    }
    for (auto& t : threads)
        t.join();

    int stored = 0;
    for (int i = 0; i < kFlooders; ++i) {
        for (const std::string& reply : replies[i]) {
            if (reply == "1")
                ++stored;
            else if (reply != "status 507 0 staging-full")
                ADD_FAILURE() << "flooder " << i << ": " << reply;
        }
    }
    EXPECT_GT(stored, 0);

    // The area holds no more than its total, no flooder more than its share.
    std::uintmax_t total = 0;
    const fs::path staging = fs::path(service.dataDir()) / "staging";
    for (const auto& flooder : flooders) {
        std::uintmax_t held = 0;
        std::error_code ec;  // a flooder that kept nothing has no folder
        for (const auto& entry :
             fs::recursive_directory_iterator(staging / std::to_string(flooder->uid), ec))
            held += entry.is_regular_file() ? entry.file_size() : 0;
        EXPECT_LE(held, options.staging.bytesPerUser) << flooder->name;
        total += held;
    }
    EXPECT_LE(total + picture.size() + project.size(), options.staging.totalBytes);

    const std::string mid = victim.publish(key);
    ASSERT_GT(std::atoll(mid.c_str()), 0) << mid;
    EXPECT_TRUE(victim.served(mid, service.dataDir()) == std::make_pair(project, picture));
}

// Sixteen accounts of one address fill the staging area and keep sending
// their files again, as they may for as long as they like. A newcomer stays
// below the even share (a seventeenth of the total), so its picture and
// project always find room, taken from the oldest files of those above it,
// and its design is published whole; the sixteen push out only their own
// files or are refused. The service runs in this process with the total
// and the share scaled down from 1 GiB and 72 MiB to 8 MiB and 576 KiB.
TEST(StagingFlood, AccountsThatFillTheAreaCannotKeepANewcomerOut)
{
    constexpr std::size_t kKiB = 1024;
    ZEL::Web::WebService::Options options;
    options.staging.totalBytes = 8 * kKiB * kKiB;
    options.staging.bytesPerUser = 576 * kKiB;
    ScratchFolder data;
    ASSERT_FALSE(data.path().empty());
    ZEL::Web::WebService service(data.path().string(), options);
    constexpr int kFillers = 16;
    constexpr int kFiles = 8;  // a corner's count, of 64 KiB: 512 KiB each
    for (int i = 0; i < kFillers; ++i) {
        const std::string name = "filler" + std::to_string(i);
        ASSERT_EQ(service.createUser(name, name + "-pw", name), "") << name;
    }
    ASSERT_EQ(service.createUser("newcomer", "newcomer-pw", "newcomer"), "");
    InProcessService serving(service);
    ASSERT_GT(serving.port(), 0);

    std::vector<std::unique_ptr<Account>> fillers;
    for (int i = 0; i < kFillers; ++i) {
        fillers.push_back(std::make_unique<Account>(serving.port(), "127.0.0.1",
                                                    "filler" + std::to_string(i), false));
        ASSERT_FALSE(fillers.back()->token.empty()) << i;
    }
    const auto fillerFile = [](int k) {
        return "\x89PNG\r\n\x1a\n" + std::string(64 * kKiB - 8, char('a' + k));
    };
    for (int k = 0; k < kFiles; ++k)
        for (int i = 0; i < kFillers; ++i)
            ASSERT_EQ(fillers[i]->upload("k" + std::to_string(k), 0, fillerFile(k)), "1")
                << i << " " << k;

    Account newcomer(serving.port(), "127.0.0.1", "newcomer", false);
    ASSERT_FALSE(newcomer.token.empty());

    // The area is full. The sixteen send every file again, round after
    // round, while the newcomer stages and publishes its design.
    std::atomic<bool> published{false};
    std::vector<std::vector<std::string>> replies(kFillers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFillers; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3 || (!published && round < 100); ++round)
                for (int k = 0; k < kFiles; ++k)
                    replies[i].push_back(Account::outcome(fillers[i]->send(
                        fillers[i]->uid, fillers[i]->token, "k" + std::to_string(k), 0,
                        fillerFile(k))));
        });
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(100 * 1000 - 8, 'p');
    const std::string project(300 * 1000, 'v');
    const std::string key = "dmFzZQ==";
    EXPECT_EQ(Account::outcome(newcomer.send(newcomer.uid, newcomer.token, key, 0, picture)), "1");
    EXPECT_EQ(Account::outcome(newcomer.send(newcomer.uid, newcomer.token, key, 1, project)), "1");
    const std::string mid = newcomer.publish(key);
    published = true;
    for (auto& t : threads)
        t.join();
    ASSERT_GT(std::atoll(mid.c_str()), 0) << mid;
    EXPECT_TRUE(newcomer.served(mid, data.path()) == std::make_pair(project, picture));

    for (int i = 0; i < kFillers; ++i)
        for (const std::string& reply : replies[i])
            if (reply != "1" && reply != "status 507 0 staging-full")
                ADD_FAILURE() << "filler " << i << ": " << reply;
    // Nothing staged is past the total.
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data.path() / "staging"))
        total += entry.is_regular_file() ? entry.file_size() : 0;
    EXPECT_LE(total, options.staging.totalBytes);
}
