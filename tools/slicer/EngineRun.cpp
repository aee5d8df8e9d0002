#include "tools/slicer/EngineRun.h"

#include "tools/slicer/EnvironmentNumber.h"
#include "tools/slicer/ExactNumber.h"
#include "tools/slicer/ModelFit.h"
#include "tools/slicer/ProgressTranslator.h"
#include "tools/slicer/SettingMapper.h"
#include "tools/slicer/StlSurvey.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <vector>

extern char** environ;

namespace ZEL::Slicer {

namespace {

// Shared with the signal handler: the engine's pid and the temporary file.
volatile sig_atomic_t runningEngine = 0;
char temporaryPath[4096] = {0};

void forwardSignal(int sig)
{
    const pid_t pid = runningEngine;
    if (pid > 0)
        kill(pid, SIGTERM);
    if (temporaryPath[0])
        unlink(temporaryPath);
    _exit(128 + sig);
}

bool readable(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool endsWithStl(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".stl";
}

// The layer count the engine wrote into its G-code (";LAYER_COUNT:n"
// before the first layer); 0 when it wrote none.
long long layerCountOf(const std::string& gcode)
{
    std::ifstream in(gcode, std::ios::binary);
    const std::string key = ";LAYER_COUNT:";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size());
        if (line.compare(0, 7, ";LAYER:") == 0)
            return 1;  // layers without a stated count
    }
    return 0;
}

// Why the engine made no layer of the inputs, as best the adapter can tell.
std::string noLayerReason(const std::vector<StlSurvey>& inputs, const EngineSettings& settings)
{
    double height = 0;
    for (const StlSurvey& input : inputs)
        height = std::max(height, input.height());
    if (height <= 0)
        return "the model is flat (0 mm high): it gives no layer to print";
    if (height <= settings.objectSink)
        return "cutting off " + exactNumber(settings.objectSink)
               + " mm at the bottom leaves nothing of the " + exactNumber(height)
               + " mm high model: no layer to print";
    if (height < settings.initialLayer / 2)
        return "the model is " + exactNumber(height) + " mm high, less than half the first layer ("
               + exactNumber(settings.initialLayer) + " mm): no layer to print";
    return "the slicer engine made no layer of the " + exactNumber(height) + " mm high model";
}

// Whether an engine line says that memory ran out.
bool saysOutOfMemory(const std::string& line)
{
    for (const char* sign : {"bad_alloc", "out of memory", "Out of memory", "Cannot allocate memory"}) {
        if (line.find(sign) != std::string::npos)
            return true;
    }
    return false;
}

// Starts program with argv, its standard output going nowhere, its
// standard error into errorFd and no file it writes growing past fileBytes
// (the system stops it with SIGXFSZ at the write that would); the caller
// watches its memory. Returns the pid, or -1 with errno set when it cannot
// be started.
pid_t startEngine(const char* program, char* const* argv, int errorFd, rlim_t fileBytes)
{
    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        const int e = errno;
        close(report[0]);
        close(report[1]);
        errno = e;
        return -1;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, 1);
        dup2(errorFd, 2);
        const struct rlimit files = {fileBytes, fileBytes};
        setrlimit(RLIMIT_FSIZE, &files);
        // SIGXFSZ ends the engine even where the adapter's parent ignores it,
        // and leaves no core file of the engine's memory.
        struct sigaction byDefault;
        std::memset(&byDefault, 0, sizeof byDefault);
        byDefault.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &byDefault, nullptr);
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        execve(program, argv, environ);
        const int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(report[1]);
    int childErrno = 0;
    ssize_t n;
    while ((n = read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == ssize_t(sizeof childErrno)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = childErrno;
        return -1;
    }
    return pid;
}

// The memory a running process holds (its resident set), in bytes; 0 when
// it cannot be read.
unsigned long long residentBytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * (unsigned long long)sysconf(_SC_PAGESIZE) : 0;
}

