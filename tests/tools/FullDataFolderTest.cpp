// A data folder that cannot grow: every request whose write fails for lack
// of room is answered 507 "the server is out of space", and the error
// reaches standard error.

#include "ServerProcess.h"
#include "support/ScopedFileSizeLimit.h"

#include "tools/webservice/Database.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using ZEL::Web::Database;
using ZEL::Web::PasswordHash;

namespace {

const char kFiller[] = "filler";
const char kFillerPassword[] = "filler-pw";
const char kToken[] = "a-page-token-of-the-filler";
const char kFull[] = "the server is out of space";
constexpr int kModelsPerRoute = 1200;  // more favourites than a page of the database holds

// The filler's account (its id to uid), its page token and models to
// favour, written before the service starts.
void fillDatabase(const std::string& path, std::int64_t& uid)
{
    ASSERT_TRUE(PasswordHash::initialise());
    Database db(path);
    uid = db.addUser(kFiller, PasswordHash::make(kFillerPassword), kFiller, 1);
    ASSERT_GT(uid, 0);
    db.addToken(PasswordHash::digest(kToken), uid, std::int64_t(std::time(nullptr)) + 24 * 3600);
    db.begin();
    for (int i = 0; i < 2 * kModelsPerRoute; ++i) {
        ZEL::Web::ModelRecord m;
        m.owner = uid;
        m.name = "model";
        m.fileKey = "k" + std::to_string(i);
        m.date = 1;
        ASSERT_GT(db.addModel(m), 0);
    }
    db.commit();
}

httplib::Params credentials(httplib::Params more = {})
{
    more.emplace("username", kFiller);
    more.emplace("password", kFillerPassword);
    return more;
}

}  // namespace

// Each route is asked again (each time a new row) until it fails: every
// answer before that is the route's success, and the failure is 507 with
// the text. Rows that write the same table fail at once after the first.
TEST(FullDataFolder, EveryWriteThatFindsNoRoomIsAnswered507)
{
    ServerProcess server;
    std::unique_ptr<ScopedFileSizeLimit> limit;
    std::int64_t uid = 0;
    // The service may not grow any file past the database's size.
    ASSERT_TRUE(server.start({"--register-burst", "100000"}, [&](const std::string& dir) {
        // This lambda fills the database before the service starts, and the file's size then sets
        // the limit.
        const std::string path = dir + "/tarvo.db";
        fillDatabase(path, uid);
        // The filled database's size is taken as the bound, so the service has no room beyond what
        // the file holds now.
        limit = std::make_unique<ScopedFileSizeLimit>(rlim_t(fs::file_size(path)));
        ASSERT_TRUE(limit->isApplied());
    })) << server.firstLine();
    // The limit is dropped once the start returns, which lifts it from the test's own process.
    limit.reset();

    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30, 0);
    // Each avatar and project is far larger than any room there can be, so those routes fail on
    // their first or an early write.
    const std::string avatar = "\x89PNG\r\n\x1a\n" + std::string(1900 * 1024, 'p');
    const std::string project(4 * 1024 * 1024, 't');
    const auto isStatus = [](int status) {
        return [status](const httplib::Response& r) { return r.status == status; };
    };
    const auto isJsonStatusOne = [](const httplib::Response& r) {
        // Only this exact body counts as success; any other reply ends the route's tries.
        return r.body == R"({"status":"1"})";
    };
    const auto hasToken = [](const httplib::Response& r) {
        return r.body.find("\"token\"") != std::string::npos;
    };
    const auto registration = [&](const char* path) {
        return [&client, path](int i) {
            // The username is the path's second character plus i, so "/register" with i = 3 gives
            // "r3" and the page route gives "i3". Each try therefore writes a new user, and the
            // 60-character nickname makes each row larger.
            return client.Post(path, httplib::Params{{"username", path[1] + std::to_string(i)},
                                                     {"nickname", std::string(60, 'n')},
                                                     {"password", "pw"},
                                                     {"password2", "pw"}});
        };
    };
    const auto feedback = [&](const char* path) {
        return [&client, path](int) {
            return client.Post(path, credentials({{"title", "full"},
                                                  {"content", std::string(3000, 'c')}}));
        };
    };
    const struct Route {
        const char* what;
        std::function<httplib::Result(int i)> send;
        std::function<bool(const httplib::Response&)> succeeded;
        // The most requests sent to a route. If every try succeeds, the last answer is a success
        // and the 507 check below fails.
        int tries;
    } routes[] = {
        {"registration", registration("/register"), isStatus(200), 500},
        {"registration page route", registration("/index.php?s=/Home/Article/detail/id/17"),
         isStatus(200), 500},
        {"token", [&](int) { return client.Post("/web/token", credentials()); }, hasToken, 500},
        {"token route",
         [&](int) { return client.Post("/index.php?s=/Home/Ucenter/getToken/", credentials()); },
         hasToken, 500},
        {"feedback", feedback("/feedback"), isJsonStatusOne, 100},
        {"feedback route", feedback("/index.php?s=/Home/Feedback/addFeedback/"), isJsonStatusOne,
         100},
        {"favourite",
         [&](int i) {
             // Uses models 1 to kModelsPerRoute, while the route below uses the next
             // kModelsPerRoute. The two favourite routes never share a model, which is why twice
             // that many models are written.
             return client.Post("/web/favorite", credentials({{"mid", std::to_string(i + 1)}}));
         },
         isJsonStatusOne, kModelsPerRoute},
        {"model centre favourite",
         [&](int i) {
             return client.Post("/center/favorite",
                                httplib::Params{{"token", kToken},
                                                {"mid", std::to_string(kModelsPerRoute + i + 1)}});
         },
         isStatus(303), kModelsPerRoute},
        {"model centre picture",
         [&](int) {
             return client.Post("/center/avatar",
                                httplib::MultipartFormDataItems{
                                    {"token", kToken, "", ""},
                                    {"avatar", avatar, "me.png", "image/png"}});
         },
         isStatus(303), 10},
        {"design upload",
         [&](int i) {
             // The file name k<i> gives each try a different name, and the bearer token is the one
             // written to the database before the start.
             return client.Post(("/web/upload/uid/" + std::to_string(uid) + "/filename/k"
                                 + std::to_string(i) + "/type/1")
                                    .c_str(),
                                httplib::Headers{{"Authorization", std::string("Bearer ") + kToken}},
                                project, "application/octet-stream");
         },
         [](const httplib::Response& r) { return r.status == 200 && r.body == "1"; }, 10},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        int successes = 0;
        // Starts as a failed result; every route has at least one try, and each reply is asserted
        // to arrive, so last holds a response by the checks below.
        httplib::Result last(nullptr, httplib::Error::Unknown);
        for (int i = 0; i < route.tries; ++i) {
            last = route.send(i);
            ASSERT_TRUE(last) << i;
            // The first answer that is not the route's success ends its tries; that answer is the
            // one checked for 507.
            if (!route.succeeded(*last))
                break;
            ++successes;
        }
        EXPECT_EQ(last->status, 507) << "after " << successes << ": " << last->body;
        EXPECT_NE(last->body.find(kFull), std::string::npos) << last->body;
    }
    // A stop result of 0 shows the service kept running through every failed write, and the log
    // check shows the errors reached standard error.
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.errorOutput().find("out of space"), std::string::npos)
        << server.errorOutput();
}
