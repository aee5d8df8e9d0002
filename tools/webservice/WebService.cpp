#include "tools/webservice/WebService.h"

#include "tools/webservice/FormData.h"
#include "tools/webservice/HtmlPages.h"
#include "tools/webservice/JsonObject.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/ServiceRoute.h"
#include "tools/webservice/StorageFull.h"

#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

const char kText[] = "text/plain; charset=utf-8";
const char kJson[] = "application/json; charset=utf-8";
const char kHtml[] = "text/html; charset=utf-8";

// The registration page's address in the route form.
const char kRegisterArticle[] = "17";

std::int64_t now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void replyText(httplib::Response& res, const std::string& text)
{
    res.status = 200;
    res.set_content(text, kText);
}

void replyJson(httplib::Response& res, const JsonObject& object)
{
    res.status = 200;
    res.set_content(object.text(), kJson);
}

void replyHtml(httplib::Response& res, int status, const std::string& html)
{
    res.status = status;
    res.set_content(html, kHtml);
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t a = text.find_first_not_of(blanks);
    if (a == std::string::npos)
        return {};
    const std::size_t b = text.find_last_not_of(blanks);
    return text.substr(a, b - a + 1);
}

bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (cc & 0x3f);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10ffff)) ||
            (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Puts bytes at target through a temporary file beside it, whole or not at
// all. False when that failed; throws StorageFull when it failed for lack of
// room.
bool writeFileAtomically(const fs::path& target, const std::string& bytes)
{
    const fs::path temp = target.string() + ".part-" + PasswordHash::randomHex(6);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        std::size_t done = 0;
        while (error == 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                error = n == 0 ? EIO : errno;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
    }
    std::error_code ec;
    if (error == 0) {
        fs::rename(temp, target, ec);
        if (!ec)
            return true;
        error = ec.value();
    }
    if (fd >= 0)
        fs::remove(temp, ec);
    if (StorageFull::isFullError(error))
        throw StorageFull("cannot write " + target.string() + ": " + std::strerror(error));
    return false;
}

}  // namespace

// Room for two whole designs in each corner of the staging area.
static_assert(StagingArea::Limits().bytesPerCorner >=
              2 * (WebService::kMaxProjectBytes + WebService::kMaxPictureBytes));

WebService::WebService(const std::string& dir) : WebService(dir, Options()) {}

WebService::WebService(const std::string& dir, const Options& options)
    : dataDir(dir),
      filesDir((fs::path(dir) / "files").string()),
      stagingDir((fs::path(dir) / "staging").string()),
      updatesDir((fs::path(dir) / "updates").string()),
      staticFiles(filesDir),
      updateFiles(updatesDir),
      staging(stagingDir, options.staging),
      registrations(options.registrationBurst, options.registrationSeconds),
      logins(options.loginBurst, options.loginSeconds, options.credentialSeconds)
{
    if (!PasswordHash::initialise())
        throw std::runtime_error("the crypto library cannot start");
    std::error_code ec;
    for (const fs::path& p : {fs::path(filesDir) / "models", fs::path(filesDir) / "avatars",
                             fs::path(stagingDir), fs::path(updatesDir)}) {
        fs::create_directories(p, ec);
        if (ec)
            throw std::runtime_error("cannot create " + p.string() + ": " + ec.message());
    }
    db = std::make_unique<Database>((fs::path(dir) / "tarvo.db").string());
    for (const Database::SignIn& s : db->signIns())
        logins.know(s.userName, s.address, s.time);
    removeLeftovers();
    staging.sweep(now());
    dummyHash = PasswordHash::make(PasswordHash::randomHex(16));
}

WebService::~WebService() = default;

void WebService::removeLeftovers()
{
    // Half-written files of a run that was stopped: never served, never
    // finished.
    std::error_code ec;
    std::vector<fs::path> parts;
    for (const fs::path& root : {fs::path(filesDir), fs::path(stagingDir)}) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().filename().string().find(".part-") != std::string::npos)
                parts.push_back(it->path());
        }
        ec.clear();
    }
    for (const fs::path& p : parts)
        fs::remove(p, ec);
}

