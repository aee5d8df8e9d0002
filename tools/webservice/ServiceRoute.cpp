/*
 * Turns a raw request target into a ServiceRoute. rawQueryValue finds the first query field with
 * the key and decodes its value. fromTarget passes the "s" value to parse. parse splits it on "/"
 * into a lowercase three-name action and key/value args.
 */
#include "tools/webservice/ServiceRoute.h"

#include "tools/webservice/FormData.h"

#include <vector>

namespace ZEL::Web {

namespace {

// Only ASCII letters change; other bytes pass through as they are.
std::string lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string ServiceRoute::rawQueryValue(const std::string& target, const std::string& key)
{
    const std::size_t question = target.find('?');
    if (question == std::string::npos)
        return {};
    const std::string query = target.substr(question + 1);
    std::size_t pos = 0;
    // Using "<=" lets a trailing empty pair be visited; pos then passes size and the loop ends.
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(pos, end - pos);
        const std::size_t eq = pair.find('=');
        // The key is compared after decoding, and a pair with no "=" never matches.
        if (eq != std::string::npos && FormData::percentDecode(pair.substr(0, eq), false) == key)
            return FormData::percentDecode(pair.substr(eq + 1), false);
        pos = end + 1;
    }
    return {};
}

ServiceRoute ServiceRoute::fromTarget(const std::string& target)
{
    return parse(rawQueryValue(target, "s"));
}

ServiceRoute ServiceRoute::parse(const std::string& route)
{
    std::vector<std::string> segments;
    std::size_t pos = 0;
    // Empty segments are skipped, so a leading "/" or a doubled "//" changes nothing.
    while (pos <= route.size()) {
        std::size_t end = route.find('/', pos);
        if (end == std::string::npos)
            end = route.size();
        if (end > pos)
            segments.push_back(route.substr(pos, end - pos));
        pos = end + 1;
    }

    ServiceRoute result;
    // With fewer than three names, both action and args stay empty.
    if (segments.size() < 3)
        return result;
    result.action = lower(segments[0]) + "/" + lower(segments[1]) + "/" + lower(segments[2]);
    // "/Home/Update/get_model_info/mid/7/x" gives action "home/update/get_model_info" and args
    // mid=7, x="". With emplace, a repeated key keeps its first value.
    for (std::size_t i = 3; i < segments.size(); i += 2) {
        const std::string key = lower(segments[i]);
        const std::string val = i + 1 < segments.size() ? segments[i + 1] : std::string();
        result.args.emplace(key, val);
    }
    return result;
}

std::string ServiceRoute::arg(const std::string& key) const
{
    const auto it = args.find(key);
    // A missing key and an empty value both give "".
    return it == args.end() ? std::string() : it->second;
}

}  // namespace ZEL::Web
