#pragma once

// For the scope, no file this process writes (nor a child it starts meanwhile,
// which keeps the limit for its whole life) may grow past limitBytes, and
// SIGXFSZ is ignored, so writes past it fail with EFBIG as on a full disk.
// The soft limit goes back up at the end of the scope. Keep the scope to the
// write: gtest's own files are bounded too.

#include <csignal>

#include <sys/resource.h>

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t limitBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &kept);
        keptHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit bounded = kept;
        bounded.rlim_cur = limitBytes;
        applied = ::setrlimit(RLIMIT_FSIZE, &bounded) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &kept);
        std::signal(SIGXFSZ, keptHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool isApplied() const { return applied; }

private:
    rlimit kept{};
    void (*keptHandler)(int) = SIG_DFL;
    bool applied = false;
};
