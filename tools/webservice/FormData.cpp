/*
 * Reads and writes URL-encoded fields. parse splits the text on "&", splits each piece at its
 * first "=", percent-decodes both halves with "+" read as a blank, and stores them in one map that
 * has, value and integer read. percentEncode, percentDecode and toInteger are static helpers that
 * need no form.
 */
#include "tools/webservice/FormData.h"

#include <cerrno>
#include <cstdlib>

namespace ZEL::Web {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

FormData FormData::parse(const std::string& text)
{
    FormData form;
    std::size_t pos = 0;
    // Using "<=" gives one more pass after a trailing "&": "a=1&" yields "a=1" and then an empty
    // piece, which is skipped, and an empty text yields no fields.
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(pos, end - pos);
        if (!pair.empty()) {
            // Splits at the first "=": "a=b=c" gives key "a" and value "b=c"; with no "=",
            // substr(0, npos) takes the whole pair as the key.
            const std::size_t eq = pair.find('=');
            const std::string key = percentDecode(pair.substr(0, eq), true);
            const std::string val =
                eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
            form.fields.emplace(key, val);  // keeps the first value of a key
        }
        pos = end + 1;
    }
    return form;
}

bool FormData::has(const std::string& key) const
{
    return fields.count(key) != 0;
}

std::string FormData::value(const std::string& key) const
{
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

std::optional<std::int64_t> FormData::integer(const std::string& key) const
{
    const auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    return toInteger(it->second);
}

void FormData::set(const std::string& key, const std::string& value)
{
    // Unlike parse, this replaces an existing value.
    fields[key] = value;
}

std::string FormData::percentDecode(const std::string& text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The two digits must lie inside the text: "%4" at the end is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%2B" gives 2*16+11 = 43, a "+", which is not turned into a blank because it is
                // never looked at again.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsBlank && c == '+' ? ' ' : c);
    }
    return out;
}

std::string FormData::percentEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Unsigned, so bytes above 0x7F index the digit table by their nibbles and not by negative
        // values; a blank becomes "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::optional<std::int64_t> FormData::toInteger(const std::string& text)
{
    // Twenty characters fit "-9223372036854775808"; longer text cannot be an int64.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    // The digit check refuses what strtoll would otherwise accept, such as leading blanks or a
    // "+", and a lone "-" has already been refused above.
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    }
    // strtoll sets errno only on failure, so a stale ERANGE would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

}  // namespace ZEL::Web
