#include "common/meshfile/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <locale.h>
#include <stdlib.h>

namespace ZEL {

namespace TextNumbers {

namespace {

// Digits only, their value up to 2^32 - 1; false when empty or larger.
bool digits(const char* p, const char* end, std::uint64_t& value)
{
    if (p == end)
        return false;
    std::uint64_t v = 0;
    for (; p < end; ++p) {
        if (!isDigit(*p))
            return false;
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > 0xffffffffull)
            return false;
    }
    value = v;
    return true;
}

// strtof in the "C" locale, as the stream reads (the program's own locale
// may write decimals with a comma).
float strtofC(const char* text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strtof_l(text, nullptr, c) : 0.0f;
}

}  // namespace

bool readCount(const char* begin, const char* end, std::uint32_t& value)
{
    if (begin < end && *begin == '+')
        ++begin;
    std::uint64_t v = 0;
    if (!digits(begin, end, v))
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool readInt(const char* begin, const char* end, std::int32_t& value)
{
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    std::uint64_t v = 0;
    if (!digits(begin, end, v) || v > (negative ? 0x80000000ull : 0x7fffffffull))
        return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v)
                                               : static_cast<std::int64_t>(v));
    return true;
}

bool readFloat(const char* begin, const char* end, float& value)
{
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n == 0 || n > 400)
        return false;
    const char* p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    const char* number = *begin == '+' ? begin + 1 : begin;
    std::size_t mantissa = 0;
    while (p < end && isDigit(*p))
        ++p, ++mantissa;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p))
            ++p, ++mantissa;
    }
    if (mantissa == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char* exponent = p;
        while (p < end && isDigit(*p))
            ++p;
        if (p == exponent)
            return false;
    }
    if (p != end)
        return false;

    // Correctly rounded, as the stream's strtof; out of range (no value
    // given) goes to strtof itself, which also gives what the stream keeps
    // for values below the float range.
    float v = 0.0f;
    const std::from_chars_result r = std::from_chars(number, end, v);
    if (r.ec != std::errc() || r.ptr != end) {
        char text[402];
        std::memcpy(text, begin, n);
        text[n] = '\0';
        v = strtofC(text);
    }
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

}  // namespace TextNumbers

}  // namespace ZEL
