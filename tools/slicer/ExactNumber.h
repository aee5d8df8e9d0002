#pragma once

#include <string>

namespace ZEL::Slicer {

// A number in the adapter's messages: the shortest text that reads back as
// exactly v, so a refusal shows the value and its bound as they are, never
// rounded (1000001 stays "1000001", 0.99 "0.99", 205.001 "205.001").
// Written with plain digits and "." as decimal point (an integer with no
// point) when v is below 2^53 in size and that takes at most 24 characters;
// otherwise (1e+23, 1e-300) with an exponent, still exactly. Numbers that
// the engine reads go through engineNumber instead.
std::string exactNumber(double v);

}  // namespace ZEL::Slicer
