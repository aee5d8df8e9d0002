#pragma once

#include <map>
#include <string>

namespace ZEL::Web {

// The route of an "index.php" address: the value of its "s" query field,
// "/Module/Controller/action" followed by key/value segments, as in
// "/Home/Update/get_model_info/mid/7". The three names compare without case;
// the values keep theirs.
class ServiceRoute {
public:
    // Reads the route from a raw request target ("/index.php?s=/Home/...").
    // The "s" value runs to the next "&" and may itself hold "=" (Base64
    // names do), so it is not split there.
    static ServiceRoute fromTarget(const std::string& target);
    // Reads a route text such as "/Home/Login/login".
    static ServiceRoute parse(const std::string& route);

    // The value of the first query field named key in a raw request target,
    // everything after its first "=" up to the next "&", percent-decoded
    // ("+" stays). Empty when missing.
    static std::string rawQueryValue(const std::string& target, const std::string& key);

    // "home/login/login": the three names, lower case, joined by "/".
    std::string action;
    // Key/value segments after the three names; keys in lower case.
    std::map<std::string, std::string> args;

    std::string arg(const std::string& key) const;
};

}  // namespace ZEL::Web
