#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZEL::Slicer {

// The command line the print tab speaks:
//   CuraEngine [-v] [-p] (-s name=value)... -o OUTPUT INPUT...
// "-s" may carry its pair in the same argument ("-s name=value",
// "-sname=value") or in the next one.
struct LegacyCommandLine {
    bool verbose = false;
    bool progress = false;
    std::vector<std::pair<std::string, std::string>> settings;  // in order given
    std::string output;
    std::vector<std::string> inputs;

    // Reads args (without the program name). On failure returns false and
    // sets error to one line saying what is wrong.
    bool parse(const std::vector<std::string>& args, std::string& error);
};

}  // namespace ZEL::Slicer
