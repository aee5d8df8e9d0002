#pragma once

#include <cstddef>
#include <cstdint>

namespace ZEL {

// Numbers of the text mesh formats, taken only when a formatted stream read
// (operator>>) would consume the whole token and stay good, and then with
// the value that read gives. A token is a run of characters other than
// white space; [begin, end) is one token.
namespace TextNumbers {

// White space as a stream skips it: space, tab, line feed, vertical tab,
// form feed, carriage return.
inline bool isSpace(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// A decimal digit, '0' to '9' (whatever the locale).
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A count: optional '+', decimal digits, at most 2^32 - 1.
bool readCount(const char* begin, const char* end, std::uint32_t& value);

// An int: optional sign, decimal digits, within 32 bits.
bool readInt(const char* begin, const char* end, std::int32_t& value);

// A float: optional sign, digits with an optional point (at least one
// digit), an optional exponent, at most 400 characters, and finite as a
// float (values below the float range read as the stream reads them, down
// to zero). No "inf", "nan" or hexadecimal forms.
bool readFloat(const char* begin, const char* end, float& value);

}  // namespace TextNumbers

}  // namespace ZEL
