#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ZEL {

// A 64-bit fingerprint (FNV-1a) of the values a picture is drawn from. Two
// digests of the same values in the same order are equal; any changed value
// changes the digest with overwhelming likelihood. Used to tell whether a
// view has to be drawn again. Values are added by their bytes, so a double
// and a float of the same number differ, as do -0.0 and 0.0.
class StateDigest {
public:
    // Any trivially copyable value: numbers, flags, pointers, small structs
    // without padding.
    template <typename T>
    StateDigest& add(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "added by its bytes");
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            hash ^= b;
            hash *= kPrime;
        }
        return *this;
    }

    // count values starting at values.
    template <typename T>
    StateDigest& addAll(const T* values, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            add(values[i]);
        return *this;
    }

    std::uint64_t value() const { return hash; }

private:
    static constexpr std::uint64_t kOffset = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = kOffset;
};

}  // namespace ZEL
