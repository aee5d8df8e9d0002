/*
 * Sets up the web service and routes its requests. The constructor resolves the data folder and
 * makes its private subfolders, then opens the database and loads or makes the device-credential
 * key. It also replays stored sign-ins into the login brake, removes half-written files and sweeps
 * the staging area. install registers the handlers on the httplib server. Most POST routes go
 * through postForm, which reads the body itself under the limit bodyLimit derives from method and
 * target. "index.php" addresses are routed by dispatchIndex on the route's action, and the rest of
 * the file holds the text checks and the bearer-token lookup the handlers use.
 */
#include "tools/webservice/WebService.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/FormData.h"
#include "tools/webservice/HtmlPages.h"
#include "tools/webservice/KeyFile.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/PrivateFolder.h"
#include "tools/webservice/ServiceReply.h"
#include "tools/webservice/ServiceRoute.h"
#include "tools/webservice/StorageFull.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

// The registration page's address in the route form.
const char kRegisterArticle[] = "17";
// The help page's route (HtmlPages::kHelpAddress), with or without ".html".
const char kHelpAction[] = "home/software/index";

// Refuses lead bytes 0x80–0xc1 and 0xf5–0xff, overlong forms, code points above 0x10ffff and
// surrogates. "é" (0xc3 0xa9) decodes to (0x03 << 6) | 0x29 = 0xe9.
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
        // The last continuation byte sits at i + extra and must exist: with n = 2, i = 0 and extra
        // = 2, 2 >= 2 refuses the cut-off sequence.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (cc & 0x3f);
        }
        // 0xe0 0x80 0x80 decodes to 0, below 0x800, so it is overlong; 0xed 0xa0 0x80 decodes to
        // 0xd800, a surrogate. Both are refused.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10ffff)) ||
            (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}


// The file of the device credentials' key in the data folder.
const char kKeyName[] = "device-credential.key";

// The key of the device credentials, kept in the data folder; one of this
// process's own when the folder has no room for it (the credentials handed
// out then count until the service stops).
std::string deviceKey(const fs::path& dataDir)
{
    // Only StorageFull is caught; any other failure from KeyFile passes on and stops construction.
    try {
        return KeyFile::loadOrMake((dataDir / kKeyName).string(),
                                   DeviceCredential::kKeyBytes);
    } catch (const StorageFull& e) {
        std::cerr << "tarvo-webservice: " << e.what()
                  << "; device credentials count until this service stops" << std::endl;
        return DeviceCredential::newKey();
    }
}

}  // namespace

// A user's share of the staging area holds the largest design whole.
static_assert(StagingArea::Limits().bytesPerUser >=
              WebService::kMaxProjectBytes + WebService::kMaxPictureBytes);

// Delegates with default Options.
WebService::WebService(const std::string& dir) : WebService(dir, Options()) {}

WebService::WebService(const std::string& dir, const Options& options)
    // Used by its real path from here on: the folder checked below is the
    // one used, whatever a link on the way is pointed to later.
    : dataDir(PrivateFolder::resolve(dir)),
      filesDir((fs::path(dataDir) / "files").string()),
      stagingDir((fs::path(dataDir) / "staging").string()),
      updatesDir((fs::path(dataDir) / "updates").string()),
      staticFiles(filesDir),
      updateFiles(updatesDir),
      staging(stagingDir, options.staging),
      registrations(options.registrationBurst, options.registrationSeconds,
                    options.registrationsPerDay),
      logins(options.loginBurst, options.loginSeconds, options.credentialSeconds)
{
    // The crypto library is started before anything else that hashes.
    if (!PasswordHash::initialise())
        throw std::runtime_error("the crypto library cannot start");
    for (const fs::path& p : {fs::path(filesDir) / "models", fs::path(filesDir) / "avatars",
                             fs::path(stagingDir), fs::path(updatesDir)}) {
        // A non-empty message from PrivateFolder::make means the folder could not be made;
        // construction stops with it.
        const std::string error = PrivateFolder::make(p.string());
        if (!error.empty())
            throw std::runtime_error(error);
    }
    // Put right what an older version or a hand left open to others; the
    // key is checked by KeyFile, which refuses one others could have read.
    PrivateFolder::secure(dataDir, {kKeyName});
    // The database file is opened only after the folder is secured.
    db = std::make_unique<Database>((fs::path(dataDir) / "tarvo.db").string());
    deviceCredentials =
        std::make_unique<DeviceCredential>(deviceKey(dataDir), LoginBrake::kKnownSeconds);
    // Each stored sign-in's user, address and time is handed to the login brake, so a restart does
    // not forget them.
    for (const Database::SignIn& s : db->signIns())
        logins.know(s.userName, s.address, s.time);
    // Leftovers go first, so the staging sweep that follows works on finished files only.
    removeLeftovers();
    staging.sweep(ServiceReply::now());
    // Made once per run from random text.
    dummyHash = PasswordHash::make(PasswordHash::randomHex(16));
}

