/*
 * Reads the print tab's argument list in one pass from left to right into a LegacyCommandLine,
 * appending each setting pair in the order met and each argument that does not start with "-" as
 * an input. The output and input checks come only after the whole list is read, so "-o" may stand
 * anywhere.
 */
#include "tools/slicer/LegacyCommandLine.h"

namespace ZEL::Slicer {

namespace {

bool addPair(const std::string& text, LegacyCommandLine& line, std::string& error)
{
    // Blanks before the name are skipped, but the value keeps everything after the first "=",
    // blanks and further "=" signs included; "=5" or " =5" is refused as a pair with no name.
    size_t start = text.find_first_not_of(' ');
    const size_t eq = text.find('=');
    if (start == std::string::npos || eq == std::string::npos || eq <= start) {
        error = "malformed setting \"" + text + "\" (expected name=value)";
        return false;
    }
    line.settings.emplace_back(text.substr(start, eq - start), text.substr(eq + 1));
    return true;
}

}  // namespace

bool LegacyCommandLine::parse(const std::vector<std::string>& args, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-v") {
            verbose = true;
        } else if (a == "-p") {
            progress = true;
        } else if (a == "-s") {
            if (i + 1 >= args.size()) {
                error = "-s needs a name=value pair";
                return false;
            }
            if (!addPair(args[++i], *this, error))
                return false;
        } else if (a.rfind("-s", 0) == 0) {
            if (!addPair(a.substr(2), *this, error))
                return false;
        } else if (a == "-o") {
            // An empty next argument counts as missing; a later "-o" replaces an earlier one.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "-o needs an output file";
                return false;
            }
            output = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty()) {
        error = "no output file given (-o)";
        return false;
    }
    if (inputs.empty()) {
        error = "no input file given";
        return false;
    }
    return true;
}

}  // namespace ZEL::Slicer
