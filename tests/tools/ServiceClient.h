#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

// The body of a form holding fields in their order, each value
// percent-encoded ("name=a%20b&pw=x").
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

// A form POST to the web service on 127.0.0.1:port from source (a loopback
// address, as another machine's request would come), waiting up to 30 s for
// the reply.
httplib::Result postForm(int port, const std::string& path, const httplib::Params& form,
                         const std::string& source = "127.0.0.1");

// A login's outcome as a client sees it: the reply's status, body,
// Retry-After and device credential headers ("" when absent; status -1 and
// body "no reply" when none came).
struct LoginReply {
    int status = -1;
    std::string body = "no reply";
    std::string retryAfter;
    std::string credential;

    bool accepted() const { return body.rfind("1 ", 0) == 0; }
};

// Signs in on the login route with name and password, and the device
// credential when one is given.
LoginReply logIn(int port, const std::string& name, const std::string& password,
                 const std::string& credential = {}, const std::string& source = "127.0.0.1");

// Whether reply is what a wrong password held by a brake was told just
// before and just after it: the same status and body, no credential, and a
// Retry-After between theirs (a wait only counts down meanwhile).
::testing::AssertionResult toldLikeAHeldGuess(const LoginReply& before, const LoginReply& reply,
                                             const LoginReply& after);

// A user's way through the service as the program and the browser take it:
// registered on the registration form, signed in (the reply "1 <id>"
// gives the user id, 0 when it failed), a page token, raw uploads that wait
// in the staging area and the design form that publishes them.
long long registerAndSignIn(int port, const std::string& name, const std::string& password);
std::string pageToken(int port, const std::string& name, const std::string& password);
httplib::Result uploadToStaging(int port, long long uid, const std::string& token,
                                const std::string& key, bool project, const std::string& bytes);
httplib::Result sendDesign(int port, const std::string& name, const std::string& password,
                           const std::string& key, const std::string& title);
// A field of a model's information ("file_path", "image_path", ...) as its
// owner is told it; "" when there is none.
std::string modelField(int port, const std::string& name, const std::string& password,
                       long long mid, const std::string& field);
