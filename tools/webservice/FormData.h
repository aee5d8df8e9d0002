#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ZEL::Web {

// The fields of an "application/x-www-form-urlencoded" body or a query
// string. Values are percent-decoded ("+" reads as a blank). When a key
// appears twice the first value counts, so a field appended behind the
// credentials can never replace them.
class FormData {
public:
    FormData() = default;

    static FormData parse(const std::string& text);

    bool has(const std::string& key) const;
    // The value of key, or an empty string.
    std::string value(const std::string& key) const;
    // The value of key read as a decimal integer; nothing when the field is
    // missing or not a number.
    std::optional<std::int64_t> integer(const std::string& key) const;

    void set(const std::string& key, const std::string& value);

    // %XX becomes the byte XX; a "%" not followed by two hex digits stays.
    static std::string percentDecode(const std::string& text, bool plusIsBlank);
    // Everything but the unreserved characters becomes %XX.
    static std::string percentEncode(const std::string& text);
    // A whole decimal integer with an optional leading "-", no blanks.
    static std::optional<std::int64_t> toInteger(const std::string& text);

private:
    std::map<std::string, std::string> fields;
};

}  // namespace ZEL::Web
