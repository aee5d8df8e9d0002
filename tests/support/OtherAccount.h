#pragma once

// A piece of a test run as another local account: a forked child that drops
// to user and group 65534 ("nobody", no supplementary groups), runs a body
// of plain system calls and keeps whatever that body opened or locked until
// the object ends. Only root can start one (available()); tests skip
// otherwise. The body runs in the child of a process that may have threads:
// system calls and plain computation only, no Qt, no allocation.

#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class OtherAccount {
public:
    static constexpr uid_t kId = 65534;

    static bool available() { return ::geteuid() == 0; }

    OtherAccount() = default;
    ~OtherAccount()
    {
        if (releaseFd >= 0)
            ::close(releaseFd);  // the child's read returns: it ends
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
    OtherAccount(const OtherAccount&) = delete;
    OtherAccount& operator=(const OtherAccount&) = delete;

    // Starts the child (once per object) and returns what body returned
    // (0 to 127), or -1 when the child could not become the other account.
    template <typename Body>
    int start(Body body)
    {
        int ready[2];
        int release[2];
        if (child != 0 || ::pipe2(ready, O_CLOEXEC) != 0)
            return -1;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return -1;
        }
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            signed char result = -1;
            if (::setgroups(0, nullptr) == 0 && ::setgid(kId) == 0 && ::setuid(kId) == 0)
                result = static_cast<signed char>(body());
            (void)!::write(ready[1], &result, 1);
            char none = 0;
            (void)!::read(release[0], &none, 1);  // holds on until released
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd = release[1];
        signed char result = -1;
        if (child < 0 || ::read(ready[0], &result, 1) != 1)
            result = -1;
        ::close(ready[0]);
        return result;
    }

private:
    pid_t child = 0;
    int releaseFd = -1;
};