// ---------------------------------------------------------------- checks

bool WebService::isCleanText(const std::string& text, std::size_t maxBytes, bool multiLine)
{
    if (text.size() > maxBytes || !isValidUtf8(text))
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (multiLine && (ch == '\n' || ch == '\r' || ch == '\t'))
            continue;
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool WebService::isValidUserName(const std::string& name)
{
    if (name.empty() || !isCleanText(name, 64, false))
        return false;
    return name.find(' ') == std::string::npos;
}

bool WebService::isSafeFileKey(const std::string& key)
{
    if (key.empty() || key.size() > 200)
        return false;
    for (const char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '=' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- accounts

std::string WebService::createUser(const std::string& name, const std::string& password,
                                   const std::string& nickname, const std::string& client)
{
    if (!isValidUserName(name))
        return "The user name must be 1 to 64 characters without blanks.";
    if (password.empty() || password.size() > 128)
        return "The password must be 1 to 128 characters.";
    const std::string nick = trimmed(nickname).empty() ? name : trimmed(nickname);
    if (!isCleanText(nick, 64, false))
        return "The nickname must be at most 64 characters.";
    if (db->userByName(name))
        return "This user name is taken.";
    const std::string hash = PasswordHash::make(password, client);
    if (hash.empty())
        return "The service is busy; please try again.";
    const std::int64_t id = db->addUser(name, hash, nick, now());
    if (id == 0)
        return "This user name is taken.";
    // The new account's first sign-in needs no second slow check.
    logins.remember({id, hash}, password, now());
    return {};
}

bool WebService::hasUser(const std::string& name)
{
    return db->userByName(name).has_value();
}

std::string WebService::provideUser(const std::string& name, const std::string& password)
{
    auto user = db->userByName(name);
    if (!user) {
        const std::string error = createUser(name, password, name);
        user = db->userByName(name);
        if (!user)
            return error;
        if (error.empty())
            return {};  // made here: its password is taken already
    }
    if (PasswordHash::verify(user->passwordHash, password))
        logins.remember({user->id, user->passwordHash}, password, now());
    return {};
}

std::optional<FormData> WebService::readForm(const httplib::Request& req, httplib::Response& res)
{
    if (req.body.size() > kMaxFormBytes) {
        res.status = 413;
        res.set_content("request too large", kText);
        return std::nullopt;
    }
    return FormData::parse(req.body);
}

std::optional<UserRecord> WebService::authenticate(const FormData& form,
                                                  const httplib::Request& req,
                                                  httplib::Response& res)
{
    const std::string name = form.value("username");
    const std::string password = form.value("password");
    // A name no account can have is not looked at (nor kept by a brake).
    if (!isValidUserName(name) || password.empty() || password.size() > 1024)
        return std::nullopt;
    const std::string& address = req.remote_addr;
    const auto user = db->userByName(name);
    std::optional<LoginBrake::Account> account;
    if (user)
        account = LoginBrake::Account{user->id, user->passwordHash};
    const LoginBrake::Verdict verdict =
        logins.check(name, address, account ? &*account : nullptr, password, now(), [&] {
            return PasswordHash::verify(user ? user->passwordHash : dummyHash, password, address);
        });
    if (verdict.wait > 0)
        res.set_header("Retry-After", std::to_string(verdict.wait));
    if (!verdict.accepted)
        return std::nullopt;
    if (verdict.keep) {
        // For the next run; a folder too full to keep it refuses no sign-in.
        try {
            db->noteSignIn(user->id, address, now());
        } catch (const std::exception& e) {
            std::cerr << "tarvo-webservice: a sign-in was not kept: " << e.what() << std::endl;
        }
    }
    return user;
}

std::optional<std::int64_t> WebService::tokenOwner(const std::string& token)
{
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    return db->tokenUser(PasswordHash::digest(token), now());
}

// ---------------------------------------------------------------- routing

namespace {

// Registers a POST handler that reads the body itself: the library refuses
// url-encoded forms over a fixed 8,192 bytes before any handler sees them,
// which is below what the service states (kMaxFormBytes, checked by
// readForm), and reads chunked bodies without any bound. Bodies over
// WebService::bodyLimit get 413 as soon as they pass it.
template <typename Handler>
void postForm(httplib::Server& server, const std::string& pattern, Handler handler)
{
    server.Post(pattern, [handler](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        const std::size_t limit = WebService::bodyLimit(req.method, req.target);
        // The library's own request, which it lets this handler fill: the
        // body is never copied (the server may have handed it over whole).
        auto& whole = const_cast<httplib::Request&>(req);
        bool tooLarge = whole.body.size() > limit;
        const bool read = tooLarge || reader([&](const char* data, std::size_t length) {
            if (whole.body.size() + length > limit) {
                tooLarge = true;
                return false;
            }
            whole.body.append(data, length);
            return true;
        });
        if (tooLarge) {
            res.status = 413;
            res.set_content("request too large", "text/plain; charset=utf-8");
            return;
        }
        if (!read) {
            res.status = 400;
            return;
        }
        handler(whole, res);
    });
}

}  // namespace

std::optional<WebService::UploadTarget> WebService::uploadTarget(const std::string& target)
{
    const std::string path = target.substr(0, target.find('?'));
    const std::string base = "/web/upload";
    if (path == base) {
        return UploadTarget{ServiceRoute::rawQueryValue(target, "uid"),
                            ServiceRoute::rawQueryValue(target, "filename"),
                            ServiceRoute::rawQueryValue(target, "type")};
    }
    if (path.compare(0, base.size() + 1, base + "/") == 0) {
        const ServiceRoute route = ServiceRoute::parse("/a/b/c" + path.substr(base.size()));
        return UploadTarget{route.arg("uid"), route.arg("filename"), route.arg("type")};
    }
    if (path.size() >= 10 && path.compare(path.size() - 10, 10, "/index.php") == 0) {
        const ServiceRoute route = ServiceRoute::fromTarget(target);
        if (route.action == "home/model/vykupload")
            return UploadTarget{route.arg("uid"), route.arg("filename"), route.arg("type")};
    }
    return std::nullopt;
}

std::size_t WebService::bodyLimit(const std::string& method, const std::string& target)
{
    if (method == "POST") {
        if (const auto upload = uploadTarget(target))
            return upload->type == "1" ? kMaxProjectBytes : kMaxPictureBytes;
        if (target.substr(0, target.find('?')) == "/center/avatar")
            return kMaxAvatarBytes + kMaxFormBytes;  // the picture, its token and the form's parts
    }
    return kMaxFormBytes;
}

void WebService::install(httplib::Server& server)
{
    // "index.php" under the root or under one folder, so that the account and
    // the web server may be given as two base addresses of this one service.
    const std::string index = R"(/+(?:[A-Za-z0-9_-]+/+)?index\.php)";
    postForm(server, index, [this](const httplib::Request& q, httplib::Response& r) {
        dispatchIndex(q, r, true);
    });
    server.Get(index, [this](const httplib::Request& q, httplib::Response& r) {
        dispatchIndex(q, r, false);
    });

    using Handler = void (WebService::*)(const httplib::Request&, httplib::Response&);
    const std::pair<const char*, Handler> posts[] = {
        {"/account/login", &WebService::handleLogin},
        {"/web/login", &WebService::handleLogin},
        {"/web/userinfo", &WebService::handleUserInfo},
        {"/web/models", &WebService::handleModelList},
        {"/web/design", &WebService::handleDesign},
        {"/web/token", &WebService::handleToken},
        {"/web/favorite", &WebService::handleFavourite},
        {"/feedback", &WebService::handleFeedback},
        {"/register", &WebService::handleRegister},
        {"/center/delete", &WebService::handleCentreDelete},
        {"/center/favorite", &WebService::handleCentreFavourite},
        {"/center/avatar", &WebService::handleCentreAvatar},
    };
    for (const auto& p : posts) {
        const Handler h = p.second;
        const auto call = [this, h](const httplib::Request& q, httplib::Response& r) { (this->*h)(q, r); };
        // Pictures come as multipart forms, which the library reads whole.
        if (std::string(p.first) == "/center/avatar")
            server.Post(p.first, call);
        else
            postForm(server, p.first, call);
    }

    postForm(server, R"(/web/modelinfo(?:/(\d+))?)",
             [this](const httplib::Request& q, httplib::Response& r) {
                 handleModelInfo(q, r, q.matches.size() > 1 ? q.matches[1].str() : "");
             });
    postForm(server, R"(/web/upload(/.*)?)", [this](const httplib::Request& q,
                                                    httplib::Response& r) {
        const auto upload = uploadTarget(q.target);
        handleUpload(q, r, upload ? upload->uid : "", upload ? upload->fileKey : "",
                     upload ? upload->type : "");
    });
    server.Get("/register", [this](const httplib::Request& q, httplib::Response& r) {
        handleRegisterPage(q, r);
    });
    server.Get("/center", [this](const httplib::Request& q, httplib::Response& r) {
        handleCentrePage(q, r, ServiceRoute::rawQueryValue(q.target, "token"));
    });
    server.Get(R"(/files/.*)", [this](const httplib::Request& q, httplib::Response& r) {
        staticFiles.serve(q, r);
    });
    // The update and its signature, by these two names only.
    const std::pair<const char*, const char*> updates[] = {
        {R"(/tarvo2_updater\.7z)", "tarvo2_updater.7z"},
        {R"(/tarvo2_updater\.7z\.sig)", "tarvo2_updater.7z.sig"},
    };
    for (const auto& u : updates) {
        const std::string name = u.second;
        server.Get(u.first, [this, name](const httplib::Request& q, httplib::Response& r) {
            updateFiles.serveFixed(q, r, name);
        });
    }
}

void WebService::dispatchIndex(const httplib::Request& req, httplib::Response& res, bool post)
{
    const ServiceRoute route = ServiceRoute::fromTarget(req.target);
    const std::string& a = route.action;

    if (a == "home/article/detail") {
        const std::string id = route.arg("id");
        if (id == kRegisterArticle || id == std::string(kRegisterArticle) + ".html") {
            if (post)
                handleRegister(req, res);
            else
                handleRegisterPage(req, res);
            return;
        }
    } else if (a == "home/ucenter/models") {
        handleCentrePage(req, res, route.arg("token"));
        return;
    } else if (post) {
        if (a == "home/login/login")
            return handleLogin(req, res);
        if (a == "home/ucenter/vykuserinfo")
            return handleUserInfo(req, res);
        if (a == "home/update/get_model_list")
            return handleModelList(req, res);
        if (a == "home/update/get_model_info")
            return handleModelInfo(req, res, route.arg("mid"));
        if (a == "home/model/vykupload")
            return handleUpload(req, res, route.arg("uid"), route.arg("filename"),
                                route.arg("type"));
        if (a == "home/model/vykaddmodel")
            return handleDesign(req, res);
        if (a == "home/ucenter/gettoken")
            return handleToken(req, res);
        if (a == "home/feedback/addfeedback")
            return handleFeedback(req, res);
    } else {
        static const char* const postOnly[] = {
            "home/login/login",         "home/ucenter/vykuserinfo", "home/update/get_model_list",
            "home/update/get_model_info", "home/model/vykupload",   "home/model/vykaddmodel",
            "home/ucenter/gettoken",    "home/feedback/addfeedback"};
        for (const char* p : postOnly) {
            if (a == p) {
                res.status = 405;
                res.set_header("Allow", "POST");
                res.set_content("method not allowed", kText);
                return;
            }
        }
    }
    res.status = 404;
    res.set_content("not found", kText);
}

// ---------------------------------------------------------------- requests

void WebService::handleLogin(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    replyText(res, user ? "1 " + std::to_string(user->id) : "0");
}

void WebService::handleUserInfo(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    JsonObject reply;
    if (!user) {
        reply.add("status", "0");
    } else {
        reply.add("status", "1")
            .add("nickname", user->nickname)
            .add("cover_path", user->coverPath)
            .add("points", user->points)
            .add("reg_time", user->regTime);
    }
    replyJson(res, reply);
}

void WebService::handleModelList(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto type = form->integer("type");
    JsonObject reply;
    if (!user || !type || (*type != 0 && *type != 1)) {
        reply.add("status", "0").add("lists", std::vector<JsonObject>());
        replyJson(res, reply);
        return;
    }
    const auto models = *type == 1 ? db->uploads(user->id) : db->favourites(user->id);
    std::vector<JsonObject> lists;
    for (const auto& m : models) {
        JsonObject item;
        item.add("id", m.id).add("name", m.name);
        lists.push_back(item);
    }
    reply.add("status", "1").add("lists", lists);
    replyJson(res, reply);
}

void WebService::handleModelInfo(const httplib::Request& req, httplib::Response& res,
                                 const std::string& midFromPath)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto mid = FormData::toInteger(midFromPath.empty() ? form->value("mid") : midFromPath);
    auto model = user && mid ? db->model(*mid) : std::nullopt;
    // A model's information is its owner's and its favourers' only.
    if (model && model->owner != user->id) {
        const auto favourites = db->favourites(user->id);
        const bool favoured = std::any_of(favourites.begin(), favourites.end(),
                                          [&](const ModelRecord& m) { return m.id == model->id; });
        if (!favoured)
            model.reset();
    }
    JsonObject reply;
    if (!model) {
        reply.add("status", "0");
    } else {
        reply.add("status", "1")
            .add("date", model->date)
            .add("name", model->name)
            .add("file_path", model->filePath)
            .add("image_path", model->imagePath)
            .add("type", model->owner == user->id ? 1 : 0);
    }
    replyJson(res, reply);
}

std::string WebService::bearerToken(const std::string& authorization)
{
    const std::string value = trimmed(authorization);
    const std::string scheme = "bearer ";
    if (value.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i])
            return {};
    }
    return trimmed(value.substr(scheme.size()));
}

