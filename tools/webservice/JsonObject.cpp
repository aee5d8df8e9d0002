/*
 * Builds a JSON object as text: each add stores the member's value already serialized, and text
 * joins the stored members in insertion order.
 */
#include "tools/webservice/JsonObject.h"

#include <cstdio>

namespace ZEL::Web {

JsonObject& JsonObject::add(const std::string& key, const std::string& value)
{
    members.emplace_back(key, quote(value));
    return *this;
}

JsonObject& JsonObject::add(const std::string& key, long long value)
{
    // Numbers go through the string overload, so 42 goes out as the quoted string "42".
    return add(key, std::to_string(value));
}

// Each element is serialized here, so changing it later leaves this member unchanged. An empty
// vector gives [].
JsonObject& JsonObject::add(const std::string& key, const std::vector<JsonObject>& array)
{
    std::string out = "[";
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ",";
        out += array[i].text();
    }
    out += "]";
    members.emplace_back(key, out);
    return *this;
}

// add never checks for duplicates, so a key added twice appears twice in text.
bool JsonObject::has(const std::string& key) const
{
    for (const auto& m : members) {
        if (m.first == key)
            return true;
    }
    return false;
}

std::string JsonObject::text() const
{
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ",";
        out += quote(members[i].first);
        out += ":";
        out += members[i].second;
    }
    out += "}";
    return out;
}

std::string JsonObject::quote(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    out += "\"";
    return out;
}

}  // namespace ZEL::Web
