/*
 * Bounds how many Argon2id hashes run at once, both overall and per named client, and wraps
 * libsodium's password hashing, random bytes and generic hash. make() and verify() each hold a
 * HashTurn for the whole slow call. The turn counts itself in hashesRunning and hashesByClient
 * under hashMutex, and its destructor takes both counts back and wakes every waiter. slowChecks
 * only grows, and only in verify(). libsodium requires initialise() to succeed before any other
 * call here uses it.
 */
#include "tools/webservice/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ZEL::Web {

namespace {

std::mutex hashMutex;
std::condition_variable hashFreed;
unsigned hashesRunning = 0;
// Holds only clients that have at least one turn. An entry is erased when its count falls to 0,
// and an empty client is never entered.
std::map<std::string, unsigned> hashesByClient;  // named clients with turns
std::atomic<std::uint64_t> slowChecks{0};

// Holds one of the hashing places while it lives (and one of its client's,
// when it names one).
class HashTurn {
public:
    explicit HashTurn(const std::string& client) : client(client)
    {
        std::unique_lock<std::mutex> lock(hashMutex);
        // Both bounds are checked on every wake-up: first the global count, then the client's own
        // count, which an empty client skips. Example: with 8 places and 4 per client, a client
        // already holding 4 waits even while only 5 of the 8 run.
        hashFreed.wait(lock, [&] {
            if (hashesRunning >= PasswordHash::maxConcurrentHashes())
                return false;
            const auto it = hashesByClient.find(client);
            return client.empty() || it == hashesByClient.end()
                   || it->second < PasswordHash::maxHashesPerClient();
        });
        ++hashesRunning;
        if (!client.empty())
            ++hashesByClient[client];
    }
    ~HashTurn()
    {
        {
            std::lock_guard<std::mutex> lock(hashMutex);
            --hashesRunning;
            const auto it = hashesByClient.find(client);
            if (it != hashesByClient.end() && --it->second == 0)
                hashesByClient.erase(it);
        }
        // Waiters of other clients may be the ones that can go now.
        hashFreed.notify_all();
    }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

private:
    std::string client;
};

}  // namespace

unsigned PasswordHash::maxConcurrentHashes()
{
    // Computed once. hardware_concurrency() may answer 0 when it cannot tell, and the floor turns
    // that into 2 places.
    static const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    return n;
}

unsigned PasswordHash::maxHashesPerClient()
{
    // Examples: 8 places give 4 per client; 2 or 3 places give 1.
    return std::max(1u, maxConcurrentHashes() / 2);
}

bool PasswordHash::initialise()
{
    return sodium_init() >= 0;
}

std::string PasswordHash::make(const std::string& password, const std::string& client)
{
    char out[crypto_pwhash_STRBYTES];
    const HashTurn turn(client);
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(out);
}

bool PasswordHash::verify(const std::string& hash, const std::string& password,
                          const std::string& client)
{
    // A hash of STRBYTES or more cannot be one that make() wrote into its terminated buffer. It is
    // refused before waiting for a turn and is not counted.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const HashTurn turn(client);
    // Counted only once the turn is held, so the number covers every check that paid for a hash,
    // whether it matched or not.
    ++slowChecks;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::uint64_t PasswordHash::verifications()
{
    return slowChecks.load();
}

std::string PasswordHash::randomHex(std::size_t byteCount)
{
    std::vector<unsigned char> bytes(byteCount);
    randombytes_buf(bytes.data(), bytes.size());
    // sodium_bin2hex writes a terminating NUL, hence the extra byte that pop_back drops: 16 bytes
    // need 33 characters, leaving 32.
    std::string hex(byteCount * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

std::string PasswordHash::digest(const std::string& text)
{
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    // The result is twice crypto_generichash_BYTES hex characters, after the same NUL handling as
    // in randomHex().
    std::string hex(sizeof out * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), out, sizeof out);
    hex.pop_back();
    return hex;
}

}  // namespace ZEL::Web