std::string WebService::accountOf(const std::string& header) const
{
    const std::string field = "authorization:";
    for (std::size_t at = header.find("\r\n"); at != std::string::npos;) {
        const std::size_t begin = at + 2;
        const std::size_t end = header.find("\r\n", begin);
        const std::string line = header.substr(begin, end == std::string::npos ? end : end - begin);
        at = end;
        if (line.size() < field.size()
            || !std::equal(field.begin(), field.end(), line.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               }))
            continue;
        const std::string token = bearerToken(line.substr(field.size()));
        if (token.empty() || token.size() > 128)
            return {};
        const auto user = liveTokens.user(PasswordHash::digest(token), now());
        return user ? std::to_string(*user) : std::string();
    }
    return {};
}

std::optional<std::int64_t> WebService::uploader(const httplib::Request& req)
{
    const std::string token = bearerToken(req.get_header_value("Authorization"));
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    return db->tokenUser(PasswordHash::digest(token), now());
}

void WebService::handleUpload(const httplib::Request& req, httplib::Response& res,
                              const std::string& uidText, const std::string& fileKey,
                              const std::string& typeText)
{
    // The file is the whole body; the user's page token comes in the
    // Authorization field, and only the user it names may stage files under
    // that user id. The file waits in the staging corner of the user and the
    // client's address until the design form takes it into the user's
    // models.
    const auto uid = FormData::toInteger(uidText);
    const auto type = FormData::toInteger(typeText);
    if (!uid || !type || (*type != 0 && *type != 1) || !isSafeFileKey(fileKey)) {
        replyText(res, "0");
        return;
    }
    const auto owner = uploader(req);
    if (!owner || *owner != *uid) {
        replyText(res, "0");
        res.status = 403;
        return;
    }
    const bool project = *type == 1;
    const std::size_t limit = project ? kMaxProjectBytes : kMaxPictureBytes;
    if (req.body.empty() || req.body.size() > limit || !db->userById(*uid)) {
        replyText(res, "0");
        return;
    }
    if (!project && !db->modelByKey(*uid, fileKey) && db->modelCount(*uid) >= kModelLimit) {
        replyText(res, "4");
        return;
    }
    // A full corner or area is refused like any other upload: the client
    // shows that the file failed.
    const auto stored = staging.put(*uid, req.remote_addr, fileKey, project, req.body, now());
    replyText(res, stored == StagingArea::Result::Stored ? "1" : "0");
}

