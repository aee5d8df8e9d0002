#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs the web service as a child process on a free loopback port with its
// own fresh data folder, and ends it again.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the service with "--port 0 --data <fresh folder>" and extraArgs,
    // and waits (up to 90 s: creating the demo account runs the slow password
    // hash, which a loaded machine stretches) for its "listening on PORT" line.
    // prepare, when given, is called with the fresh folder before the
    // service starts (to leave files there as an earlier run would).
    bool start(const std::vector<std::string>& extraArgs,
               const std::function<void(const std::string& dataDir)>& prepare = {});
    // The same on dataDir, a folder the caller owns and removes (stop()
    // leaves it), so that several services can share one.
    bool startIn(const std::string& dataDir, const std::vector<std::string>& extraArgs);
    // Ends the service with SIGTERM and returns its exit status (-1 when it
    // had to be killed), then removes the data folder start() made.
    int stop();

    int port() const { return listenPort; }
    pid_t pid() const { return child; }
    // What the service wrote to its standard error (kept in a file beside
    // the data folder until this object goes, so it can be read after stop()).
    std::string errorOutput() const;
    const std::string& dataDir() const { return dir; }
    const std::string& firstLine() const { return line; }

private:
    pid_t child = -1;
    int listenPort = 0;
    int outFd = -1;
    std::string dir;
    bool ownsDir = false;
    std::string errorFile;
    std::string line;
};
