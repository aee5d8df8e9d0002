#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZEL::Web {

// The credentials the service hands a client at each sign-in, so that the
// client can later show that it signed in to that account before with
// something other than the password (the login brake holds such a request
// only for its own failures, see LoginBrake).
//
// A credential is 128 lower-case hex digits: the account's id, the time it
// was made, 16 random bytes and an HMAC-SHA-512/256 of those under the
// service's key. So the service keeps nothing per credential, no copy of one
// in particular, and every credential it made stays good across a restart;
// without the key none can be made or changed. It is good for its account
// only, from the second it was made until `lifetime` seconds later. Safe to
// share between threads.
class DeviceCredential {
public:
    // The key's size in bytes.
    static const std::size_t kKeyBytes;

    // key: kKeyBytes secret bytes (see KeyFile, newKey()); throws
    // std::invalid_argument for any other size.
    DeviceCredential(std::string key, std::int64_t lifetime);

    // kKeyBytes new random bytes.
    static std::string newKey();

    // A new credential of account, made at now.
    std::string handOut(std::int64_t account, std::int64_t now) const;
    // True when credential is one this key made for account that is good at
    // now. Anything else, malformed text included, is false.
    bool isValid(const std::string& credential, std::int64_t account, std::int64_t now) const;

private:
    std::string key;
    std::int64_t lifetime;
};

}  // namespace ZEL::Web
