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

bool CredentialCache::matches(std::int64_t user, const std::string& storedHash,
                              const std::string& password, std::int64_t now)
{
    const std::string digest = digestOf(password);
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(user);
    if (it == entries.end())
        return false;
    const Entry& e = it->second;
    if (now >= e.until || now < e.until - lifetime || e.storedHash != storedHash) {
        entries.erase(it);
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
    if (entries.size() >= kMaxEntries && !entries.count(user)) {
        for (auto it = entries.begin(); it != entries.end();)
            it = now >= it->second.until ? entries.erase(it) : std::next(it);
        if (entries.size() >= kMaxEntries)
            entries.clear();
    }
    entries[user] = std::move(entry);
}

}  // namespace ZEL::Web