void WebService::removeModelFiles(std::int64_t mid, const std::string& keepStem)
{
    std::error_code ec;
    const fs::path dir = fs::path(filesDir) / "models" / std::to_string(mid);
    if (keepStem.empty()) {
        fs::remove_all(dir, ec);
        return;
    }
    std::vector<fs::path> old;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().stem().string() != keepStem)
            old.push_back(entry.path());
    }
    for (const auto& p : old)
        fs::remove_all(p, ec);
}

void WebService::handleDesign(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const std::string key = form->value("filename");
    const std::string name = trimmed(form->value("name"));
    const std::string description = form->value("description");
    const std::int64_t cateId = form->integer("cate_id").value_or(0);
    // A refused form says why by its status; the body stays an integer.
    const auto refuse = [&res](int status, const char* code) {
        replyText(res, code);
        res.status = status;
    };
    if (!user) {
        refuse(403, "0");
        return;
    }
    if (!isSafeFileKey(key) || name.empty() || !isCleanText(name, 128, false) ||
        !isCleanText(description, 4000, true)) {
        refuse(400, "0");
        return;
    }

    // Only what this user sent from this address may be taken.
    const std::string& address = req.remote_addr;
    std::lock_guard<std::mutex> lock(commitMutex);
    std::error_code ec;
    if (!staging.has(user->id, address, key, true, now())) {
        refuse(400, "0");
        return;
    }

    // Crash-safe order: the new files are put in place first, the row is
    // written in one transaction, and the old files go only after it is
    // committed. A crash before the commit leaves at most unused files,
    // never a row without its file.
    const auto existing = db->modelByKey(user->id, key);
    if (!existing && db->modelCount(user->id) >= kModelLimit) {
        refuse(409, "4");
        return;
    }
    db->begin();
    ModelRecord model;
    try {
        if (existing) {
            model = *existing;
        } else {
            model.owner = user->id;
            model.fileKey = key;
            model.name = name;
            model.date = now();
            model.id = db->addModel(model);
            if (model.id <= 0) {
                db->rollback();
                refuse(500, "0");
                return;
            }
        }

        // A fresh file name for every upload: a client resuming an
        // interrupted download of the old file can never append the new one
        // to it.
        const std::string stem = PasswordHash::randomHex(8);
        const std::string folder = "models/" + std::to_string(model.id);
        fs::create_directories(fs::path(filesDir) / folder, ec);
        const fs::path projectFile = fs::path(filesDir) / folder / (stem + ".tvm");
        if (ec || !staging.take(user->id, address, key, true, projectFile.string(), now())) {
            db->rollback();
            refuse(500, "0");
            return;
        }
        model.filePath = "/files/" + folder + "/" + stem + ".tvm";
        const fs::path pictureFile = fs::path(filesDir) / folder / (stem + ".png");
        if (staging.take(user->id, address, key, false, pictureFile.string(), now()))
            model.imagePath = "/files/" + folder + "/" + stem + ".png";
        const std::string filesPrefix = "/files/";
        if (model.imagePath.find("/" + stem + ".") == std::string::npos && existing &&
            existing->imagePath.compare(0, filesPrefix.size(), filesPrefix) == 0) {
            // No new picture: the old one under the new name, as a copy, so
            // that the committed row keeps its own until the new one is in.
            const fs::path oldPicture =
                fs::path(filesDir) / existing->imagePath.substr(filesPrefix.size());
            const fs::path newPicture = fs::path(filesDir) / folder / (stem + ".png");
            fs::create_hard_link(oldPicture, newPicture, ec);
            if (ec)
                fs::copy_file(oldPicture, newPicture, ec);
            model.imagePath = ec ? std::string() : "/files/" + folder + "/" + stem + ".png";
        }

        model.name = name;
        model.description = description;
        model.cateId = cateId;
        model.date = existing ? std::max(now(), existing->date + 1) : model.date;
        db->updateModel(model);
        if (!existing)
            db->addPoints(user->id, kPointsPerModel);
        db->commit();
        removeModelFiles(model.id, stem);
    } catch (...) {
        db->rollback();
        throw;
    }
    replyText(res, std::to_string(model.id));
}

