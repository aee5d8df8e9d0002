/*
 * Registers accounts and checks passwords. createUser validates the name, password and nickname
 * before the slow hash is paid for, then hands the checked password to the login brake.
 * authenticate is the gate that the login, user-information, token and feedback handlers each run
 * on their form: it looks the name up, keeps a device credential only when it is valid for that
 * user, and lets LoginBrake decide whether the hash runs. Page tokens are stored only as digests,
 * and tokenOwner finds their owner by the same digest. Registration passes RegistrationBrake
 * before any account is made.
 */
#include "tools/webservice/WebService.h"

#include "tools/webservice/FormData.h"
#include "tools/webservice/HtmlPages.h"
#include "tools/webservice/JsonObject.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/ServiceReply.h"
#include "tools/webservice/StorageFull.h"

#include <httplib.h>

#include <iostream>

// Accounts and sign-in: registration, the password check that every signed-in
// request passes, user information, page tokens and feedback.

namespace ZEL::Web {

namespace {

// A wait in seconds as the register page says it: whole minutes, rounded
// up, or whole hours from two hours on.
std::string waitText(std::int64_t seconds)
{
    // Seconds are rounded up to whole minutes, so 61 s reads as 2 minutes.
    const std::int64_t minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
    // From 120 minutes on, the minutes are rounded up again to hours: 7200 s is 120 minutes and
    // reads as 2 hours, while 7201 s is 121 minutes and reads as (121 + 59) / 60 = 3 hours.
    return std::to_string((minutes + 59) / 60) + " hours";
}

}  // namespace

std::string WebService::createUser(const std::string& name, const std::string& password,
                                   const std::string& nickname, const std::string& client)
{
    if (!isValidUserName(name))
        return "The user name must be 1 to 64 characters without blanks.";
    if (password.empty() || password.size() > 128)
        return "The password must be 1 to 128 characters.";
    // An empty or blank nickname falls back to the user name; any other nickname is stored
    // trimmed.
    const std::string nick = ServiceReply::trimmed(nickname).empty() ? name : ServiceReply::trimmed(nickname);
    if (!isCleanText(nick, 64, false))
        return "The nickname must be at most 64 characters.";
    // A taken name is found before the slow hash, so it costs no hashing; an id of 0 from addUser
    // is still answered as taken, for a name that was taken between the two steps.
    if (db->userByName(name))
        return "This user name is taken.";
    // The hash is made for the asking address; an empty result is answered as a busy service, and
    // nothing is stored.
    const std::string hash = PasswordHash::make(password, client);
    if (hash.empty())
        return "The service is busy; please try again.";
    const std::int64_t id = db->addUser(name, hash, nick, ServiceReply::now());
    if (id == 0)
        return "This user name is taken.";
    // The new account's first sign-in needs no second slow check.
    logins.remember({id, hash}, password, ServiceReply::now());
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
        // The error counts only if the account is still missing afterwards. If another service
        // made it meanwhile, its password is checked below like that of any existing account.
        const std::string error = createUser(name, password, name);
        user = db->userByName(name);
        if (!user)
            return error;
        if (error.empty())
            return {};  // made here: its password is taken already
    }
    // A password that is not the account's is not remembered, yet the call still reports success.
    if (PasswordHash::verify(user->passwordHash, password))
        logins.remember({user->id, user->passwordHash}, password, ServiceReply::now());
    return {};
}

std::optional<UserRecord> WebService::authenticate(const FormData& form,
                                                  const httplib::Request& req,
                                                  httplib::Response& res)
{
    LoginBrake::Attempt attempt;
    attempt.name = form.value("username");
    attempt.password = form.value("password");
    // A name no account can have is not looked at (nor kept by a brake).
    if (!isValidUserName(attempt.name) || attempt.password.empty()
        || attempt.password.size() > 1024)
        return std::nullopt;
    attempt.address = req.remote_addr;
    const std::int64_t now = ServiceReply::now();
    // A device credential is looked at only for a known name. It is kept only when isValid accepts
    // it for this user at this moment; otherwise attempt.device stays empty.
    const auto user = db->userByName(attempt.name);
    std::optional<LoginBrake::Account> account;
    if (user) {
        account = LoginBrake::Account{user->id, user->passwordHash};
        // Another account's credential, or one no longer good, counts as none.
        const std::string device = form.value(kDeviceField);
        if (!device.empty() && deviceCredentials->isValid(device, user->id, now))
            attempt.device = device;
    }
    // LoginBrake decides whether the callback runs. An unknown name is checked against dummyHash,
    // so it takes as long as a real one.
    const LoginBrake::Verdict verdict =
        logins.check(attempt, account ? &*account : nullptr, now, [&] {
            return PasswordHash::verify(user ? user->passwordHash : dummyHash, attempt.password,
                                        attempt.address);
        });
    // Retry-After is set whenever the verdict carries a wait, whether or not the attempt was
    // accepted.
    if (verdict.wait > 0)
        res.set_header("Retry-After", std::to_string(verdict.wait));
    if (!verdict.accepted)
        return std::nullopt;
    if (verdict.keep) {
        // For the next run; a folder too full to keep it refuses no sign-in.
        try {
            db->noteSignIn(user->id, attempt.address, now);
        } catch (const std::exception& e) {
            std::cerr << "tarvo-webservice: a sign-in was not kept: " << e.what() << std::endl;
        }
    }
    return user;
}

