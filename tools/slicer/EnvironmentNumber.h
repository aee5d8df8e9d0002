#pragma once

#include <string>

namespace ZEL::Slicer {

// The adapter's one way of taking a number from the environment. Unset or
// empty, variable `name` leaves `value` as it is (its default) and the
// answer is true. Otherwise its text must be plain decimal digits (no sign,
// blank, point, exponent or base prefix) naming a whole number from lowest
// to highest, which goes into `value`; anything else leaves `value` alone,
// returns false and puts into `error` the variable, its value (quoted, bytes
// outside printable ASCII as \xNN, a long value cut short) and the range
// with its unit, as in
//   TARVO_SLICER_OUTPUT_MB is "1e3", not a whole number from 1 to 1073741824 (MiB)
bool numberFromEnvironment(const char* name, unsigned long long lowest,
                           unsigned long long highest, const char* unit,
                           unsigned long long& value, std::string& error);

}  // namespace ZEL::Slicer
