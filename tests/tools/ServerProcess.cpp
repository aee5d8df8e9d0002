/*
 * Starts the web service as a child process and stops it again. start() makes a fresh temporary
 * folder, lets the caller fill it, and hands it to startIn(), which spawns the executable with its
 * standard output on a pipe and its standard error in a file, then reads the first output line for
 * the port. stop() ends the child, closes the pipe and removes the folder only when start() made
 * it. The error file outlives stop() and is removed by the destructor, so errorOutput() still
 * works after the service has ended.
 */
#include "ServerProcess.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ServerProcess::~ServerProcess()
{
    stop();
    if (!errorFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(errorFile, ec);
    }
}

bool ServerProcess::start(const std::vector<std::string>& extraArgs,
                          const std::function<void(const std::string& dataDir)>& prepare)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-websvc-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    if (prepare)
        prepare(pattern);
    const bool started = startIn(pattern, extraArgs);
    // Set after startIn(), which clears ownsDir. It is set even when startIn() fails, so stop()
    // still removes the folder that start() made.
    ownsDir = true;
    return started;
}

bool ServerProcess::startIn(const std::string& dataDir, const std::vector<std::string>& extraArgs)
{
    dir = dataDir;
    ownsDir = false;
    // Not inherited by a service another thread starts meanwhile, which
    // would keep this one's output open after it ended.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;

    std::vector<std::string> args = {TARVO_WEBSERVICE_EXE, "--port", "0", "--data", dir};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The pid and the pipe's read descriptor make the name differ from that of any other service
    // in this process whose output is still open, even when several services share one data
    // folder.
    errorFile = dir + ".stderr-" + std::to_string(::getpid()) + "-" + std::to_string(fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that a read returns 0 once the child ends. The loop below
    // then gives up instead of waiting out the deadline.
    close(fds[1]);
    outFd = fds[0];
    if (rc != 0) {
        child = -1;
        return false;
    }

    // Read the first line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{outFd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char c[256];
        const ssize_t n = read(outFd, c, sizeof c);
        if (n <= 0)
            return false;
        line.append(c, static_cast<std::size_t>(n));
    }
    // A read may bring more than the first line, so everything from the first newline on is
    // dropped.
    line = line.substr(0, line.find('\n'));
    const std::string prefix = "listening on ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    // atoi stops at the first non-digit, so "listening on 8080" gives 8080, and text that has no
    // number there gives 0, which counts as failure.
    listenPort = std::atoi(line.c_str() + prefix.size());
    return listenPort > 0;
}

int ServerProcess::stop()
{
    int result = -1;
    if (child > 0) {
        kill(child, SIGTERM);
        int status = 0;
        bool ended = false;
        // 500 checks 10 ms apart give the child about 5 s to exit after SIGTERM before it is
        // killed.
        for (int i = 0; i < 500 && !ended; ++i) {
            if (waitpid(child, &status, WNOHANG) == child)
                ended = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        }
        child = -1;
    }
    if (outFd >= 0) {
        close(outFd);
        outFd = -1;
    }
    if (!dir.empty() && ownsDir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    dir.clear();
    return result;
}

std::string ServerProcess::errorOutput() const
{
    std::ifstream in(errorFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
