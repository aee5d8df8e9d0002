// Staged uploads belong to the user whose token they carry: other users,
// clients without credentials and other addresses neither block, contest
// nor fill a user's keys and corners. The real service on a free loopback
// port; clients speak from chosen loopback addresses.

#include "LoopbackSocket.h"
#include "ServerProcess.h"

#include "tools/webservice/FormData.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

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
// the user id, then the page token that its uploads carry), from `source`.
class Account {
public:
    Account(int port, const std::string& source, std::string name)
        : client("127.0.0.1", port), name(std::move(name)), password(this->name + "-pw")
    {
        client.set_read_timeout(20, 0);
        connectClientFrom(client, source);
        const std::string form = credentials();
        client.Post("/register", form + "&password2=" + FormData::percentEncode(password),
                    "application/x-www-form-urlencoded");
        const std::string login = text(client.Post("/web/login", form,
                                                   "application/x-www-form-urlencoded"));
        uid = login.rfind("1 ", 0) == 0 ? std::atoll(login.c_str() + 2) : 0;
        token = jsonText(text(client.Post("/web/token", form, "application/x-www-form-urlencoded")),
                         "token");
    }

    // A raw file upload under user id `to` with `withToken` ("" for none):
    // the reply's body.
    std::string uploadAs(long long to, const std::string& withToken, const std::string& key,
                         int type, const std::string& bytes)
    {
        const std::string path = "/index.php?s=/home/Model/vykUpload/uid/" + std::to_string(to)
                                 + "/filename/" + key + "/type/" + std::to_string(type);
        httplib::Headers headers;
        if (!withToken.empty())
            headers.emplace("Authorization", "Bearer " + withToken);
        return text(client.Post(path.c_str(), headers, bytes, "application/octet-stream"));
    }

    std::string upload(const std::string& key, int type, const std::string& bytes)
    {
        return uploadAs(uid, token, key, type, bytes);
    }

    // The design form: the new model's id, or the status of a refusal.
    std::string publish(const std::string& key)
    {
        auto r = client.Post("/index.php?s=/Home/Model/vykAddModel",
                             credentials() + "&filename=" + key + "&name=vase",
                             "application/x-www-form-urlencoded");
        return r && r->status == 200 ? r->body : "status " + std::to_string(r ? r->status : -1);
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
