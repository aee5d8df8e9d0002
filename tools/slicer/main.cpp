// The slicer adapter: speaks the command line and progress lines the print
// tab uses and drives the installed slicer engine. See EngineRun.h.

#include "tools/slicer/EngineRun.h"
#include "tools/slicer/LegacyCommandLine.h"

#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    auto emit = [](const std::string& line) {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(2, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
    };
    ZEL::Slicer::LegacyCommandLine command;
    std::string error;
    if (!command.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        emit("CuraEngine: " + error);
        return 1;
    }
    ZEL::Slicer::EngineLocation engine;
    if (!ZEL::Slicer::takeMachineHeightFromEnvironment(command, error)
        || !ZEL::Slicer::EngineLocation::fromEnvironment(engine, error)) {
        emit("CuraEngine: " + error);
        return 1;
    }
    ZEL::Slicer::installSignalForwarding();
    return ZEL::Slicer::runSlicing(command, engine, emit);
}
