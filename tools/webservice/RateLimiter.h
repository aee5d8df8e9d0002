#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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
    // Counts one action for key at now that was not asked for with take():
    // one more is taken even when none is left, down to `burst` owed, which
    // later takes of key pay back before they are allowed.
    void charge(const std::string& key, std::int64_t now);

    // A turn of one limiter for one key.
    struct Turn {
        RateLimiter* limiter = nullptr;
        std::string key;
    };
    // Takes every turn at now, or none: 0 when each limiter allowed its
    // turn; otherwise the turns taken are given back, and the answer is the
    // seconds until every limiter that holds has a turn again.
    static std::int64_t takeAll(const std::vector<Turn>& turns, std::int64_t now);
    // Gives back every turn that takeAll() took.
    static void giveBackAll(const std::vector<Turn>& turns);

    int burst() const { return capacity; }
    std::int64_t refillSeconds() const { return refill; }

    // Keys whose bucket is full again are forgotten once this many are held,
    // so that the table of addresses stays small; when none is, the table
    // starts afresh.
    static constexpr std::size_t kPruneAbove = 4096;

private:
    struct Bucket {
        int tokens = 0;  // below 0 while actions are owed (charge())
        std::int64_t since = 0;  // time the next token started to accrue
    };

    void refillBucket(Bucket& bucket, std::int64_t now) const;
    // key's bucket refilled up to now, made full when there is none (the
    // mutex must be held).
    Bucket& bucketOf(const std::string& key, std::int64_t now);
    // The seconds until bucket has a token again (it must have none).
    std::int64_t waitOf(const Bucket& bucket, std::int64_t now) const;
    void prune(std::int64_t now);

    int capacity;
    std::int64_t refill;
    std::mutex mutex;
    std::map<std::string, Bucket> buckets;
};

}  // namespace ZEL::Web
