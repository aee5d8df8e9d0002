/*
 * Makes and checks credentials that carry their own account and time, so they can be checked
 * without any stored state. handOut packs the account and time into fixed 8-byte fields with
 * putNumber, adds random bytes, appends a MAC under the key and hex-encodes the result. isValid
 * reverses this: it checks the text's shape, decodes it and verifies the MAC before getNumber
 * reads any field, then checks the account and the time window. The key and lifetime set in the
 * constructor are the only state, and both methods are const.
 */
#include "tools/webservice/DeviceCredential.h"

#include <sodium.h>

#include <array>
#include <cctype>
#include <stdexcept>

namespace ZEL::Web {

namespace {

// What a credential holds: the account, the time it was made (both as 8
// bytes, most significant first), the random part, then the MAC of these.
constexpr std::size_t kNumberBytes = 8;
constexpr std::size_t kRandomBytes = 16;
constexpr std::size_t kSignedBytes = 2 * kNumberBytes + kRandomBytes;
// 8 + 8 + 16 signed bytes plus libsodium's 32-byte MAC gives 64 bytes, which is 128 hex digits.
constexpr std::size_t kBytes = kSignedBytes + crypto_auth_BYTES;

using Raw = std::array<unsigned char, kBytes>;

void putNumber(unsigned char* at, std::int64_t value)
{
    // Negative values go through their two's-complement bits, so -1 is written as eight 0xFF bytes
    // and getNumber reads it back as -1; 1 is written as seven zero bytes and then 0x01.
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < kNumberBytes; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * (kNumberBytes - 1 - i)));
}

std::int64_t getNumber(const unsigned char* at)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kNumberBytes; ++i)
        bits = (bits << 8) | at[i];
    return static_cast<std::int64_t>(bits);
}

}  // namespace

const std::size_t DeviceCredential::kKeyBytes = crypto_auth_KEYBYTES;

DeviceCredential::DeviceCredential(std::string key, std::int64_t lifetime)
    : key(std::move(key)), lifetime(lifetime)
{
    if (this->key.size() != kKeyBytes)
        throw std::invalid_argument("a device credential key has " + std::to_string(kKeyBytes)
                                    + " bytes");
}

std::string DeviceCredential::newKey()
{
    std::string key(kKeyBytes, '\0');
    randombytes_buf(key.data(), key.size());
    return key;
}

std::string DeviceCredential::handOut(std::int64_t account, std::int64_t now) const
{
    Raw raw{};
    putNumber(raw.data(), account);
    putNumber(raw.data() + kNumberBytes, now);
    randombytes_buf(raw.data() + 2 * kNumberBytes, kRandomBytes);
    crypto_auth(raw.data() + kSignedBytes, raw.data(), kSignedBytes,
                reinterpret_cast<const unsigned char*>(key.data()));
    // sodium_bin2hex writes a terminating NUL, so the buffer gets one extra byte, which pop_back
    // removes.
    std::string hex(2 * kBytes + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

bool DeviceCredential::isValid(const std::string& credential, std::int64_t account,
                               std::int64_t now) const
{
    if (credential.size() != 2 * kBytes)
        return false;
    // sodium_hex2bin would also accept upper-case digits; allowing only lower case keeps each
    // credential to one text form.
    for (const char c : credential) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f'))
            return false;
    }
    Raw raw{};
    std::size_t length = 0;
    if (sodium_hex2bin(raw.data(), raw.size(), credential.data(), credential.size(), nullptr,
                       &length, nullptr)
            != 0
        || length != kBytes)
        return false;
    // The MAC is checked before any field is read, so the account and time below come only from
    // credentials this key made.
    if (crypto_auth_verify(raw.data() + kSignedBytes, raw.data(), kSignedBytes,
                           reinterpret_cast<const unsigned char*>(key.data()))
        != 0)
        return false;
    const std::int64_t made = getNumber(raw.data() + kNumberBytes);
    // made = 100 with lifetime 60 is good from 100 to 159 and not at 160; a time before made is
    // refused.
    return getNumber(raw.data()) == account && now >= made && now - made < lifetime;
}

}  // namespace ZEL::Web
