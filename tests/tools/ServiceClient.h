#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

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