void WebService::handleToken(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    JsonObject reply;
    if (!user) {
        reply.add("status", "0");
    } else {
        const std::string token = PasswordHash::randomHex(24);
        db->purgeTokens(now());
        const std::string digest = PasswordHash::digest(token);
        db->addToken(digest, user->id, now() + kTokenSeconds);
        liveTokens.remember(digest, user->id, now() + kTokenSeconds);
        reply.add("status", "1").add("token", token);
    }
    replyJson(res, reply);
}

void WebService::handleFeedback(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    auto refuse = [&](const std::string& message) {
        JsonObject reply;
        reply.add("status", "-3").add("msg", message);
        replyJson(res, reply);
    };
    const auto user = authenticate(*form, req, res);
    if (!user)
        return refuse("name or password is wrong");
    FeedbackRecord f;
    f.user = user->id;
    f.time = now();
    f.title = form->value("title");
    f.type = form->value("type");
    f.contact = form->value("contact");
    f.content = form->value("content");
    if (trimmed(f.title).empty() || trimmed(f.content).empty())
        return refuse("Please enter a title and a content.");
    if (!isCleanText(f.title, 200, false) || !isCleanText(f.type, 32, false) ||
        !isCleanText(f.contact, 200, false) || !isCleanText(f.content, 10000, true))
        return refuse("The feedback is too long or holds characters that cannot be read.");
    db->addFeedback(f);
    JsonObject reply;
    reply.add("status", "1");
    replyJson(res, reply);
}

