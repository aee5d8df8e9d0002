#pragma once

#include "tools/webservice/Database.h"
#include "tools/webservice/DeviceCredential.h"
#include "tools/webservice/LiveTokens.h"
#include "tools/webservice/LoginBrake.h"
#include "tools/webservice/RegistrationBrake.h"
#include "tools/webservice/StagingArea.h"
#include "tools/webservice/StaticFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ZEL::Web {

class FormData;
class ServiceRoute;

// The program's web service: accounts, user information, model lists and
// model information, design uploads, page tokens, feedback, the registration
// and model-centre pages, and the static files of models and pictures.
//
// Everything lives in one data folder, the service's account's alone (see
// PrivateFolder; every file there is opened through RegularFile): the
// database "tarvo.db", the key of the device credentials
// "device-credential.key" (see KeyFile), the served files under "files/"
// (models/<id>/ and avatars/) and uploads that wait for their design form
// under "staging/" (see StagingArea). The program's update, the archive
// "tarvo2_updater.7z" and its signature "tarvo2_updater.7z.sig", is served
// from "updates/" under those two names only.
//
// The routes are served by what they are about: WebService.cpp routes the
// requests and holds the checks they share, WebServiceAccounts.cpp accounts
// and sign-in, WebServiceDesigns.cpp designs and staging, WebServiceCentre.cpp
// the model centre.
class WebService {
public:
    // Limits on what the service accepts.
    static constexpr std::size_t kMaxFormBytes = 64 * 1024;
    static constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;
    static constexpr std::size_t kMaxProjectBytes = 64 * 1024 * 1024;
    static constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;
    static constexpr std::size_t kMaxPayloadBytes = kMaxProjectBytes + 64 * 1024;
    static constexpr std::int64_t kModelLimit = 10;
    static constexpr std::int64_t kTokenSeconds = 3600;
    static constexpr std::int64_t kPointsPerModel = 10;

    // A sign-in accepted on the login route hands the client a device
    // credential (see DeviceCredential) in this header of its reply; every
    // form that carries a user's name and password may carry it back in this
    // field, and the login brake then holds it only for the failures made
    // with its account's credentials.
    static constexpr const char* kDeviceHeader = "X-Device-Credential";
    static constexpr const char* kDeviceField = "device_credential";

    // What may be set when the service starts.
    struct Options {
        // Registrations from one client address: this many attempts at
        // once, then one more every registrationSeconds; and
        // registrationsPerDay accounts at once, then that many a day (see
        // RegistrationBrake).
        int registrationBurst = 60;
        std::int64_t registrationSeconds = 10;
        int registrationsPerDay = 60;
        // Failed logins of one user name (from one client address, and
        // from addresses it has not signed in from) and made with the device
        // credentials of one account: this many at once, then one more every loginSeconds;
        // of one client address five times as many, one more every sixth of
        // that time (see LoginBrake).
        int loginBurst = 10;
        std::int64_t loginSeconds = 6;
        // How long an accepted password is taken again without the slow
        // hash (0: never).
        std::int64_t credentialSeconds = 600;
        StagingArea::Limits staging;
    };

    // Creates the data folder's layout (private from its creation), closes
    // the folder and everything in it to other accounts (PrivateFolder::secure),
    // opens the database and reads the device credentials' key (made when
    // missing; a key of this process when the folder has no room for it);
    // throws std::runtime_error, naming the file, when it cannot, when the
    // folder holds what cannot be put right (another account's file, a
    // named pipe, a link, ...), and when the key there is not its owner's
    // secret (KeyFile).
    WebService(const std::string& dataDir, const Options& options);
    explicit WebService(const std::string& dataDir);
    ~WebService();

    // Creates an account; returns an empty text on success, else the reason.
    // client names the address asking, which shares the hashing with others.
    std::string createUser(const std::string& name, const std::string& password,
                           const std::string& nickname, const std::string& client = {});
    bool hasUser(const std::string& name);
    // The account of a name given when the service starts (a demo account):
    // made unless it is there (another service starting on the same data
    // folder may make it at the same moment), and its password, when it is
    // the account's, taken as checked (by whichever service made it), so
    // that its first sign-in costs no slow hash. Returns an empty text, else
    // why the account could not be made.
    std::string provideUser(const std::string& name, const std::string& password);

    // Registers every address of the service on server. Each POST body is
    // bounded by bodyLimit as it is read.
    void install(httplib::Server& server);

