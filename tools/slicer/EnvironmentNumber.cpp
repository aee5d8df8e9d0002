#include "tools/slicer/EnvironmentNumber.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ZEL::Slicer {

namespace {

// The value as the message shows it: in quotes, with quotes, backslashes
// and bytes that are not printable ASCII escaped, so that it stays one line
// of the adapter's output; past 40 bytes it is cut short.
std::string quoted(const std::string& text)
{
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7e) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
    if (text.size() > kShown)
        out += "...";
    return out;
}

// The whole number that text spells in plain decimal digits, when it is no
// larger than highest.
bool plainWholeNumber(const std::string& text, unsigned long long highest,
                      unsigned long long& number)
{
    if (text.empty())
        return false;
    unsigned long long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = unsigned(c - '0');
        if (digit > highest || n > (highest - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    number = n;
    return true;
}

}  // namespace

bool numberFromEnvironment(const char* name, unsigned long long lowest,
                           unsigned long long highest, const char* unit,
                           unsigned long long& value, std::string& error)
{
    const char* raw = std::getenv(name);
    if (!raw || !*raw)
        return true;
    const std::string text = raw;
    unsigned long long number = 0;
    if (plainWholeNumber(text, highest, number) && number >= lowest) {
        value = number;
        return true;
    }
    error = std::string(name) + " is " + quoted(text) + ", not a whole number from "
            + std::to_string(lowest) + " to " + std::to_string(highest) + " (" + unit + ")";
    return false;
}

}  // namespace ZEL::Slicer