// The adapter's exit status for the engine's wait status: the engine's
// own, 128 + n when a signal n ended it.
int exitStatusFor(int status)
{
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                               : (WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

std::string fail(const std::function<void(const std::string&)>& emit, const std::string& why)
{
    emit("CuraEngine: " + why);
    return why;
}

}  // namespace

unsigned long long EngineLocation::defaultMemoryMb()
{
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return std::max(4096ull, 1024ull + 128ull * (unsigned long long)std::max(1L, processors));
}

bool EngineLocation::fromEnvironment(EngineLocation& location, std::string& error)
{
    location = EngineLocation{"/usr/bin/CuraEngine", "/usr/share/tarvo/cura-definitions"};
    if (const char* p = std::getenv("TARVO_SLICER_ENGINE"); p && *p)
        location.program = p;
    if (const char* d = std::getenv("TARVO_SLICER_DEFINITIONS"); d && *d)
        location.definitions = d;
    return numberFromEnvironment("TARVO_SLICER_MEMORY_MB", 1, kLargestMb, "MiB",
                                 location.memoryMb, error)
           && numberFromEnvironment("TARVO_SLICER_OUTPUT_MB", 1, kLargestMb, "MiB",
                                    location.outputMb, error)
           && numberFromEnvironment("TARVO_SLICER_TIME_LIMIT_S", 1, kLongestSeconds, "seconds",
                                    location.timeLimitSeconds, error);
}

bool takeMachineHeightFromEnvironment(LegacyCommandLine& command, std::string& error)
{
    unsigned long long height = 0;
    if (!numberFromEnvironment("TARVO_SLICER_MACHINE_HEIGHT", 1,
                               static_cast<unsigned long long>(kLargestPrinter), "micrometres",
                               height, error))
        return false;
    if (height > 0)
        command.settings.insert(command.settings.begin(),
                                {"machineHeight", std::to_string(height)});
    return true;
}

std::vector<std::string> engineArguments(const LegacyCommandLine& command,
                                         const EngineLocation& engine,
                                         const EngineSettings& settings,
                                         const std::string& output)
{
    std::vector<std::string> args = {engine.program, "slice", "-v", "-p", "-j",
                                     engine.definitions + "/fdmprinter.def.json"};
    for (const auto& [name, value] : settings.global) {
        args.push_back("-s");
        args.push_back(name + "=" + value);
    }
    args.push_back("-e0");
    for (const auto& [name, value] : settings.extruder) {
        args.push_back("-s");
        args.push_back(name + "=" + value);
    }
    for (const std::string& input : command.inputs) {
        args.push_back("-l");
        args.push_back(input);
    }
    args.push_back("-o");
    args.push_back(output);
    return args;
}

void installSignalForwarding()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

int runSlicing(const LegacyCommandLine& command, const EngineLocation& engine,
               const std::function<void(const std::string&)>& emit)
{
    EngineSettings settings;
    std::string error;
    if (!mapSettings(command.settings, settings, error)) {
        fail(emit, error);
        return 1;
    }
    if (access(engine.program.c_str(), X_OK) != 0) {
        fail(emit, "slicer engine not found: " + engine.program);
        return 1;
    }
    const std::string printer = engine.definitions + "/fdmprinter.def.json";
    for (const std::string& file : {printer, engine.definitions + "/fdmextruder.def.json"}) {
        if (!readable(file)) {
            fail(emit, "printer definition missing: " + file);
            return 1;
        }
    }
    std::vector<StlSurvey> meshes;
    for (const std::string& input : command.inputs) {
        if (!readable(input)) {
            fail(emit, "cannot read input file " + input);
            return 1;
        }
        if (!endsWithStl(input)) {
            fail(emit, "only STL files can be sliced: " + input);
            return 1;
        }
        StlSurvey mesh;
        if (!mesh.read(input, error)) {
            fail(emit, error);
            return 1;
        }
        if (const std::string why = whyModelDoesNotFit(mesh, settings); !why.empty()) {
            fail(emit, why);
            return 1;
        }
        meshes.push_back(mesh);
    }

    // The engine writes beside the requested file; the result is renamed
    // into place only after a successful run.
    std::string temporary = command.output + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    const int tmpFd = mkstemp(pattern.data());
    if (tmpFd < 0) {
        fail(emit, "cannot write beside " + command.output + ": " + std::strerror(errno));
        return 1;
    }
    close(tmpFd);
    temporary = pattern.data();
    if (temporary.size() < sizeof temporaryPath)
        std::memcpy(temporaryPath, temporary.c_str(), temporary.size() + 1);

    std::vector<std::string> args = engineArguments(command, engine, settings, temporary);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    auto cleanUp = [&]() {
        unlink(temporary.c_str());
        temporaryPath[0] = 0;
    };

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        cleanUp();
        fail(emit, std::string("cannot start the slicer engine: ") + std::strerror(errno));
        return 1;
    }
    // One byte over the bound is allowed to be written, so that a G-code
    // that passed it is told from one that ends right at it.
    const unsigned long long outputBytes = engine.outputMb << 20;
    const pid_t pid
        = startEngine(engine.program.c_str(), argv.data(), pipeFds[1], rlim_t(outputBytes + 1));
    const int startErrno = errno;
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        cleanUp();
        fail(emit, std::string("cannot start the slicer engine: ") + std::strerror(startErrno));
        return 1;
    }
    runningEngine = pid;

    ProgressTranslator translator(settings.filamentDiameter, command.progress);
    std::string lastMessage;  // the engine's last line that was no progress
    bool memoryMessage = false;  // the engine said that memory ran out
    std::string pending;
    char buffer[65536];
    auto handleLine = [&](const std::string& line) {
        for (const std::string& out : translator.feed(line))
            emit(out);
        if (!line.empty() && line.compare(0, 9, "Progress:") != 0 && line.size() < 2000) {
            lastMessage = line;
            memoryMessage = memoryMessage || saysOutOfMemory(line);
        }
    };
    // The engine's memory and time are looked at whenever it writes and,
    // while it is silent, every 50 ms; past either bound it is stopped, and
    // what it still has to say is not waited for.
    const unsigned long long boundBytes = engine.memoryMb << 20;
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(engine.timeLimitSeconds);
    bool overBound = false;
    bool overTime = false;
    for (;;) {
        if (residentBytes(pid) > boundBytes) {
            overBound = true;
            kill(pid, SIGKILL);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            overTime = true;
            kill(pid, SIGKILL);
            break;
        }
        struct pollfd ready = {pipeFds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, 50);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        size_t start = 0;
        for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
            handleLine(pending.substr(start, nl - start));
        pending.erase(0, start);
        // The engine's settings dump is one very long line: keep memory
        // bounded by dropping what cannot be a line of interest.
        if (pending.size() > (1u << 20))
            pending.clear();
    }
    if (!pending.empty())
        handleLine(pending);
    close(pipeFds[0]);

    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    runningEngine = 0;

    // An engine that failed at its memory bound: it said so, or it had
    // most of the bound in use (ru_maxrss is in KiB).
    const bool failed = WIFSIGNALED(status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    const unsigned long long peakBytes = (unsigned long long)(usage.ru_maxrss) << 10;
    if (overTime) {
        cleanUp();
        fail(emit, "slicer engine stopped: still running after its time bound of "
                       + std::to_string(engine.timeLimitSeconds)
                       + " s (TARVO_SLICER_TIME_LIMIT_S sets it)");
        return exitStatusFor(status);
    }
    struct stat written;
    const bool overOutput = (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
                            || (stat(temporary.c_str(), &written) == 0
                                && (unsigned long long)written.st_size > outputBytes);
    if (overOutput) {
        cleanUp();
        fail(emit, "slicer engine stopped: its G-code passed its bound of "
                       + std::to_string(engine.outputMb)
                       + " MiB (TARVO_SLICER_OUTPUT_MB sets it)");
        return failed ? exitStatusFor(status) : 1;
    }
    if (failed && (overBound || memoryMessage || peakBytes >= boundBytes / 4 * 3)) {
        cleanUp();
        fail(emit, "slicer engine stopped: out of memory (over its bound of "
                       + std::to_string(engine.memoryMb) + " MiB; TARVO_SLICER_MEMORY_MB sets it)");
        return exitStatusFor(status);
    }

    if (WIFSIGNALED(status)) {
        cleanUp();
        fail(emit, "slicer engine was stopped by signal " + std::to_string(WTERMSIG(status)));
        return 128 + WTERMSIG(status);
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code != 0) {
        cleanUp();
        fail(emit, "slicing failed (engine exit " + std::to_string(code) + ")"
                       + (lastMessage.empty() ? std::string() : ": " + lastMessage));
        return code;
    }
    struct stat st;
    if (stat(temporary.c_str(), &st) != 0 || st.st_size == 0) {
        cleanUp();
        fail(emit, "slicer engine wrote no G-code");
        return 1;
    }
    if (layerCountOf(temporary) <= 0) {
        cleanUp();
        fail(emit, noLayerReason(meshes, settings));
        return 1;
    }
    for (const std::string& out : translator.finish())
        emit(out);
    if (std::rename(temporary.c_str(), command.output.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        cleanUp();
        fail(emit, "cannot write " + command.output + ": " + why);
        return 1;
    }
    temporaryPath[0] = 0;
    return 0;
}

}  // namespace ZEL::Slicer