    // The most body bytes a request may carry, by method and raw target: a
    // design file or picture for the upload address (by its type), a picture
    // form for the avatar, a form for everything else.
    static std::size_t bodyLimit(const std::string& method, const std::string& target);

    // The user id, in decimal, of the page token that a request's header
    // (its request line and fields) carries as "Authorization: Bearer
    // <token>", when this process has handed the token out and it is still
    // live; "" otherwise (the handlers ask the database). Never waits for
    // the database: for GuardedServer::setAccountOf.
    std::string accountOf(const std::string& header) const;
    // The token of an Authorization field's value "Bearer <token>"; "" for
    // any other value.
    static std::string bearerToken(const std::string& authorization);

    // What an upload address names, in its path form
    // ("/web/upload/uid/<n>/filename/<key>/type/<t>"), its query form
    // ("/web/upload?uid=..&filename=..&type=..") or as an "index.php" route;
    // nothing for another address.
    struct UploadTarget {
        std::string uid;
        std::string fileKey;
        std::string type;
    };
    static std::optional<UploadTarget> uploadTarget(const std::string& target);

    // A user name: 1 to 64 bytes of UTF-8 without blanks or control
    // characters (a remembered user is stored as name, blank, password).
    static bool isValidUserName(const std::string& name);
    // Valid UTF-8 of at most maxBytes without control characters; line
    // breaks and tabs only when multiLine.
    static bool isCleanText(const std::string& text, std::size_t maxBytes, bool multiLine);
    // The encoded file name of an upload: 1 to 200 of A-Z a-z 0-9 _ = -.
    static bool isSafeFileKey(const std::string& key);

private:
    void dispatchIndex(const httplib::Request& req, httplib::Response& res, bool post);

    void handleLogin(const httplib::Request& req, httplib::Response& res);
    void handleUserInfo(const httplib::Request& req, httplib::Response& res);
    void handleModelList(const httplib::Request& req, httplib::Response& res);
    void handleModelInfo(const httplib::Request& req, httplib::Response& res,
                         const std::string& midFromPath);
    void handleUpload(const httplib::Request& req, httplib::Response& res, const std::string& uid,
                      const std::string& fileKey, const std::string& type);
    void handleDesign(const httplib::Request& req, httplib::Response& res);
    void handleToken(const httplib::Request& req, httplib::Response& res);
    void handleFeedback(const httplib::Request& req, httplib::Response& res);
    void handleFavourite(const httplib::Request& req, httplib::Response& res);
    void handleRegisterPage(const httplib::Request& req, httplib::Response& res);
    void handleRegister(const httplib::Request& req, httplib::Response& res);
    void handleCentrePage(const httplib::Request& req, httplib::Response& res,
                          const std::string& token);
    void handleCentreDelete(const httplib::Request& req, httplib::Response& res);
    void handleCentreFavourite(const httplib::Request& req, httplib::Response& res);
    void handleCentreAvatar(const httplib::Request& req, httplib::Response& res);

    // The form of a POST body; nothing (and a 413 reply) when it is too big.
    std::optional<FormData> readForm(const httplib::Request& req, httplib::Response& res);
    // The user whose name and password the form carries (and with them a
    // device credential, when it does). Which checks run is LoginBrake's
    // rule; when a brake holds, nothing is checked and res gets a
    // Retry-After header.
    std::optional<UserRecord> authenticate(const FormData& form, const httplib::Request& req,
                                           httplib::Response& res);
    // The user of a live page token.
    std::optional<std::int64_t> tokenOwner(const std::string& token);
    // The user whose page token an upload's Authorization field carries.
    std::optional<std::int64_t> uploader(const httplib::Request& req);
    // The user of a model-centre form's page token; nothing, and res the
    // "link has expired" page, when the token is not live.
    std::optional<std::int64_t> centreUser(const std::string& token, httplib::Response& res);
    void redirectToCentre(httplib::Response& res, const std::string& token);

    void removeModelFiles(std::int64_t mid, const std::string& keepStem);
    // Removes the files an interrupted write left behind (CheckedWrite).
    void removeLeftovers();

    std::string dataDir;
    std::string filesDir;
    std::string stagingDir;
    std::string updatesDir;
    std::unique_ptr<Database> db;
    std::unique_ptr<DeviceCredential> deviceCredentials;
    StaticFiles staticFiles;
    StaticFiles updateFiles;
    StagingArea staging;
    RegistrationBrake registrations;
    LiveTokens liveTokens;
    LoginBrake logins;
    std::string dummyHash;  // checked for unknown names so they cost the same time
    std::mutex commitMutex;
};

}  // namespace ZEL::Web
