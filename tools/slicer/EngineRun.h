#pragma once

#include "tools/slicer/LegacyCommandLine.h"
#include "tools/slicer/SettingMapper.h"

#include <functional>
#include <string>
#include <vector>

namespace ZEL::Slicer {

// Where the engine and its printer definitions are, and how much memory,
// output and time it may take. The defaults are the Debian engine, the
// definitions the install script places, defaultMemoryMb(),
// defaultOutputMb and defaultTimeLimitSeconds; the environment variables
// TARVO_SLICER_ENGINE, TARVO_SLICER_DEFINITIONS, TARVO_SLICER_MEMORY_MB and
// TARVO_SLICER_OUTPUT_MB (whole numbers of MiB) and
// TARVO_SLICER_TIME_LIMIT_S (a whole number of seconds) override them, each
// read by numberFromEnvironment (EnvironmentNumber.h): unset or empty keeps
// the default, a value that is not a plain whole number within its range
// (1 to kLargestMb MiB, 1 to kLongestSeconds) stops the adapter before any
// engine runs.
struct EngineLocation {
    std::string program;
    std::string definitions;  // folder with fdmprinter.def.json and fdmextruder.def.json
    // The engine's resident memory is bounded to this: the adapter watches
    // it while the engine runs and stops the engine when it holds more, so a
    // model or setting that makes it grow without end stops it instead of
    // the machine. (Not its address space: the engine reserves far more
    // address space than it ever touches.)
    unsigned long long memoryMb = defaultMemoryMb();
    // The G-code the engine writes is bounded to this many MiB: the system
    // stops the engine at the write that would pass it, so a run never fills
    // the disk. The default, 4095 MiB, is below the 4 GiB a file on a
    // printer's memory card (FAT32) can hold.
    unsigned long long outputMb = defaultOutputMb;
    // The engine's running time is bounded to this (wall clock while the
    // machine is awake): past it the adapter stops the engine. The settings
    // and model checks bound a run's work only in part: at most kMaxLayers
    // layers (those of the tallest printer, 2 m, at 0.05 mm; see ModelFit.h),
    // each within a bed of at most 2 x 2 m filled with lines at least 50
    // micrometres apart, and the memory and output bounds above. Within them
    // an honest print on a large printer still takes the engine many minutes
    // (a slab 1.9 m square and 400 mm high at 0.05 mm layers, 8,000 layers:
    // 11 minutes of processor time, 1.4 GiB and 1 GB of G-code), and a
    // model's own detail adds work no setting bounds. So it is this bound,
    // not the settings, that ends a run that goes on; the default of four
    // hours stops one that would never end.
    unsigned long long timeLimitSeconds = defaultTimeLimitSeconds;
    // The location the environment gives; false with the reason in error
    // when one of its numbers is refused.
    static bool fromEnvironment(EngineLocation& location, std::string& error);

    // Up to a pebibyte, so that the bounds in bytes fit in 64 bits.
    static constexpr unsigned long long kLargestMb = 1ull << 30;
    // Up to a year, far beyond any run.
    static constexpr unsigned long long kLongestSeconds = 366ull * 24 * 3600;

    static constexpr unsigned long long defaultOutputMb = 4095;
    static constexpr unsigned long long defaultTimeLimitSeconds = 4 * 3600;

    // 4096 MiB, or more on machines with many processors (1024 MiB and
    // 128 MiB per processor, for the engine's thread per processor).
    static unsigned long long defaultMemoryMb();
};

// The print tab's command line has no setting for the height the printer
// builds up to, so the program gives it in TARVO_SLICER_MACHINE_HEIGHT (in
// micrometres, as the command line's other lengths, a plain whole number
// from 1 to kLargestPrinter). Puts it in front of the command line's
// settings as "machineHeight", where a "machineHeight" given on the command
// line still wins; unset or empty, the settings stay as they are. Any other
// value is refused: false, with the reason in error (see
// numberFromEnvironment).
bool takeMachineHeightFromEnvironment(LegacyCommandLine& command, std::string& error);

// One slicing: checks the inputs (readable STL holding every triangle it
// states, finite coordinates, fitting the printer as whyModelDoesNotFit
// says), maps the settings, runs the engine (bounded in memory, output and
// time) with its output going to a temporary file beside the requested
// one, sends the translated progress lines to `emit` as they come, and
// renames the result into place only when the engine succeeded and its
// G-code has at least one layer (a run that gives no layer is a failure,
// with the likely reason). Returns the exit status for the adapter: the
// engine's own, 1 for a failure found here, 128 + n when the engine died of
// signal n. An engine that failed at its memory bound is reported as out of
// memory, one stopped at its output or time bound as stopped by that bound.
// On failure `emit` has received one line starting with "CuraEngine: " that
// says why, and no file is left under the output name or beside it.
int runSlicing(const LegacyCommandLine& command, const EngineLocation& engine,
               const std::function<void(const std::string&)>& emit);

// The engine's full argument list (program first) for the mapped settings,
// the inputs of command and the given output file.
std::vector<std::string> engineArguments(const LegacyCommandLine& command,
                                         const EngineLocation& engine,
                                         const EngineSettings& settings,
                                         const std::string& output);

// Forwards SIGTERM, SIGINT and SIGHUP to a running engine and removes the
// temporary output before the adapter ends. Call once from main.
void installSignalForwarding();

}  // namespace ZEL::Slicer