void WebService::handleFavourite(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    const auto mid = form->integer("mid");
    JsonObject reply;
    if (!user || !mid || !db->model(*mid)) {
        reply.add("status", "0");
    } else {
        db->setFavourite(user->id, *mid, form->integer("on").value_or(1) != 0);
        reply.add("status", "1");
    }
    replyJson(res, reply);
}

// ---------------------------------------------------------------- pages

void WebService::handleRegisterPage(const httplib::Request&, httplib::Response& res)
{
    replyHtml(res, 200, HtmlPages::registerPage("", "", ""));
}

void WebService::handleRegister(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string name = form->value("username");
    const std::string nickname = form->value("nickname");
    // Every attempt counts, a refused one too (most cost a slow password hash).
    const std::int64_t wait = registrations.take(req.remote_addr, now());
    if (wait > 0) {
        const std::int64_t minutes = (wait + 59) / 60;
        replyHtml(res, 429,
                  HtmlPages::registerPage("Too many registrations from this address. Please try "
                                          "again in " +
                                              std::to_string(minutes) +
                                              (minutes == 1 ? " minute." : " minutes."),
                                          name, nickname));
        res.set_header("Retry-After", std::to_string(wait));
        return;
    }
    if (form->value("password") != form->value("password2")) {
        replyHtml(res, 400, HtmlPages::registerPage("The two passwords differ.", name, nickname));
        return;
    }
    std::string error;
    try {
        error = createUser(name, form->value("password"), nickname, req.remote_addr);
    } catch (const StorageFull& e) {
        std::cerr << "tarvo-webservice: out of space: " << e.what() << std::endl;
        replyHtml(res, 507,
                  HtmlPages::registerPage(std::string("The account was not created: ") +
                                              StorageFull::kMessage + ". Please try again later.",
                                          name, nickname));
        return;
    }
    if (!error.empty()) {
        replyHtml(res, 400, HtmlPages::registerPage(error, name, nickname));
        return;
    }
    replyHtml(res, 200,
              HtmlPages::messagePage("Registered", "The account " + name +
                                                       " is ready. Log in with it in the program."));
}

