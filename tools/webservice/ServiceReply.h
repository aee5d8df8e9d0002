#pragma once

#include <cstdint>
#include <string>

namespace httplib {
struct Response;
}  // namespace httplib

namespace ZEL::Web {

class JsonObject;

// How the service's handlers answer, and the small helpers they share.
class ServiceReply {
public:
    static constexpr const char* kText = "text/plain; charset=utf-8";
    static constexpr const char* kJson = "application/json; charset=utf-8";
    static constexpr const char* kHtml = "text/html; charset=utf-8";

    // 200 with text, a JSON object or a page; html takes its status.
    static void text(httplib::Response& res, const std::string& text);
    static void json(httplib::Response& res, const JsonObject& object);
    static void html(httplib::Response& res, int status, const std::string& html);

    // The field of a refusal that says why, in words a client can tell
    // apart (the body keeps what older clients read, an integer say), and
    // its values.
    static constexpr const char* kReasonField = "Refusal-Reason";
    static constexpr const char* kStagingFull = "staging-full";      // the staging area is full
    static constexpr const char* kStagingShare = "staging-share";    // the user's share of it is
    static constexpr const char* kProjectMissing = "project-missing";  // no staged project to publish
    static constexpr const char* kPictureMissing = "picture-missing";  // its picture was sent and is gone
    // text with status and, when given, reason in kReasonField.
    static void refuse(httplib::Response& res, int status, const std::string& text,
                       const char* reason = nullptr);

    // Seconds of Unix time now.
    static std::int64_t now();
    // text without its leading and trailing blanks, tabs and line breaks.
    static std::string trimmed(const std::string& text);
};

}  // namespace ZEL::Web