WebService::~WebService() = default;

void WebService::removeLeftovers()
{
    // Half-written files of a run that was stopped: never served, never
    // finished.
    std::error_code ec;
    // Matches are gathered first and removed after both walks, so no directory changes while it is
    // being iterated.
    std::vector<fs::path> parts;
    for (const fs::path& root : {fs::path(filesDir), fs::path(stagingDir)}) {
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Any regular file whose name contains kPartMark anywhere counts.
            if (it->is_regular_file(ec)
                && it->path().filename().string().find(CheckedWrite::kPartMark) != std::string::npos)
                parts.push_back(it->path());
        }
        // An error stops only the walk of that root; clearing it lets the next root be walked.
        ec.clear();
    }
    // A failed removal is ignored.
    for (const fs::path& p : parts)
        fs::remove(p, ec);
}

// ---------------------------------------------------------------- checks

bool WebService::isCleanText(const std::string& text, std::size_t maxBytes, bool multiLine)
{
    // The byte limit is checked before the UTF-8 walk. Control characters and DEL are refused,
    // except newline, CR and tab when multiLine.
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
    // 1 to 64 bytes of clean single-line text with no space.
    if (name.empty() || !isCleanText(name, 64, false))
        return false;
    return name.find(' ') == std::string::npos;
}

bool WebService::isSafeFileKey(const std::string& key)
{
    // 1 to 200 characters of letters, digits, '_', '=' or '-'. With no '/' or '.', a key can form
    // no path separator or "..".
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


std::optional<FormData> WebService::readForm(const httplib::Request& req, httplib::Response& res)
{
    // A nullopt result means the 413 reply is already set.
    if (req.body.size() > kMaxFormBytes) {
        res.status = 413;
        res.set_content("request too large", ServiceReply::kText);
        return std::nullopt;
    }
    return FormData::parse(req.body);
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
        // The limit depends on the target, so an upload may exceed kMaxFormBytes.
        const std::size_t limit = WebService::bodyLimit(req.method, req.target);
        // The library's own request, which it lets this handler fill: the
        // body is never copied (the server may have handed it over whole).
        auto& whole = const_cast<httplib::Request&>(req);
        // A body already past the limit is not read further.
        bool tooLarge = whole.body.size() > limit;
        // The reader stops as soon as the body would pass the limit; the lambda returning false
        // ends it.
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
        // A body that failed to arrive gets 400 with no content.
        if (!read) {
            res.status = 400;
            return;
        }
        handler(whole, res);
    });
}

}  // namespace

// Three forms give uid, filename and type: query arguments on "/web/upload", path arguments below
// "/web/upload/", and the "home/model/vykupload" action of an "index.php" address.
std::optional<WebService::UploadTarget> WebService::uploadTarget(const std::string& target)
{
    const std::string path = target.substr(0, target.find('?'));
    const std::string base = "/web/upload";
    if (path == base) {
        return UploadTarget{ServiceRoute::rawQueryValue(target, "uid"),
                            ServiceRoute::rawQueryValue(target, "filename"),
                            ServiceRoute::rawQueryValue(target, "type")};
    }
    // Matching base + "/" keeps "/web/uploadx" out.
    if (path.compare(0, base.size() + 1, base + "/") == 0) {
        // The rest of the path after "/web/upload" is parsed by ServiceRoute::parse behind the
        // fixed segments "/a/b/c", and the arguments are read from the result.
        const ServiceRoute route = ServiceRoute::parse("/a/b/c" + path.substr(base.size()));
        return UploadTarget{route.arg("uid"), route.arg("filename"), route.arg("type")};
    }
    // 10 is the length of "/index.php".
    if (path.size() >= 10 && path.compare(path.size() - 10, 10, "/index.php") == 0) {
        const ServiceRoute route = ServiceRoute::fromTarget(target);
        if (route.action == "home/model/vykupload")
            return UploadTarget{route.arg("uid"), route.arg("filename"), route.arg("type")};
    }
    return std::nullopt;
}

