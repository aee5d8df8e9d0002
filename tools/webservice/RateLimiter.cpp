/*
 * Keeps a token bucket per key in a map guarded by one mutex. Buckets are refilled lazily, only
 * when a key is looked at: take(), charge() and wait() each bring the bucket up to now before
 * deciding. takeAll() spans several limiters, taking in order and giving back on refusal. A key
 * without a bucket counts as full. That lets prune() and the clearing in bucketOf() drop full
 * buckets without changing any answer.
 */
#include "tools/webservice/RateLimiter.h"

#include <algorithm>

namespace ZEL::Web {

// burst and refill are floored at 1. A zero or negative setting still allows one action, and
// refill never divides by zero.
RateLimiter::RateLimiter(int burst, std::int64_t refillSeconds)
    : capacity(std::max(burst, 1)), refill(std::max<std::int64_t>(refillSeconds, 1))
{
}

void RateLimiter::refillBucket(Bucket& bucket, std::int64_t now) const
{
    // A full bucket accrues nothing, so its clock restarts at now. Otherwise time spent full would
    // be paid out after the next take.
    if (bucket.tokens >= capacity) {
        bucket.since = now;
        return;
    }
    if (now <= bucket.since)
        return;  // a clock that went back earns nothing
    // Only whole periods are earned, and since moves forward by the periods paid rather than to
    // now, so the remainder keeps accruing. Example: refill 60, since 100, now 250, 0 of 3 tokens
    // gives earned 2, tokens 2, since 220.
    const std::int64_t earned = (now - bucket.since) / refill;
    if (earned >= capacity - bucket.tokens) {
        bucket.tokens = capacity;
        bucket.since = now;
    } else {
        bucket.tokens += static_cast<int>(earned);
        bucket.since += earned * refill;
    }
}

void RateLimiter::prune(std::int64_t now)
{
    for (auto it = buckets.begin(); it != buckets.end();) {
        refillBucket(it->second, now);
        if (it->second.tokens >= capacity)
            it = buckets.erase(it);
        else
            ++it;
    }
}

RateLimiter::Bucket& RateLimiter::bucketOf(const std::string& key, std::int64_t now)
{
    auto it = buckets.find(key);
    if (it == buckets.end()) {
        if (buckets.size() >= kPruneAbove)
            prune(now);
        // Still full: so many addresses act at once that one more bucket
        // each would only cost memory; they all start afresh.
        if (buckets.size() >= kPruneAbove)
            buckets.clear();
        it = buckets.emplace(key, Bucket{capacity, now}).first;
    }
    refillBucket(it->second, now);
    return it->second;
}

std::int64_t RateLimiter::waitOf(const Bucket& bucket, std::int64_t now) const
{
    // The next token, then one for each owed.
    const std::int64_t owed = -static_cast<std::int64_t>(bucket.tokens);
    // Example: refill 60, since 100, now 130. With no debt the wait is 30; with tokens at -2 it is
    // 100 + 180 - 130 = 150. The floor of 1 keeps a refusal nonzero.
    return std::max<std::int64_t>(1, bucket.since + (1 + owed) * refill - now);
}

std::int64_t RateLimiter::take(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    Bucket& bucket = bucketOf(key, now);
    if (bucket.tokens > 0) {
        --bucket.tokens;
        return 0;
    }
    return waitOf(bucket, now);
}

std::int64_t RateLimiter::wait(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = buckets.find(key);
    // An unknown key counts as full, so 0 is answered without creating a bucket.
    if (it == buckets.end())
        return 0;
    refillBucket(it->second, now);
    return it->second.tokens > 0 ? 0 : waitOf(it->second, now);
}

void RateLimiter::giveBack(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = buckets.find(key);
    // A missing bucket was pruned or cleared as full, and a full one takes nothing more, so both
    // cases are ignored.
    if (it != buckets.end() && it->second.tokens < capacity)
        ++it->second.tokens;
}

void RateLimiter::charge(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    Bucket& bucket = bucketOf(key, now);
    // Debt stops at -capacity, so a key's debt, and with it its wait, stays bounded however often
    // it is charged.
    if (bucket.tokens > -capacity)
        --bucket.tokens;
}

std::int64_t RateLimiter::takeAll(const std::vector<Turn>& turns, std::int64_t now)
{
    std::size_t taken = 0;
    std::int64_t wait = 0;
    for (; taken < turns.size(); ++taken) {
        wait = turns[taken].limiter->take(turns[taken].key, now);
        if (wait > 0)
            break;
    }
    if (wait == 0)
        return 0;
    // A refused take() takes nothing. Turns before taken are given back, the one at taken needs
    // nothing, and turns after it were never tried. For those only the wait is asked, and the
    // longest wait is the answer.
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (i < taken)
            turns[i].limiter->giveBack(turns[i].key);
        else if (i > taken)
            wait = std::max(wait, turns[i].limiter->wait(turns[i].key, now));
    }
    return wait;
}

void RateLimiter::giveBackAll(const std::vector<Turn>& turns)
{
    for (const Turn& turn : turns)
        turn.limiter->giveBack(turn.key);
}

}  // namespace ZEL::Web
