#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZEL::Web {

// Salted slow password hashes (Argon2id through libsodium) and the random
// values of the service. Passwords themselves are never kept.
//
// Each hash takes 64 MiB for its moment; at most maxConcurrentHashes() are
// computed at once and further callers wait their turn, so a burst of logins
// costs time, not all the machine's memory. A caller may name its client (an
// address): one client has at most maxHashesPerClient() of those turns at
// once, so that it cannot keep everyone else's logins waiting.
class PasswordHash {
public:
    // Initialises libsodium; false when it cannot run.
    static bool initialise();

    // A self-describing hash string with its own random salt; empty when the
    // memory for hashing could not be had.
    static std::string make(const std::string& password, const std::string& client = {});
    // True when password matches a hash made by make().
    static bool verify(const std::string& hash, const std::string& password,
                       const std::string& client = {});
    // How many slow checks verify() has run in this process so far.
    static std::uint64_t verifications();

    // The hardware threads, at least 2: hashing is bound by the processor.
    static unsigned maxConcurrentHashes();
    // Half of those, at least 1.
    static unsigned maxHashesPerClient();

    // byteCount random bytes as lower-case hex.
    static std::string randomHex(std::size_t byteCount);
    // A fast digest (BLAKE2b, hex): bearer tokens are kept only as this.
    static std::string digest(const std::string& text);
};

}  // namespace ZEL::Web
