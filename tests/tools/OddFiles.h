#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// The kinds of thing that can stand where a reader expects a regular file,
// each made at a path by make(): a named pipe without a writer (opening it
// to read the usual way waits for one for ever), a folder, a socket, a link
// to /dev/zero (endless bytes) and a device (/dev/null's). make() returns
// false when this machine does not let the test make that kind (a device
// without the right to make one); the case is then left out.
struct OddFile {
    const char* kind;
    const char* said;  // how a refusal names what is there
    bool (*make)(const std::string& path);
};

inline std::vector<OddFile> oddFiles()
{
    return {
        {"named pipe", "a named pipe",
         [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"folder", "a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"socket", "a socket",
         [](const std::string& p) {
             sockaddr_un address {};
             address.sun_family = AF_UNIX;
             if (p.size() >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // The socket's file stays when the socket is closed.
             const bool made
                 = fd >= 0
                   && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             if (fd >= 0)
                 ::close(fd);
             return made;
         }},
        {"link to /dev/zero", "a symbolic link",
         [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
        {"device", "a device",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
    };
}

// Removes whatever is at path, a folder with what it holds included.
inline void removeOdd(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    EXPECT_FALSE(ec) << path << ": " << ec.message();
}

// Runs open, which opens path, on a thread of its own and returns whether it
// came back. When it has not after a generous while (it waits on a named
// pipe for a writer), a writer is opened to release it, so that the test
// fails instead of hanging.
template <typename Open> bool returnsWithoutWaiting(const std::string& path, Open open)
{
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
    std::thread opener([&] {
        open();
        std::lock_guard<std::mutex> lock(mutex);
        returned = true;
        done.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        inTime = done.wait_for(lock, std::chrono::seconds(60), [&] { return returned; });
    }
    if (!inTime) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        opener.join();
        if (writer >= 0)
            ::close(writer);
    } else {
        opener.join();
    }
    return inTime;
}