// For a POST upload, type "1" gets kMaxProjectBytes; any other type, missing included, gets
// kMaxPictureBytes. Everything else gets kMaxFormBytes.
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
        // The member pointer is copied into each lambda, so each route calls its own handler.
        const auto call = [this, h](const httplib::Request& q, httplib::Response& r) { (this->*h)(q, r); };
        // Pictures come as multipart forms, which the library reads whole.
        if (std::string(p.first) == "/center/avatar")
            server.Post(p.first, call);
        else
            postForm(server, p.first, call);
    }

    postForm(server, R"(/web/modelinfo(?:/(\d+))?)",
             [this](const httplib::Request& q, httplib::Response& r) {
                 // An absent id group gives an empty string, passed on as the id.
                 handleModelInfo(q, r, q.matches.size() > 1 ? q.matches[1].str() : "");
             });
    postForm(server, R"(/web/upload(/.*)?)", [this](const httplib::Request& q,
                                                    httplib::Response& r) {
        const auto upload = uploadTarget(q.target);
        // When the target matches no upload form, empty uid, key and type are passed to the
        // handler.
        handleUpload(q, r, upload ? upload->uid : "", upload ? upload->fileKey : "",
                     upload ? upload->type : "");
    });
    // The front page, which the program's about box links to.
    server.Get("/", [](const httplib::Request&, httplib::Response& r) {
        ServiceReply::html(r, 200, HtmlPages::homePage());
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
        // name is copied per route, so each lambda serves its own file.
        server.Get(u.first, [this, name](const httplib::Request& q, httplib::Response& r) {
            updateFiles.serveFixed(q, r, name);
        });
    }
}

void WebService::dispatchIndex(const httplib::Request& req, httplib::Response& res, bool post)
{
    const ServiceRoute route = ServiceRoute::fromTarget(req.target);
    const std::string& a = route.action;

    // Article id "17" or "17.html" is the registration page (GET) or registration (POST). Any
    // other id falls through to 404.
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
    } else if (a == kHelpAction || a == std::string(kHelpAction) + ".html") {
        // The help page takes GET only.
        if (post) {
            res.status = 405;
            res.set_header("Allow", "GET");
            res.set_content("method not allowed", ServiceReply::kText);
        } else {
            ServiceReply::html(res, 200, HtmlPages::helpPage());
        }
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
        // A GET of an action that exists only as POST gets 405 with "Allow: POST" instead of 404.
        static const char* const postOnly[] = {
            "home/login/login",         "home/ucenter/vykuserinfo", "home/update/get_model_list",
            "home/update/get_model_info", "home/model/vykupload",   "home/model/vykaddmodel",
            "home/ucenter/gettoken",    "home/feedback/addfeedback"};
        for (const char* p : postOnly) {
            if (a == p) {
                res.status = 405;
                res.set_header("Allow", "POST");
                res.set_content("method not allowed", ServiceReply::kText);
                return;
            }
        }
    }
    // Also reached by unknown POST actions and other article ids.
    res.status = 404;
    res.set_content("not found", ServiceReply::kText);
}

// ---------------------------------------------------------------- requests


std::string WebService::bearerToken(const std::string& authorization)
{
    // The scheme is matched without regard to case and the rest is trimmed: "Bearer  abc " gives
    // "abc". A value of only "bearer" gives an empty token.
    const std::string value = ServiceReply::trimmed(authorization);
    const std::string scheme = "bearer ";
    if (value.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i])
            return {};
    }
    return ServiceReply::trimmed(value.substr(scheme.size()));
}

// Walks the raw header block line by line from the first CRLF, so the first line is skipped. A
// line matches when its lowercased start equals "authorization:", with no space before the colon.
std::string WebService::accountOf(const std::string& header) const
{
    const std::string field = "authorization:";
    for (std::size_t at = header.find("\r\n"); at != std::string::npos;) {
        const std::size_t begin = at + 2;
        const std::size_t end = header.find("\r\n", begin);
        // With no further CRLF, the line runs to the end of the block.
        const std::string line = header.substr(begin, end == std::string::npos ? end : end - begin);
        at = end;
        if (line.size() < field.size()
            || !std::equal(field.begin(), field.end(), line.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               }))
            continue;
        // Only the first Authorization line is used; any result returns at once.
        const std::string token = bearerToken(line.substr(field.size()));
        // An empty token, or one over 128 bytes, is not looked up.
        if (token.empty() || token.size() > 128)
            return {};
        // Tokens are looked up by digest at the current time, and the user comes back as a decimal
        // string.
        const auto user = liveTokens.user(PasswordHash::digest(token), ServiceReply::now());
        return user ? std::to_string(*user) : std::string();
    }
    return {};
}


}  // namespace ZEL::Web