void WebService::handleCentrePage(const httplib::Request&, httplib::Response& res,
                                  const std::string& token)
{
    const auto uid = tokenOwner(token);
    const auto user = uid ? db->userById(*uid) : std::nullopt;
    if (!user) {
        replyHtml(res, 403,
                  HtmlPages::messagePage("Model centre",
                                         "This link has expired. Open the model centre again "
                                         "from the program."));
        return;
    }
    HtmlPages::CentreData data;
    data.user = *user;
    data.uploads = db->uploads(user->id);
    data.favourites = db->favourites(user->id);
    for (const auto& m : db->latestModels(50)) {
        if (m.owner != user->id)
            data.others.push_back(m);
    }
    data.token = token;
    data.modelLimit = kModelLimit;
    replyHtml(res, 200, HtmlPages::centrePage(data));
}

void WebService::redirectToCentre(httplib::Response& res, const std::string& token)
{
    res.status = 303;
    res.set_header("Location", "/center?token=" + FormData::percentEncode(token));
}

void WebService::handleCentreDelete(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string token = form->value("token");
    const auto uid = tokenOwner(token);
    const auto mid = form->integer("mid");
    if (!uid) {
        replyHtml(res, 403, HtmlPages::messagePage("Model centre", "This link has expired."));
        return;
    }
    if (mid) {
        std::lock_guard<std::mutex> lock(commitMutex);
        const auto model = db->model(*mid);
        if (model && model->owner == *uid) {
            db->deleteModel(model->id);
            removeModelFiles(model->id, "");
        }
    }
    redirectToCentre(res, token);
}

