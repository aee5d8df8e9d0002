#pragma once

#include <atomic>
#include <chrono>
#include <functional>

// A clock for GuardedServer::Limits::clock that stands still until the test
// moves it, so that the server's waits are the test's seconds, not real ones
// (a busy machine that holds the test back for a moment changes nothing).
class ManualClock {
public:
    // For Limits::clock; the server calls it, on its reader thread, each
    // time it reads a request's bytes and each time it looks for requests
    // whose time is up (every 100 ms).
    std::function<std::chrono::steady_clock::time_point()> function();

    // Moves the clock on by `seconds`.
    void advance(int seconds);
    // Seconds moved on so far.
    int seconds() const { return moved; }

    // Waits (up to 30 s) until the server has read the clock twice since
    // this call. While no bytes arrive, the server reads it only where it
    // looks for requests whose time is up, and after each reply it sends
    // then: so by now one such look has seen the clock's time and sent the
    // first reply it found due (the reply waits on its socket). False when
    // the server never read it.
    bool settle() const;

private:
    std::atomic<int> moved {0};
    std::atomic<long> reads {0};
};
