// The web service as the program meets it: a child process on a free
// loopback port with a fresh data folder, spoken to over HTTP.

#include "ServerProcess.h"

#include "ServiceClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// These are the credentials of the user the service creates at start through --demo-user and
// --demo-password. The tests expect this user to have id 1.
const char kDemoUser[] = "demo";
const char kDemoPassword[] = "demo-pass";

// Builds n bytes: head first, then bytes from a Mersenne Twister seeded with seed. Calls with the
// same arguments give the same content, so expected and served bytes can be compared. A head of n
// bytes or more comes back unchanged.
std::string randomBytes(std::size_t n, unsigned seed, const std::string& head = "")
{
    std::mt19937 gen(seed);
    std::string out = head;
    while (out.size() < n)
        out.push_back(static_cast<char>(gen() & 0xff));
    return out;
}

// Returns the first capture group of the first match of pattern in text. When nothing matches it
// returns an empty string, which callers test to detect a miss.
std::string match1(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    if (std::regex_search(text, m, std::regex(pattern)) && m.size() > 1)
        return m[1].str();
    return {};
}

}  // namespace

// One service process serves the whole suite, so users, uploads and models made by one test remain
// for the next. Each test therefore registers names no other test uses, since a taken name is
// refused.
class WebServiceTest : public ::testing::Test {
protected:
    // If start fails, ASSERT_TRUE aborts the set-up and shows the first line the process wrote.
    static void SetUpTestSuite()
    {
        server = new ServerProcess;
        ASSERT_TRUE(server->start({"--demo-user", kDemoUser, "--demo-password", kDemoPassword}))
            << "first line: " << server->firstLine();
    }

    static void TearDownTestSuite()
    {
        // Any non-zero result from stop fails the suite; the message ties it to the shutdown on
        // SIGTERM.
        EXPECT_EQ(server->stop(), 0) << "the service did not end cleanly on SIGTERM";
        delete server;
        server = nullptr;
    }

    // Each call makes a fresh client on the service's loopback port. The 20-second read timeout
    // leaves room for the large bodies some tests send.
    static std::unique_ptr<httplib::Client> client()
    {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        c->set_read_timeout(20, 0);
        return c;
    }

    // Every form post goes through here with the urlencoded type the service's form parser reads.
    static httplib::Result post(const std::string& path, const std::string& body)
    {
        return client()->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    }

    // Returns the reply body, or the text "<no reply>" when the request failed, so an expected
    // reply never matches a failed request.
    static std::string postText(const std::string& path, const std::string& body)
    {
        auto r = post(path, body);
        return r ? r->body : std::string("<no reply>");
    }

    static std::string credentials(const std::string& user, const std::string& password)
    {
        return formBody({{"username", user}, {"password", password}});
    }