void WebService::handleCentreFavourite(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string token = form->value("token");
    const auto uid = tokenOwner(token);
    const auto mid = form->integer("mid");
    if (!uid) {
        replyHtml(res, 403, HtmlPages::messagePage("Model centre", "This link has expired."));
        return;
    }
    if (mid && db->model(*mid))
        db->setFavourite(*uid, *mid, form->integer("on").value_or(1) != 0);
    redirectToCentre(res, token);
}

void WebService::handleCentreAvatar(const httplib::Request& req, httplib::Response& res)
{
    const std::string token =
        req.has_file("token") ? req.get_file_value("token").content : std::string();
    const auto uid = tokenOwner(token);
    if (!uid) {
        replyHtml(res, 403, HtmlPages::messagePage("Model centre", "This link has expired."));
        return;
    }
    const std::string bytes =
        req.has_file("avatar") ? req.get_file_value("avatar").content : std::string();
    const bool png = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    const bool jpeg = bytes.compare(0, 3, "\xff\xd8\xff") == 0;
    if (bytes.size() > kMaxAvatarBytes || (!png && !jpeg)) {
        replyHtml(res, 400,
                  HtmlPages::messagePage("Model centre",
                                         "The picture must be a PNG or JPEG file of at most 2 MB."));
        return;
    }
    const std::string fileName =
        std::to_string(*uid) + "_" + PasswordHash::randomHex(6) + (png ? ".png" : ".jpg");
    const fs::path target = fs::path(filesDir) / "avatars" / fileName;
    if (!writeFileAtomically(target, bytes)) {
        replyHtml(res, 500, HtmlPages::messagePage("Model centre", "The picture was not saved."));
        return;
    }
    const auto user = db->userById(*uid);
    const std::string oldPrefix = "/files/avatars/";
    if (user && user->coverPath.compare(0, oldPrefix.size(), oldPrefix) == 0) {
        const std::string oldName = user->coverPath.substr(oldPrefix.size());
        if (StaticFiles::isSafeRelativePath(oldName) && oldName.find('/') == std::string::npos) {
            std::error_code ec;
            fs::remove(fs::path(filesDir) / "avatars" / oldName, ec);
        }
    }
    db->setCoverPath(*uid, oldPrefix + fileName);
    redirectToCentre(res, token);
}

}  // namespace ZEL::Web
