#include "tools/slicer/ExactNumber.h"

#include <charconv>
#include <cmath>

namespace ZEL::Slicer {

std::string exactNumber(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    if (v == 0)
        return "0";
    // Without a precision, to_chars writes the shortest text that reads back
    // as v. Past 2^53 the plain form would spell out every digit of the
    // binary value (1e23 as 99999999999999991611392), which the exponent
    // form does not.
    char buffer[32];
    if (std::fabs(v) < 9007199254740992.0) {
        const auto plain = std::to_chars(buffer, buffer + 24, v, std::chars_format::fixed);
        if (plain.ec == std::errc())
            return std::string(buffer, plain.ptr);
    }
    const auto exponent
        = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    return std::string(buffer, exponent.ptr);
}

}  // namespace ZEL::Slicer
