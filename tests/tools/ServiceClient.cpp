#include "ServiceClient.h"

#include "LoopbackSocket.h"

#include "tools/webservice/WebService.h"

#include <cstdlib>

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
    for (const LoginReply* guess : {&before, &after}) {
        if (guess->retryAfter.empty() || !guess->credential.empty())
            return ::testing::AssertionFailure() << "the guess was not held: " << describe(*guess);
    }
    if (reply.status != before.status || reply.body != before.body || !reply.credential.empty()
        || reply.retryAfter.empty() || seconds(reply) > seconds(before)
        || seconds(reply) < seconds(after))
        return ::testing::AssertionFailure() << describe(reply) << " where the guesses were told "
                                             << describe(before) << " and " << describe(after);
    return ::testing::AssertionSuccess();
}