    // Registers through the browser form and returns the new user's id.
    static long long registerUser(const std::string& name, const std::string& password,
                                  const std::string& nickname = "")
    {
        // Registers, then logs in and reads the id from a reply that must be exactly "1 " followed
        // by digits. If either step fails, atoll gets an empty string and the id is 0, which
        // callers catch with ASSERT_GT. The page token from /web/token is stored for later
        // uploads; if none is found, an empty string is stored.
        auto r = post("/register", formBody({{"username", name},
                                              {"nickname", nickname},
                                              {"password", password},
                                              {"password2", password}}));
        // EXPECT is used because ASSERT cannot appear in a function returning a value. A failed
        // registration shows up as id 0 instead.
        EXPECT_TRUE(r && r->status == 200) << name << ": " << (r ? r->body : "no reply");
        const std::string login =
            postText("/index.php?s=/Home/Login/login", credentials(name, password));
        const long long uid = std::atoll(match1(login, R"(^1 (\d+)$)").c_str());
        tokens()[uid] = match1(postText("/web/token", credentials(name, password)),
                               R"re("token":"([^"]+)")re");
        return uid;
    }

    // The page tokens of the users registered so far, by user id.
    static std::map<long long, std::string>& tokens()
    {
        // A function-local static shared by every test of the suite, matching the single server
        // whose tokens it holds.
        static std::map<long long, std::string> byUser;
        return byUser;
    }

    // The fields of a raw file upload as the design upload sends them, with
    // the user's token (none for an unknown user).
    static httplib::Headers uploadHeaders(long long uid)
    {
        // The Content-Disposition value is sent as a header, while the body stays raw bytes, not a
        // multipart form.
        httplib::Headers headers = {{"Content-Disposition", "form-data;name='file';"}};
        if (tokens().count(uid))
            headers.emplace("Authorization", "Bearer " + tokens()[uid]);
        return headers;
    }

    // Builds the index.php route that the service splits into uid, filename and type. The key is
    // inserted as given, with no encoding here, so escapes and "=" padding stay in the path.
    static std::string uploadPath(long long uid, const std::string& key, int type)
    {
        return "/index.php?s=/home/Model/vykUpload/uid/" + std::to_string(uid) + "/filename/" +
               key + "/type/" + std::to_string(type);
    }

    // A raw file upload as the design upload sends it.
    static std::string upload(long long uid, const std::string& key, int type,
                              const std::string& bytes)
    {
        auto r = client()->Post(uploadPath(uid, key, type).c_str(), uploadHeaders(uid), bytes,
                                "application/octet-stream");
        return r ? r->body : std::string("<no reply>");
    }

    // Posts the design form that turns the waiting project upload under key into a model. The
    // reply is the model id as text, or "0". The description holds "&" and "=" to check that they
    // survive form encoding.
    static std::string design(const std::string& user, const std::string& password,
                              const std::string& key, const std::string& name)
    {
        return postText("/index.php?s=/Home/Model/vykAddModel",
                        formBody({{"username", user},
                                  {"password", password},
                                  {"filename", key},
                                  {"name", name},
                                  {"cate_id", "0"},
                                  {"description", "a & b = c"}}));
    }

    // Sends request text as it is and returns the whole reply.
    static std::string rawRequest(const std::string& text)
    {
        // Opens a plain TCP socket, so the request bytes reach the service exactly as written,
        // including conflicting framing and odd paths. A failed connect gives an empty reply.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(server->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return {};
        }
        (void)!write(fd, text.data(), text.size());
        std::string reply;
        char buf[4096];
        ssize_t n;
        // Reads until the service closes the connection. A request sent here must carry
        // Connection: close or be refused with the connection ended, or the read waits.
        while ((n = read(fd, buf, sizeof buf)) > 0)
            reply.append(buf, static_cast<std::size_t>(n));
        close(fd);
        return reply;
    }

    static ServerProcess* server;
};

// Set in SetUpTestSuite and deleted in TearDownTestSuite.
ServerProcess* WebServiceTest::server = nullptr;

TEST_F(WebServiceTest, LoginAnswersResultAndUserId)
{
    // Every login address must answer the same way: "1 <id>" for the right pair and "0" for any
    // wrong, empty or unknown field, always with status 200.
    const char* paths[] = {"/index.php?s=/Home/Login/login",
                           "/account/index.php?s=/Home/Login/login", "/account/login",
                           "/web/login"};
    struct Case {
        std::string user;
        std::string password;
        std::string reply;
    };
    const Case cases[] = {{kDemoUser, kDemoPassword, "1 1"},
                          {kDemoUser, "wrong", "0"},
                          {kDemoUser, "", "0"},
                          {"", kDemoPassword, "0"},
                          {"nobody", kDemoPassword, "0"}};
    // The loops send twenty requests: four addresses times five credential pairs.
    for (const char* path : paths) {
        for (const auto& c : cases) {
            auto r = post(path, credentials(c.user, c.password));
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->status, 200);
            EXPECT_EQ(r->body, c.reply) << path << " " << c.user << "/" << c.password;
            // rfind at position 0 tests for a prefix, so a charset after text/plain is allowed.
            EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain", 0), 0u);
        }
    }
}

TEST_F(WebServiceTest, InjectedFieldsCannotReplaceTheCredentials)
{
    // Without percent-encoding a "&password=" inside a value would add a
    // field; the first value of a key counts, so it cannot win.
    EXPECT_EQ(postText("/index.php?s=/Home/Login/login",
                       std::string("username=demo&password=wrong&password=") + kDemoPassword),
              "0");
    // Percent-encoded "&" and "=" stay inside the value.
    EXPECT_EQ(postText("/web/login", "username=demo%26password%3Dx&password=" +
                                         std::string(kDemoPassword)),
              "0");
}

TEST_F(WebServiceTest, UserInformationGivesNumbersAsStrings)
{
    // Every number, including points and the ten-digit registration time, is a JSON string. A
    // wrong password gives only status 0.
    const std::string reply =
        postText("/index.php?s=/Home/Ucenter/vykUserInfo/", credentials(kDemoUser, kDemoPassword));
    EXPECT_TRUE(std::regex_match(
        reply, std::regex(R"(\{"status":"1","nickname":"demo","cover_path":"","points":"\d+",)"
                          R"("reg_time":"\d{10}"\})")))
        << reply;
    EXPECT_EQ(postText("/web/userinfo", credentials(kDemoUser, "nope")), R"({"status":"0"})");
}

