#include "tools/webservice/RateLimiter.h"

#include <algorithm>

namespace ZEL::Web {

RateLimiter::RateLimiter(int burst, std::int64_t refillSeconds)
    : capacity(std::max(burst, 1)), refill(std::max<std::int64_t>(refillSeconds, 1))
{
}

void RateLimiter::refillBucket(Bucket& bucket, std::int64_t now) const
{
    if (bucket.tokens >= capacity) {
        bucket.since = now;
        return;
    }
    if (now <= bucket.since)
        return;  // a clock that went back earns nothing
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

std::int64_t RateLimiter::take(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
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
    Bucket& bucket = it->second;
    refillBucket(bucket, now);
    if (bucket.tokens > 0) {
        --bucket.tokens;
        return 0;
    }
    return std::max<std::int64_t>(1, bucket.since + refill - now);
}

std::int64_t RateLimiter::wait(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = buckets.find(key);
    if (it == buckets.end())
        return 0;
    refillBucket(it->second, now);
    return it->second.tokens > 0 ? 0 : std::max<std::int64_t>(1, it->second.since + refill - now);
}

void RateLimiter::giveBack(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = buckets.find(key);
    if (it != buckets.end() && it->second.tokens < capacity)
        ++it->second.tokens;
}

}  // namespace ZEL::Web
