#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ZEL::Web {

// A token bucket per key (a client address): each key may act `burst` times
// at once, and earns one more action every `refillSeconds` up to that burst
// again. Times are seconds given by the caller, so the rule can be checked
// without waiting. Safe to share between threads.
class RateLimiter {
public:
    RateLimiter(int burst, std::int64_t refillSeconds);

    // Takes one action for key at time now: 0 when it is allowed, otherwise
    // the seconds until the key may act again (at least 1).
    std::int64_t take(const std::string& key, std::int64_t now);
    // What take() would answer, without taking anything.
    std::int64_t wait(const std::string& key, std::int64_t now);
    // Gives back an action taken (one that turned out not to count).
    void giveBack(const std::string& key);

    int burst() const { return capacity; }
    std::int64_t refillSeconds() const { return refill; }

    // Keys whose bucket is full again are forgotten once this many are held,
    // so that the table of addresses stays small; when none is, the table
    // starts afresh.
    static constexpr std::size_t kPruneAbove = 4096;

private:
    struct Bucket {
        int tokens = 0;
        std::int64_t since = 0;  // time the next token started to accrue
    };

    void refillBucket(Bucket& bucket, std::int64_t now) const;
    void prune(std::int64_t now);

    int capacity;
    std::int64_t refill;
    std::mutex mutex;
    std::map<std::string, Bucket> buckets;
};

}  // namespace ZEL::Web