TEST_F(WebServiceTest, RegistrationPageAndItsRules)
{
    // The article detail route serves the registration form, and the form posts to /register.
    auto page = client()->Get("/index.php?s=/Home/Article/detail/id/17.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form method=\"post\" action=\"/register\">"), std::string::npos);
    EXPECT_EQ(client()->Get("/register")->status, 200);

    // The demo user holds id 1, so any newly registered user must get a larger id.
    EXPECT_GT(registerUser("reg-user", "pw-1"), 1);
    struct Case {
        std::string name, password, password2;
    };
    const Case refused[] = {{"reg-user", "pw-2", "pw-2"},   // taken
                            {"two words", "pw", "pw"},      // blank in the name
                            {"", "pw", "pw"},               // no name
                            {"reg-other", "", ""},          // no password
                            {"reg-other", "pw-a", "pw-b"}};  // passwords differ
    // Each refused registration must answer 400. The two logins after the loop show that none of
    // them made "reg-other" or changed the password of "reg-user".
    for (const auto& c : refused) {
        auto r = post("/register", formBody({{"username", c.name},
                                             {"password", c.password},
                                             {"password2", c.password2}}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.name;
    }
    EXPECT_EQ(postText("/web/login", credentials("reg-user", "pw-1")).rfind("1 ", 0), 0u);
    EXPECT_EQ(postText("/web/login", credentials("reg-other", "pw-a")), "0");
}

TEST_F(WebServiceTest, SqlMetacharactersAreJustCharacters)
{
    // The name uses underscores because a blank in a user name is refused. The password and
    // nickname keep blanks, quotes and SQL comment marks, which must be stored and matched as
    // plain text.
    const std::string name = "o'neil\";DROP_TABLE_users;--";
    const std::string password = "p'&w=x\"; DELETE FROM users;--";
    const long long uid = registerUser(name, password, "Bobby'); DROP TABLE users;--");
    ASSERT_GT(uid, 0);
    EXPECT_EQ(postText("/web/login", credentials(name, password)), "1 " + std::to_string(uid));
    // Always-true SQL fragments in either field must log no one in, and the demo account must
    // still work afterwards.
    EXPECT_EQ(postText("/web/login", credentials(name, "' OR '1'='1")), "0");
    EXPECT_EQ(postText("/web/login", credentials("' OR '1'='1", "' OR '1'='1")), "0");
    EXPECT_EQ(postText("/web/login", credentials(kDemoUser, kDemoPassword)), "1 1");

    const std::string modelName = "x'); DELETE FROM models;--";
    // Only the project file (type 1) is uploaded, and the design form needs just that. The model
    // list must return the name with its quotes and semicolons intact.
    ASSERT_EQ(upload(uid, "sqlKey", 1, "project"), "1");
    EXPECT_GT(std::atoll(design(name, password, "sqlKey", modelName).c_str()), 0);
    const std::string list = postText("/index.php?s=/Home/Update/get_model_list/",
                                      credentials(name, password) + "&type=1");
    EXPECT_NE(list.find("\"name\":\"x'); DELETE FROM models;--\""), std::string::npos) << list;
}

TEST_F(WebServiceTest, UploadThenDownloadAndResume)
{
    const std::string user = "maker";
    const std::string password = "maker-pw";
    const long long uid = registerUser(user, password, "<b>Maker</b>");
    ASSERT_GT(uid, 0);

    // The picture starts with the PNG signature and is later expected back as image/png. The
    // 200000-byte project is large enough for a resume point in its middle.
    const std::string picture = randomBytes(5000, 1, "\x89PNG\r\n\x1a\n");
    const std::string project = randomBytes(200000, 2);
    // Type 0 is the picture and type 1 the project, both under the same key, which the design form
    // then names.
    EXPECT_EQ(upload(uid, "dmFzZQ==", 0, picture), "1");
    EXPECT_EQ(upload(uid, "dmFzZQ==", 1, project), "1");
    const long long mid = std::atoll(design(user, password, "dmFzZQ==", "vase").c_str());
    ASSERT_GT(mid, 0);

    // type=1 lists the user's own models and type=0 the favourites, which are empty for the maker.
    const std::string list = postText("/index.php?s=/Home/Update/get_model_list/",
                                      credentials(user, password) + "&type=1");
    EXPECT_EQ(list, R"({"status":"1","lists":[{"id":")" + std::to_string(mid) +
                        R"(","name":"vase"}]})");
    EXPECT_EQ(postText("/web/models", credentials(user, password) + "&type=0"),
              R"({"status":"1","lists":[]})");

    const std::string info = postText(
        "/index.php?s=/Home/Update/get_model_info/mid/" + std::to_string(mid),
        credentials(user, password));
    EXPECT_TRUE(std::regex_match(
        info, std::regex(R"(\{"status":"1","date":"\d+","name":"vase","file_path":"[^"]+",)"
                         R"("image_path":"[^"]+","type":"1"\})")))
        << info;
    // The model id may come in the path or, as further down, as a mid form field; both give the
    // same reply.
    EXPECT_EQ(postText("/web/modelinfo/" + std::to_string(mid), credentials(user, password)), info);
    const std::string filePath = match1(info, R"re("file_path":"([^"]+)")re");
    const std::string imagePath = match1(info, R"re("image_path":"([^"]+)")re");
    ASSERT_EQ(filePath.rfind("/files/", 0), 0u);

    // The whole file comes back with Accept-Ranges: bytes, which tells the client it may resume
    // with a Range header.
    auto whole = client()->Get(filePath.c_str());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
    // EXPECT_TRUE on == is used so a failure does not print 200000 bytes.
    EXPECT_TRUE(whole->body == project);
    auto pic = client()->Get(imagePath.c_str());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    EXPECT_TRUE(pic->body == picture);

    // Resume from a stored byte count.
    for (const std::size_t from : {std::size_t(0), std::size_t(12345), project.size() - 1}) {
        auto part = client()->Get(filePath.c_str(),
                                  {{"Range", "bytes=" + std::to_string(from) + "-"}});
        ASSERT_TRUE(part);
        EXPECT_EQ(part->status, 206);
        EXPECT_EQ(part->get_header_value("Content-Range"),
                  "bytes " + std::to_string(from) + "-" + std::to_string(project.size() - 1) +
                      "/" + std::to_string(project.size()));
        EXPECT_TRUE(part->body == project.substr(from)) << from;
    }
    for (const std::size_t from : {project.size(), project.size() + 1000}) {
        auto beyond = client()->Get(filePath.c_str(),
                                    {{"Range", "bytes=" + std::to_string(from) + "-"}});
        ASSERT_TRUE(beyond);
        EXPECT_EQ(beyond->status, 416);
        EXPECT_EQ(beyond->get_header_value("Content-Range"),
                  "bytes */" + std::to_string(project.size()));
        EXPECT_TRUE(beyond->body.empty());
    }

    // Uploading the same design again replaces it under a new address with a
    // later date; the old address is gone.
    const std::string project2 = randomBytes(3000, 3);
    EXPECT_EQ(upload(uid, "dmFzZQ==", 0, picture), "1");
    EXPECT_EQ(upload(uid, "dmFzZQ==", 1, project2), "1");
    // Designing again under the same key keeps the model id, so the reply equals the old mid.
    EXPECT_EQ(design(user, password, "dmFzZQ==", "vase two"), std::to_string(mid));
    const std::string info2 = postText("/web/modelinfo", credentials(user, password) +
                                                             "&mid=" + std::to_string(mid));
    const std::string filePath2 = match1(info2, R"re("file_path":"([^"]+)")re");
    EXPECT_NE(filePath2, filePath);
    // The date must be strictly later, not only different.
    EXPECT_GT(std::atoll(match1(info2, R"re("date":"(\d+)")re").c_str()),
              std::atoll(match1(info, R"re("date":"(\d+)")re").c_str()));
    EXPECT_NE(info2.find("\"name\":\"vase two\""), std::string::npos);
    EXPECT_TRUE(client()->Get(filePath2.c_str())->body == project2);
    EXPECT_EQ(client()->Get(filePath.c_str())->status, 404);

    // Another user can favourite it and sees it as not his own; before that
    // its information is not his to read.
    const long long fan = registerUser("fan", "fan-pw");
    ASSERT_GT(fan, 0);
    EXPECT_EQ(postText("/web/modelinfo/" + std::to_string(mid), credentials("fan", "fan-pw")),
              R"({"status":"0"})");
    EXPECT_EQ(postText("/web/favorite",
                       credentials("fan", "fan-pw") + "&mid=" + std::to_string(mid)),
              R"({"status":"1"})");
    EXPECT_EQ(postText("/web/models", credentials("fan", "fan-pw") + "&type=0"),
              R"({"status":"1","lists":[{"id":")" + std::to_string(mid) +
                  R"(","name":"vase two"}]})");
    EXPECT_NE(postText("/web/modelinfo/" + std::to_string(mid), credentials("fan", "fan-pw"))
                  .find("\"type\":\"0\""),
              std::string::npos);

    // The model centre shows the user's models, with outside text escaped.
    const std::string tokenReply =
        postText("/index.php?s=/Home/Ucenter/getToken/", credentials(user, password));
    const std::string token = match1(tokenReply, R"re("token":"([0-9a-f]{48})")re");
    ASSERT_FALSE(token.empty()) << tokenReply;
    auto centre = client()->Get(("/index.php?s=/Home/Ucenter/models/token/" + token).c_str());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->status, 200);
    EXPECT_NE(centre->body.find("vase two"), std::string::npos);
    // The nickname set at registration holds markup, and the page must show it only in escaped
    // form.
    EXPECT_NE(centre->body.find("&lt;b&gt;Maker&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(centre->body.find("<b>Maker</b>"), std::string::npos);
    EXPECT_EQ(client()->Get(("/center?token=" + token).c_str())->status, 200);
}

TEST_F(WebServiceTest, UploadsThatAreRefused)
{
    const long long uid = registerUser("refused", "refused-pw");
    ASSERT_GT(uid, 0);
    EXPECT_EQ(upload(999999, "key", 1, "data"), "0");                          // no such user
    EXPECT_EQ(upload(uid, "key", 7, "data"), "0");                              // no such kind
    EXPECT_EQ(upload(uid, "key", 1, ""), "0");                                  // nothing sent
    EXPECT_EQ(upload(uid, "a.b", 1, "data"), "0");                              // unsafe name
    EXPECT_EQ(upload(uid, "%2e%2e%2f%2e%2e%2fx", 1, "data"), "0");              // traversal
    // Without the user's own token: none, another user's, an unknown one.
    const long long other = registerUser("refusedOther", "other-pw");
    // These refusals are checked for status 403 as well as the "0" body, while the refusals above
    // are checked by body alone.
    for (const std::string& token : {std::string(), tokens()[other], std::string(48, 'a')}) {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        auto r = client()->Post(uploadPath(uid, "key", 1).c_str(), headers, "data",
                                "application/octet-stream");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403) << token;
        EXPECT_EQ(r->body, "0") << token;
    }
    // Too big: refused before it is stored, and the client still reads why.
    auto big = client()->Post(uploadPath(uid, "big", 0).c_str(), uploadHeaders(uid),
                              std::string(8 * 1024 * 1024 + 1, 'x'), "application/octet-stream");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // The design form needs the owner's password and a waiting project file.
    EXPECT_EQ(design("refused", "refused-pw", "neverSent", "n"), "0");
    ASSERT_EQ(upload(uid, "sent", 1, "data"), "1");
    EXPECT_EQ(design("refused", "wrong", "sent", "n"), "0");
    EXPECT_EQ(design(kDemoUser, kDemoPassword, "sent", "n"), "0");  // someone else's upload
    EXPECT_EQ(design("refused", "refused-pw", "sent", ""), "0");    // no name
    // After all these refusals the user still owns no model.
    EXPECT_EQ(postText("/web/models", credentials("refused", "refused-pw") + "&type=1"),
              R"({"status":"1","lists":[]})");
    // Each refusal of the design form carries an error status.
    const struct {
        const char* user;
        const char* password;
        const char* key;
        const char* name;
        int status;
    } refusals[] = {{"refused", "wrong", "sent", "n", 403},
                    {"refused", "refused-pw", "sent", "", 400},
                    {"refused", "refused-pw", "neverSent", "n", 400}};
    // A wrong password must give 403. A missing name or a key with no waiting project gives 400.
    // The body is "0" in each case.
    for (const auto& r : refusals) {
        auto reply = post("/index.php?s=/Home/Model/vykAddModel",
                          formBody({{"username", r.user}, {"password", r.password},
                                    {"filename", r.key}, {"name", r.name}}));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, r.status) << r.key << " " << r.name;
        EXPECT_EQ(reply->body, "0");
    }

    // 70000 bytes of padding takes the body past 64 KiB (65536 bytes), so the login is refused
    // with 413 although the credentials are right.
    big = post("/index.php?s=/Home/Login/login",
               credentials(kDemoUser, kDemoPassword) + "&pad=" + std::string(70000, 'x'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
}

// Files come to the upload address in its path form or its query form as
// well as by the "index.php" route; each names the user, key and kind.
TEST_F(WebServiceTest, UploadAddressInPathAndQueryForm)
{
    // Each key is tried in one form. The first uses path segments after /web/upload. The second
    // uses query fields in either order, with the key's "=" padding left unencoded.
    const long long uid = registerUser("forms", "forms-pw");
    ASSERT_GT(uid, 0);
    const std::string id = std::to_string(uid);
    const struct {
        const char* key;
        std::string picturePath;
        std::string projectPath;
    } forms[] = {
        {"cGF0aA==", "/web/upload/uid/" + id + "/filename/cGF0aA==/type/0",
         "/web/upload/uid/" + id + "/filename/cGF0aA==/type/1"},
        {"cXVlcnk=", "/web/upload?uid=" + id + "&filename=cXVlcnk=&type=0",
         "/web/upload?type=1&filename=cXVlcnk=&uid=" + id},
    };
    for (const auto& f : forms) {
        const std::string picture = "\x89PNG\r\n\x1a\n picture of " + std::string(f.key);
        const std::string project = "project of " + std::string(f.key);
        for (const auto& [path, bytes] : {std::make_pair(f.picturePath, picture),
                                          std::make_pair(f.projectPath, project)}) {
            auto r = client()->Post(path.c_str(), uploadHeaders(uid), bytes,
                                    "application/octet-stream");
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->body, "1") << path;
        }
        // The design form must find both uploads under the key, and the served files must be the
        // exact bytes sent.
        const std::string mid = design("forms", "forms-pw", f.key, f.key);
        ASSERT_GT(std::atoll(mid.c_str()), 0) << f.key << ": " << mid;
        const std::string info =
            postText("/web/modelinfo/" + mid, credentials("forms", "forms-pw"));
        const std::string filePath = match1(info, R"re("file_path":"([^"]+)")re");
        const std::string imagePath = match1(info, R"re("image_path":"([^"]+)")re");
        ASSERT_FALSE(filePath.empty()) << info;
        ASSERT_FALSE(imagePath.empty()) << info;
        EXPECT_EQ(client()->Get(filePath.c_str())->body, project);
        EXPECT_EQ(client()->Get(imagePath.c_str())->body, picture);
    }
    // Another user's id, an unknown kind or no key in either form: nothing.
    for (const std::string& path : std::vector<std::string>{
             "/web/upload/uid/999999/filename/eA==/type/1",
             "/web/upload/uid/" + id + "/filename/eA==/type/2",
          "/web/upload?uid=" + id + "&type=1", "/web/upload?uid=" + id + "&filename=a.b&type=1"}) {
        // Every case answers "0". In the last case the key holds a dot, the same rule
        // isSafeFileKey keeps.
        auto r = client()->Post(path.c_str(), uploadHeaders(uid), "data",
                                "application/octet-stream");
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->body, "0") << path;
    }
}

// A request whose framing two readers could read differently is refused:
// several Content-Length values, or one beside Transfer-Encoding. The same
// length given twice is one length.
TEST_F(WebServiceTest, ConflictingRequestFramingIsRefused)
{
    // Each case sends the same login body under different framing headers. Only the case that
    // repeats one and the same length must pass.
    const std::string form = credentials(kDemoUser, kDemoPassword);
    const std::string length = std::to_string(form.size());
    const std::string head = "POST /web/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    const struct {
        std::string framing;
        const char* status;
    } cases[] = {
        {"Content-Length: " + length + "\r\nContent-Length: 5\r\n", " 400 "},
        {"Content-Length: 5\r\nContent-Length: " + length + "\r\n", " 400 "},
        {"Content-Length: " + length + ", 5\r\n", " 400 "},
        {"Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n", " 400 "},
        {"Transfer-Encoding: gzip, chunked\r\n", " 400 "},
        {"Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", " 200 "},
    };
    for (const auto& c : cases) {
        const std::string reply = rawRequest(head + c.framing + "\r\n" + form);
        // Only the status line is searched, with blanks around the code so that digits elsewhere
        // cannot match.
        const std::string statusLine = reply.substr(0, reply.find("\r\n"));
        EXPECT_NE(statusLine.find(c.status), std::string::npos) << c.framing << statusLine;
        if (std::string(c.status) == " 200 ") {
            // The last five bytes must be the end of the blank line followed by the body "1 1".
            // This shows the body was read by the length given.
            EXPECT_EQ(reply.substr(reply.size() - 5), "\r\n1 1") << reply;
        }
    }
}

// A chunked body is held to the same limit as any other, as it arrives:
// one chunk past the form limit is refused at once, without the rest of the
// body (nor its end) ever coming. Within the limit, chunks are read as usual.
TEST_F(WebServiceTest, ChunkedBodiesAreBoundedAsTheyArrive)
{
    // The head ends the headers, so whatever is appended to it is the chunked body.
    const std::string head = "POST /web/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    const std::string form = credentials(kDemoUser, kDemoPassword);
    char size[16];
    // Chunk sizes are written in hex, as chunked encoding requires.
    std::snprintf(size, sizeof size, "%zx", form.size());
    // One chunk the size of the form, then the zero-size closing chunk, must log in as usual.
    std::string reply = rawRequest(head + size + "\r\n" + form + "\r\n0\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply.substr(0, 60);
    EXPECT_EQ(reply.substr(reply.size() - 3), "1 1");

    // 65537 is one byte over 64 KiB. The chunk declares that size and carries the form, "&pad="
    // (five bytes) and pad, whose length is 65537 minus the form size minus 5, so the chunk is
    // exactly full. No closing chunk follows, so the 413 must come before the body ends.
    const std::size_t over = 64 * 1024 + 1;
    std::snprintf(size, sizeof size, "%zx", over);
    const std::string pad(over - form.size() - 5, 'x');
    reply = rawRequest(head + size + "\r\n" + form + "&pad=" + pad);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413 ", 0), 0u) << reply.substr(0, 60);
    // The same for an upload over the picture limit, in many small chunks.
    std::string chunks;
    const std::string piece(64 * 1024, 'p');
    // Each chunk declares 0x10000, which is 65536 bytes. The loop runs for sent from 0 to 8388608
    // in steps of 65536: 129 chunks, 8454144 bytes, past 8 MiB. Again no closing chunk is sent.
    for (std::size_t sent = 0; sent <= 8 * 1024 * 1024; sent += piece.size())
        chunks += "10000\r\n" + piece + "\r\n";
    // This upload carries no Authorization header, yet the expected reply is 413, so the size
    // limit must answer before any token check.
    reply = rawRequest("POST " + uploadPath(1, "chunky", 0) +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                       chunks);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413 ", 0), 0u) << reply.substr(0, 60);
    // The service must still answer an ordinary login after the cut-off bodies.
    EXPECT_EQ(postText("/web/login", form), "1 1");
}

// Static paths are bounded at 1,024 bytes after "/files/": one at the bound
// is served, one byte more is refused.
TEST_F(WebServiceTest, StaticPathLengthIsBoundedAtItsEdge)
{
    namespace fs = std::filesystem;
    // Four 200-byte folder names with their slashes make 804 bytes. The file name is therefore 220
    // bytes for the 1024 case and 221 for 1025.
    const std::string folders = std::string(200, 'd') + "/" + std::string(200, 'e') + "/" +
                                std::string(200, 'f') + "/" + std::string(200, 'g') + "/";
    // The files are written straight into the service's data folder under files/, which the
    // /files/ address serves.
    const fs::path root = fs::path(server->dataDir()) / "files";
    fs::create_directories(root / folders);
    for (const std::size_t length : {std::size_t(1024), std::size_t(1025)}) {
        const std::string relative = folders + std::string(length - folders.size(), 'n');
        ASSERT_EQ(relative.size(), length);
        // The file exists in both cases, so a 403 for 1025 comes from the length bound, not from a
        // missing file.
        std::ofstream(root / relative) << "at " << length;
        auto r = client()->Get(("/files/" + relative).c_str());
        ASSERT_TRUE(r) << length;
        if (length == 1024) {
            EXPECT_EQ(r->status, 200);
            EXPECT_EQ(r->body, "at 1024");
        } else {
            EXPECT_EQ(r->status, 403);
        }
    }
}

TEST_F(WebServiceTest, TheTenthModelIsTheLimit)
{
    const long long uid = registerUser("busy", "busy-pw");
    ASSERT_GT(uid, 0);
    // Ten models are made, each with a picture, a project and a design, and every step must
    // succeed.
    for (int i = 0; i < 10; ++i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_EQ(upload(uid, key, 0, "png"), "1") << i;
        ASSERT_EQ(upload(uid, key, 1, "tvm"), "1") << i;
        ASSERT_GT(std::atoll(design("busy", "busy-pw", key, "m" + std::to_string(i)).c_str()), 0);
    }
    // A picture for an eleventh new key gets "4", not "1". Uploading again under the existing key
    // k3 is still taken, since it adds no model.
    EXPECT_EQ(upload(uid, "k10", 0, "png"), "4");
    EXPECT_EQ(upload(uid, "k3", 0, "png"), "1");  // replacing one of the ten is fine
    // After ten models the user's points are expected to read 100.
    EXPECT_NE(postText("/web/userinfo", credentials("busy", "busy-pw")).find("\"points\":\"100\""),
              std::string::npos);
}

TEST_F(WebServiceTest, TokenAndModelCentre)
{
    // A wrong password gives only status 0, with no token.
    EXPECT_EQ(postText("/index.php?s=/Home/Ucenter/getToken/", credentials(kDemoUser, "nope")),
              R"({"status":"0"})");
    const std::string reply = postText("/web/token", credentials(kDemoUser, kDemoPassword));
    EXPECT_TRUE(std::regex_match(reply, std::regex(R"(\{"status":"1","token":"[0-9a-f]{48}"\})")))
        << reply;
    // A short token no user holds, and an empty one, get 403 at both model centre addresses.
    EXPECT_EQ(client()->Get("/index.php?s=/Home/Ucenter/models/token/0123abcd")->status, 403);
    EXPECT_EQ(client()->Get("/center?token=")->status, 403);
}

// The pages a browser opens, each under every address form the service
// routes, say what they are; every link on the front page and the help
// leads to a page of the service.
TEST_F(WebServiceTest, BrowserPagesAndTheirLinks)
{
    // Each address must give the named page with status 200 and an HTML type in UTF-8. Route
    // segments compare without case, and a trailing ".html" is accepted.
    const struct {
        const char* target;
        const char* title;
    } pages[] = {
        {"/", "Tarvo web service"},
        {"/index.php?s=/Home/Software/index.html", "Tarvo help"},
        {"/index.php?s=/home/software/INDEX", "Tarvo help"},
        {"/web/index.php?s=/Home/Software/index.html", "Tarvo help"},
        {"/index.php?s=/Home/Article/detail/id/17.html", "Register"},
        {"/register", "Register"},
    };
    std::vector<std::string> links;
    for (const auto& p : pages) {
        auto r = client()->Get(p.target);
        ASSERT_TRUE(r) << p.target;
        EXPECT_EQ(r->status, 200) << p.target;
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << p.target;
        EXPECT_EQ(match1(r->body, "<title>([^<]*)</title>"), p.title) << p.target;
        // Every href on every page is collected so it can be followed below.
        const std::regex href(R"re(href="([^"]*)")re");
        for (auto it = std::sregex_iterator(r->body.begin(), r->body.end(), href);
             it != std::sregex_iterator(); ++it)
            links.push_back((*it)[1].str());
    }
    // At least three links must be found, so the follow loop checks something.
    EXPECT_GE(links.size(), 3u);
    for (const std::string& link : links) {
        // The pages write "&" in their addresses as "&amp;".
        const std::string target = std::regex_replace(link, std::regex("&amp;"), "&");
        // A link must start with "/", which keeps it on this service, and it must then load with
        // status 200.
        ASSERT_EQ(target.rfind('/', 0), 0u) << link << " leaves the service";
        auto r = client()->Get(target);
        ASSERT_TRUE(r) << link;
        EXPECT_EQ(r->status, 200) << link;
    }

    // The help is a page to read: a form sent to it is refused as such.
    auto sent = post("/index.php?s=/Home/Software/index.html", "a=1");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 405);
    EXPECT_EQ(sent->get_header_value("Allow"), "GET");
    EXPECT_EQ(client()->Get("/index.php?s=/Home/Software/other")->status, 404);
}

TEST_F(WebServiceTest, FeedbackStatusAndMessage)
{
    // Feedback needs the user's name and password. type may be empty, and the content may hold
    // "&", "=" and a newline.
    const std::string path = "/index.php?s=/Home/Feedback/addFeedback/";
    const std::string contact = "contact_type:1  contact_value:12345";
    EXPECT_EQ(postText(path, credentials(kDemoUser, kDemoPassword) + "&" +
                                 formBody({{"title", "Crash"},
                                           {"type", ""},
                                           {"contact", contact},
                                           {"content", "It & it = crash\nline two"}})),
              R"({"status":"1"})");
    // At /feedback, a wrong password gives status -3 with a message.
    EXPECT_EQ(postText("/feedback", credentials(kDemoUser, "wrong") +
                                        "&title=t&type=&contact=c&content=x"),
              R"({"status":"-3","msg":"name or password is wrong"})");
    // Empty content is refused with the same status -3 and a message that is not empty.
    const std::string empty =
        postText(path, credentials(kDemoUser, kDemoPassword) + "&title=t&type=&contact=c&content=");
    EXPECT_EQ(match1(empty, R"re("status":"(-?\d+)")re"), "-3");
    EXPECT_FALSE(match1(empty, R"re("msg":"([^"]+)")re").empty());
}

TEST_F(WebServiceTest, StaticFilesStayInsideTheirFolder)
{
    namespace fs = std::filesystem;
    // A plain file inside files/ and a symlink from files/escape back to the data folder are made.
    // A path through the link would reach the database.
    const fs::path data = server->dataDir();
    std::ofstream(data / "files" / "plain.bin") << "inside";
    fs::create_directory_symlink(data, data / "files" / "escape");

    auto inside = client()->Get("/files/plain.bin");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->status, 200);
    EXPECT_EQ(inside->body, "inside");

    // Each target tries to leave files/ by a literal or percent-encoded "..", an encoded leading
    // slash, a doubled slash, the symlink or a backslash. rawRequest sends each one exactly as
    // written.
    const char* targets[] = {"/files/../tarvo.db",
                             "/files/%2e%2e/tarvo.db",
                             "/files/models/%2e%2e/%2e%2e/tarvo.db",
                             "/files/..%2ftarvo.db",
                             "/files/%2fetc%2fpasswd",
                             "/files//etc/passwd",
                             "/files/escape/tarvo.db",
                             "/files/..\\tarvo.db"};
    for (const char* target : targets) {
        const std::string reply = rawRequest(std::string("GET ") + target +
                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                             "Connection: close\r\n\r\n");
        ASSERT_FALSE(reply.empty()) << target;
        const std::string statusLine = reply.substr(0, reply.find("\r\n"));
        // Any of 400, 403 or 404 counts as a refusal. The reply must also hold neither the SQLite
        // file header nor a line of the system's password file.
        EXPECT_TRUE(statusLine.find(" 403 ") != std::string::npos ||
                    statusLine.find(" 404 ") != std::string::npos ||
                    statusLine.find(" 400 ") != std::string::npos)
            << target << ": " << statusLine;
        EXPECT_EQ(reply.find("SQLite format 3"), std::string::npos) << target;
        EXPECT_EQ(reply.find("root:"), std::string::npos) << target;
    }
}

TEST_F(WebServiceTest, PasswordsAreStoredOnlyAsSlowHashes)
{
    // The whole database file is read as bytes. An argon2id hash string must be there, and the
    // demo password must appear nowhere in it.
    std::ifstream in(std::filesystem::path(server->dataDir()) / "tarvo.db", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string db = ss.str();
    EXPECT_NE(db.find("$argon2id$"), std::string::npos);
    EXPECT_EQ(db.find(kDemoPassword), std::string::npos);
}

TEST_F(WebServiceTest, ListensOnLoopbackOnly)
{
    // The kernel's table of listening sockets: 127.0.0.1 for our port, and
    // nothing on IPv6.
    char portHex[8];
    // The kernel's tables give the local port as four uppercase hex digits, so port 8080 appears
    // as 1F90.
    std::snprintf(portHex, sizeof portHex, "%04X", server->port());
    auto listeners = [&](const char* table) {
        std::vector<std::string> addresses;
        std::ifstream in(table);
        std::string line;
        // The first line of each table is its header.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string slot, local, remote, state;
            ls >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            // State 0A marks a listening socket in these tables. Only the address part before the
            // last colon is kept.
            if (state == "0A" && colon != std::string::npos && local.substr(colon + 1) == portHex)
                addresses.push_back(local.substr(0, colon));
        }
        return addresses;
    };
    EXPECT_EQ(listeners("/proc/net/tcp"), std::vector<std::string>{"0100007F"});
    EXPECT_TRUE(listeners("/proc/net/tcp6").empty());

    // And a connection to any other address of this machine is refused.
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(addr.sin_addr.s_addr) >> 24) == 127)
            continue;
        addr.sin_port = htons(static_cast<uint16_t>(server->port()));
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0)
            << inet_ntoa(addr.sin_addr);
        close(fd);
    }
    freeifaddrs(list);
}

// The limits the service states are the ones that apply: a design form with
// a 3,960-byte Chinese description (about 12 KB once encoded) is taken, a
// form over the service's own limit is refused, and a request with
// thousands of headers is cut off.
TEST_F(WebServiceTest, StatedLimitsAreTheOnesThatApply)
{
    const long long uid = registerUser("longform", "longform-pw");
    ASSERT_GT(uid, 0);
    ASSERT_EQ(upload(uid, "longKey", 1, "project"), "1");
    std::string description;
    // The loop adds three bytes at a time up to 3960 bytes, which is 1320 characters. Once
    // percent-encoded each byte becomes three characters, 11880 in all, under the form limit.
    while (description.size() < 3960)
        description += "\xe6\xa8\xa1";  // a three-byte character
    auto reply = post("/index.php?s=/Home/Model/vykAddModel",
                      formBody({{"username", "longform"},
                                {"password", "longform-pw"},
                                {"filename", "longKey"},
                                {"name", "long"},
                                {"cate_id", "0"},
                                {"description", description}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_GT(std::atoll(reply->body.c_str()), 0) << reply->body;

    // This is the same oversized login as in UploadsThatAreRefused, sent to /web/login.
    auto big = post("/web/login", credentials(kDemoUser, kDemoPassword) + "&pad=" + std::string(70000, 'x'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);

    // The request carries five thousand filler headers. Any reply but 200 passes, and so does a
    // connection closed with no reply at all.
    std::string flood = "GET /files/none HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 5000; ++i)
        flood += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    flood += "Connection: close\r\n\r\n";
    const std::string answer = rawRequest(flood);
    EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << answer.substr(0, 80);
    // The service is still there.
    EXPECT_EQ(postText("/web/login", credentials(kDemoUser, kDemoPassword)), "1 1");
}
