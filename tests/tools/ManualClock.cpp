/*
 * Serves the time at which function() was called plus the seconds advance() has added, and counts
 * every read so that settle() can wait for the server's next two.
 */
#include "ManualClock.h"

#include <thread>

std::function<std::chrono::steady_clock::time_point()> ManualClock::function()
{
    const auto start = std::chrono::steady_clock::now();
    return [this, start] {
        ++reads;
        return start + std::chrono::seconds(moved.load());
    };
}

void ManualClock::advance(int seconds)
{
    moved += seconds;
}

bool ManualClock::settle() const
{
    const long from = reads.load();
    for (int i = 0; i < 3000; ++i) {
        if (reads.load() >= from + 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
