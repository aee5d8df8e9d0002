/*
 * Bounds this process's address space at its current size plus a headroom through RLIMIT_AS, and
 * puts the earlier limit back on lift or destruction; exitCodeInChild forks, runs the body in the
 * child and waits for its end.
 */
#include "AddressBound.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

AddressBound::AddressBound(std::size_t headroom)
{
    if (::getrlimit(RLIMIT_AS, &before) != 0)
        return;
    rlimit bound = before;
    bound.rlim_cur = addressSpace() + headroom;
    bounded = ::setrlimit(RLIMIT_AS, &bound) == 0;
}

AddressBound::~AddressBound()
{
    lift();
}

void AddressBound::lift()
{
    if (bounded)
        ::setrlimit(RLIMIT_AS, &before);
    bounded = false;
}

std::size_t AddressBound::addressSpace()
{
    char text[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long pages = 0;
    if (n <= 0 || std::sscanf(text, "%lu", &pages) != 1)
        return 0;
    // statm's first field counts pages; 1000 pages of 4096 bytes give 4096000.
    return std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE));
}

int exitCodeInChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::alarm(120);
        ::_exit(body());
    }
    int status = 0;
    pid_t waited;
    // Retried when a signal interrupts the wait.
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
