#pragma once

// What a recording scene or handler was handed, one line per event, for the
// view tests to compare with what they sent.

#include <string>
#include <vector>

namespace view_test {

using Log = std::vector<std::string>;

// One line of a Log: the event's name and up to four numbers.
inline std::string entry(const char* what, int a = 0, int b = 0, int c = 0, int d = 0)
{
    return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
           std::to_string(c) + " " + std::to_string(d);
}

}  // namespace view_test
