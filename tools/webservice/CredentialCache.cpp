/*
 * Caches, per user, a keyed BLAKE2b digest of the last accepted password, the stored hash it
 * matched and an expiry, so matches() can confirm a repeat login without the slow hash. entries
 * and byAge index the same entries by user and by (until, user), and drop() removes from both so
 * they stay in step. When the cache is full, remember() uses byAge to evict the entry that expires
 * first. All map access happens under mutex, while digests are computed before taking it.
 */
#include "tools/webservice/CredentialCache.h"

#include <sodium.h>

namespace ZEL::Web {

CredentialCache::CredentialCache(std::int64_t seconds)
    : lifetime(seconds), key(crypto_generichash_KEYBYTES, '\0')
{
    randombytes_buf(key.data(), key.size());
}

std::string CredentialCache::digestOf(const std::string& password) const
{
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return out;
}

void CredentialCache::drop(std::map<std::int64_t, Entry>::iterator entry)
{
    byAge.erase({entry->second.until, entry->first});
    entries.erase(entry);
}

bool CredentialCache::matches(std::int64_t user, const std::string& storedHash,
                              const std::string& password, std::int64_t now)
{
    const std::string digest = digestOf(password);
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(user);
    if (it == entries.end())
        return false;
    const Entry& e = it->second;
    // With lifetime 300 and a password remembered at 1000, until is 1300: now 1299 is checked,
    // while now 1300, or a clock set back to 999, drops the entry.
    if (now >= e.until || now < e.until - lifetime || e.storedHash != storedHash) {
        drop(it);
        return false;
    }
    return sodium_memcmp(e.digest.data(), digest.data(), digest.size()) == 0;
}

void CredentialCache::remember(std::int64_t user, const std::string& storedHash,
                               const std::string& password, std::int64_t now)
{
    if (lifetime <= 0)
        return;
    Entry entry{storedHash, digestOf(password), now + lifetime};
    std::lock_guard<std::mutex> lock(mutex);
    const auto held = entries.find(user);
    if (held != entries.end())
        drop(held);
    // The entry that runs out first is the one remembered longest ago (or,
    // after the clock went back, one that runs out before it anyway).
    while (entries.size() >= kMaxEntries)
        drop(entries.find(byAge.begin()->second));
    byAge.emplace(entry.until, user);
    entries.emplace(user, std::move(entry));
}

}  // namespace ZEL::Web