std::optional<std::int64_t> WebService::tokenOwner(const std::string& token)
{
    // Only a digest is stored, so the lookup hashes the given text. Empty tokens and tokens over
    // 128 characters are refused before any hashing.
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    return db->tokenUser(PasswordHash::digest(token), ServiceReply::now());
}

void WebService::handleLogin(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const auto user = authenticate(*form, req, res);
    // The reply's body is what every server of this kind answers; the
    // credential goes beside it, for clients that know it.
    if (user)
        res.set_header(kDeviceHeader, deviceCredentials->handOut(user->id, ServiceReply::now()));
    // The body is "1 <id>" on success and "0" otherwise. Each accepted login gets a fresh device
    // credential.
    ServiceReply::text(res, user ? "1 " + std::to_string(user->id) : "0");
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
    ServiceReply::json(res, reply);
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
        // Expired tokens are purged on every issue. The digest alone goes into the database and
        // into liveTokens, both with an expiry kTokenSeconds (3600 s) ahead; the plain token is
        // given only to the client.
        db->purgeTokens(ServiceReply::now());
        const std::string digest = PasswordHash::digest(token);
        db->addToken(digest, user->id, ServiceReply::now() + kTokenSeconds);
        liveTokens.remember(digest, user->id, ServiceReply::now() + kTokenSeconds);
        reply.add("status", "1").add("token", token);
    }
    ServiceReply::json(res, reply);
}

void WebService::handleFeedback(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    // Every refusal is answered with status "-3" and a message.
    auto refuse = [&](const std::string& message) {
        JsonObject reply;
        reply.add("status", "-3").add("msg", message);
        ServiceReply::json(res, reply);
    };
    const auto user = authenticate(*form, req, res);
    if (!user)
        return refuse("name or password is wrong");
    FeedbackRecord f;
    f.user = user->id;
    f.time = ServiceReply::now();
    f.title = form->value("title");
    f.type = form->value("type");
    f.contact = form->value("contact");
    f.content = form->value("content");
    // Title and content must not be blank after trimming; type and contact may be empty.
    if (ServiceReply::trimmed(f.title).empty() || ServiceReply::trimmed(f.content).empty())
        return refuse("Please enter a title and a content.");
    // Limits are in bytes: title 200, type 32, contact 200, content 10000. Only the content may
    // hold line breaks and tabs.
    if (!isCleanText(f.title, 200, false) || !isCleanText(f.type, 32, false) ||
        !isCleanText(f.contact, 200, false) || !isCleanText(f.content, 10000, true))
        return refuse("The feedback is too long or holds characters that cannot be read.");
    db->addFeedback(f);
    JsonObject reply;
    reply.add("status", "1");
    ServiceReply::json(res, reply);
}

void WebService::handleRegisterPage(const httplib::Request&, httplib::Response& res)
{
    ServiceReply::html(res, 200, HtmlPages::registerPage("", "", ""));
}

void WebService::handleRegister(const httplib::Request& req, httplib::Response& res)
{
    const auto form = readForm(req, res);
    if (!form)
        return;
    const std::string name = form->value("username");
    const std::string nickname = form->value("nickname");
    // The attempt is counted before the form is checked, so broken forms count too. A wait answers
    // 429 and puts the name and nickname back into the page.
    const std::int64_t wait = registrations.take(req.remote_addr, ServiceReply::now());
    if (wait > 0) {
        ServiceReply::html(res, 429,
                  HtmlPages::registerPage("Too many registrations from this address. Please try "
                                          "again in " + waitText(wait) + ".",
                                          name, nickname));
        res.set_header("Retry-After", std::to_string(wait));
        return;
    }
    // Each refusal after this point tells the brake that no account was made.
    const auto refuse = [&](int status, const std::string& message) {
        registrations.noAccount(req.remote_addr);
        ServiceReply::html(res, status, HtmlPages::registerPage(message, name, nickname));
    };
    // The two passwords are compared first, so a mismatch costs no hash.
    if (form->value("password") != form->value("password2"))
        return refuse(400, "The two passwords differ.");
    std::string error;
    try {
        error = createUser(name, form->value("password"), nickname, req.remote_addr);
    } catch (const StorageFull& e) {
        std::cerr << "tarvo-webservice: out of space: " << e.what() << std::endl;
        return refuse(507, std::string("The account was not created: ") + StorageFull::kMessage
                               + ". Please try again later.");
    }
    if (!error.empty())
        return refuse(400, error);
    ServiceReply::html(res, 200,
              HtmlPages::messagePage("Registered", "The account " + name +
                                                       " is ready. Log in with it in the program."));
}

}  // namespace ZEL::Web
