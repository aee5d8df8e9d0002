#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZEL::Web {

// A JSON object built member by member, in insertion order. Numbers go out
// as decimal strings, which is how the program reads every integer.
class JsonObject {
public:
    JsonObject& add(const std::string& key, const std::string& value);
    JsonObject& add(const std::string& key, long long value);
    JsonObject& add(const std::string& key, const std::vector<JsonObject>& array);

    bool has(const std::string& key) const;
    std::string text() const;

    // A JSON string literal with quotes; the text must be valid UTF-8.
    static std::string quote(const std::string& text);

private:
    std::vector<std::pair<std::string, std::string>> members;  // key, JSON value
};

}  // namespace ZEL::Web
