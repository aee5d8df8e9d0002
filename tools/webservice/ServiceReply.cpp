/*
 * Fills an httplib response with a status, a body and its content type for the service's handlers.
 * It also supplies two small helpers: the current Unix second, and a string with its edge blanks
 * trimmed.
 */
#include "tools/webservice/ServiceReply.h"

#include "tools/webservice/JsonObject.h"

#include <httplib.h>

#include <ctime>

namespace ZEL::Web {

// Always 200; failures go through refuse or html, which take a status.
void ServiceReply::text(httplib::Response& res, const std::string& text)
{
    res.status = 200;
    res.set_content(text, kText);
}

void ServiceReply::json(httplib::Response& res, const JsonObject& object)
{
    res.status = 200;
    res.set_content(object.text(), kJson);
}

void ServiceReply::html(httplib::Response& res, int status, const std::string& html)
{
    res.status = status;
    res.set_content(html, kHtml);
}

void ServiceReply::refuse(httplib::Response& res, int status, const std::string& text,
                          const char* reason)
{
    res.status = status;
    res.set_content(text, kText);
    // With no reason, only the status and text body tell the client why.
    if (reason)
        res.set_header(kReasonField, reason);
}

std::int64_t ServiceReply::now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string ServiceReply::trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    // For "  ab \n", a is 2 and b is 3, so the result is substr(2, 2), "ab".
    const std::size_t a = text.find_first_not_of(blanks);
    // An empty string or one of blanks only gives an empty result.
    if (a == std::string::npos)
        return {};
    const std::size_t b = text.find_last_not_of(blanks);
    return text.substr(a, b - a + 1);
}

}  // namespace ZEL::Web
