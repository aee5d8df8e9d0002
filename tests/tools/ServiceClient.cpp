/*
 * Helpers that tests use to reach the service over HTTP on 127.0.0.1. postForm() is the shared
 * path: most calls build a form, post it with a 30 s read timeout and pick fields out of the
 * reply. A missing reply becomes an empty string, 0 or a default LoginReply rather than an error.
 * toldLikeAHeldGuess() compares three login replies to check that a middle one is answered exactly
 * like the held guesses around it.
 */
#include "ServiceClient.h"

#include "LoopbackSocket.h"

#include "tools/webservice/FormData.h"
#include "tools/webservice/WebService.h"

#include <cstdlib>
#include <regex>

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& f : fields) {
        // Only the values pass through percentEncode; the names go in as they are. An empty list
        // gives an empty body.
        body += (body.empty() ? "" : "&") + f.first + "="
                + ZEL::Web::FormData::percentEncode(f.second);
    }
    return body;
}

httplib::Result postForm(int port, const std::string& path, const httplib::Params& form,
                         const std::string& source)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    connectClientFrom(client, source);
    return client.Post(path.c_str(), form);
}

LoginReply logIn(int port, const std::string& name, const std::string& password,
                 const std::string& credential, const std::string& source)
{
    httplib::Params form{{"username", name}, {"password", password}};
    // The device credential is sent only when one is given, so an empty string means a login
    // without it.
    if (!credential.empty())
        form.emplace(ZEL::Web::WebService::kDeviceField, credential);
    const auto r = postForm(port, "/web/login", form, source);
    LoginReply reply;
    if (r) {
        reply.status = r->status;
        reply.body = r->body;
        reply.retryAfter = r->get_header_value("Retry-After");
        reply.credential = r->get_header_value(ZEL::Web::WebService::kDeviceHeader);
    }
    return reply;
}

::testing::AssertionResult toldLikeAHeldGuess(const LoginReply& before, const LoginReply& reply,
                                             const LoginReply& after)
{
    const auto seconds = [](const LoginReply& r) { return std::atol(r.retryAfter.c_str()); };
    const auto describe = [&](const LoginReply& r) {
        return std::to_string(r.status) + " \"" + r.body + "\" Retry-After \"" + r.retryAfter
               + "\" credential \"" + r.credential + "\"";
    };
    // The guesses on either side must both carry Retry-After and no credential, or the comparison
    // has nothing to hold the reply to.
    for (const LoginReply* guess : {&before, &after}) {
        if (guess->retryAfter.empty() || !guess->credential.empty())
            return ::testing::AssertionFailure() << "the guess was not held: " << describe(*guess);
    }
    // The reply must look like the earlier guess and wait no longer than it did, and no less than
    // the later one. With before 30 s and after 28 s, a reply of 29 passes and 31 fails. Text that
    // is not a number reads as 0.
    if (reply.status != before.status || reply.body != before.body || !reply.credential.empty()
        || reply.retryAfter.empty() || seconds(reply) > seconds(before)
        || seconds(reply) < seconds(after))
        return ::testing::AssertionFailure() << describe(reply) << " where the guesses were told "
                                             << describe(before) << " and " << describe(after);
    return ::testing::AssertionSuccess();
}

namespace {

std::string firstMatch(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    // Gives capture group 1 of the first match, or "" when nothing matches or the pattern has no
    // group.
    return std::regex_search(text, m, std::regex(pattern)) && m.size() > 1 ? m[1].str()
                                                                          : std::string();
}

}  // namespace

long long registerAndSignIn(int port, const std::string& name, const std::string& password)
{
    const auto made = postForm(port, "/register", {{"username", name},
                                                   {"nickname", name},
                                                   {"password", password},
                                                   {"password2", password}});
    if (!made || made->status != 200)
        return 0;
    const LoginReply login = logIn(port, name, password);
    // atoll reads the digits starting at the body's third character and stops at the first
    // non-digit. Any failure along the way gives 0.
    return login.accepted() ? std::atoll(login.body.c_str() + 2) : 0;
}

std::string pageToken(int port, const std::string& name, const std::string& password)
{
    const auto r = postForm(port, "/web/token", {{"username", name}, {"password", password}});
    // Only a lowercase hex value of a "token" field is taken. Anything else gives "".
    return r ? firstMatch(r->body, R"re("token":"([0-9a-f]+)")re") : std::string();
}

httplib::Result uploadToStaging(int port, long long uid, const std::string& token,
                                const std::string& key, bool project, const std::string& bytes)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const std::string path = "/web/upload/uid/" + std::to_string(uid) + "/filename/" + key
                             + "/type/" + (project ? "1" : "0");
    // Unlike postForm(), no source address is bound here. The bytes go raw as
    // application/octet-stream under the bearer token, with type 1 for a project and 0 otherwise.
    return client.Post(path.c_str(), {{"Authorization", "Bearer " + token}}, bytes,
                       "application/octet-stream");
}

httplib::Result sendDesign(int port, const std::string& name, const std::string& password,
                           const std::string& key, const std::string& title)
{
    return postForm(port, "/web/design", {{"username", name},
                                          {"password", password},
                                          {"filename", key},
                                          {"name", title},
                                          {"cate_id", "0"},
                                          {"description", ""}});
}

std::string modelField(int port, const std::string& name, const std::string& password,
                       long long mid, const std::string& field)
{
    const auto r = postForm(port, "/web/modelinfo/" + std::to_string(mid),
                            {{"username", name}, {"password", password}});
    // field is put into the regex unescaped, so any regex characters in it take effect. Only a
    // quoted value without inner quotes matches, so a number value gives "".
    return r ? firstMatch(r->body, "\"" + field + "\":\"([^\"]*)\"") : std::string();
}
