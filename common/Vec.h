#pragma once

#include <OpenMesh/Core/Geometry/VectorT.hh>
#include <OpenMesh/Core/Utils/vector_traits.hh>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <type_traits>

namespace ZEL {

// Fixed-size vector of N scalars of type T, stored contiguously and nothing
// else, so that arrays of vectors can be handed to OpenGL and to the mesh
// library as plain memory.
//
// operator[] is range checked and throws std::out_of_range("Vec::[]");
// hot loops use raw(), which is not.
template <int N, typename T>
class Vec {
    static_assert(N > 0, "Vec needs at least one component");

public:
    using value_type = T;
    static constexpr int size_ = N;
    static constexpr int dim() { return N; }

    constexpr Vec() : v_{} {}

    template <typename... Args,
              typename = std::enable_if_t<sizeof...(Args) == N &&
                                          (std::is_arithmetic_v<std::decay_t<Args>> && ...)>>
    constexpr Vec(Args... args) : v_{static_cast<T>(args)...}
    {
    }

    // Conversion between scalar types of the same dimension.
    template <typename U, typename = std::enable_if_t<!std::is_same_v<U, T>>>
    explicit Vec(const Vec<N, U>& other)
    {
        for (int i = 0; i < N; ++i)
            v_[i] = static_cast<T>(other.raw(i));
    }

    T& operator[](int i)
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(N))
            throw std::out_of_range("Vec::[]");
        return v_[i];
    }
    const T& operator[](int i) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(N))
            throw std::out_of_range("Vec::[]");
        return v_[i];
    }

    // Unchecked access for hot loops; i must be in 0..N-1.
    T& raw(int i) noexcept { return v_[i]; }
    const T& raw(int i) const noexcept { return v_[i]; }

    T* data() noexcept { return v_; }
    const T* data() const noexcept { return v_; }

    T x() const noexcept { return v_[0]; }
    T y() const noexcept { static_assert(N > 1); return v_[1]; }
    T z() const noexcept { static_assert(N > 2); return v_[2]; }
    T w() const noexcept { static_assert(N > 3); return v_[3]; }

    double sqrLength() const noexcept
    {
        double s = 0.0;
        for (int i = 0; i < N; ++i)
            s += static_cast<double>(v_[i]) * static_cast<double>(v_[i]);
        return s;
    }
    double length() const noexcept { return std::sqrt(sqrLength()); }

    // Divides by the length when it is above 1e-7; otherwise unchanged.
    Vec& normalize() noexcept
    {
        const double l = length();
        if (l > 1e-7)
            *this /= l;
        return *this;
    }

    // Like normalize(), but reports 1 on success and the (tiny) length
    // otherwise.
    double normalizeLength() noexcept
    {
        const double l = length();
        if (l > 1e-7) {
            *this /= l;
            return 1.0;
        }
        return l;
    }

    // A unit copy, or the zero vector when the length is 1e-7 or less.
    Vec normalized() const noexcept
    {
        const double l = length();
        if (l > 1e-7)
            return *this / l;
        return Vec();
    }

    Vec& maximize(const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i)
            if (b.v_[i] > v_[i])
                v_[i] = b.v_[i];
        return *this;
    }
    Vec& minimize(const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i)
            if (b.v_[i] < v_[i])
                v_[i] = b.v_[i];
        return *this;
    }

    T sum() const noexcept
    {
        T s{};
        for (int i = 0; i < N; ++i)
            s += v_[i];
        return s;
    }

    Vec& operator+=(const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i)
            v_[i] += b.v_[i];
        return *this;
    }
    Vec& operator-=(const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i)
            v_[i] -= b.v_[i];
        return *this;
    }
    Vec& operator*=(double s) noexcept
    {
        for (int i = 0; i < N; ++i)
            v_[i] = static_cast<T>(v_[i] * s);
        return *this;
    }
    Vec& operator/=(double s) noexcept
    {
        for (int i = 0; i < N; ++i)
            v_[i] = static_cast<T>(v_[i] / s);
        return *this;
    }

    friend Vec operator+(Vec a, const Vec& b) noexcept { return a += b; }
    friend Vec operator-(Vec a, const Vec& b) noexcept { return a -= b; }
    friend Vec operator-(Vec a) noexcept
    {
        for (int i = 0; i < N; ++i)
            a.v_[i] = -a.v_[i];
        return a;
    }
    friend Vec operator*(Vec a, double s) noexcept { return a *= s; }
    friend Vec operator*(double s, Vec a) noexcept { return a *= s; }
    friend Vec operator/(Vec a, double s) noexcept { return a /= s; }

    // Exact component-wise equality.
    friend bool operator==(const Vec& a, const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i)
            if (a.v_[i] != b.v_[i])
                return false;
        return true;
    }
    friend bool operator!=(const Vec& a, const Vec& b) noexcept { return !(a == b); }

    // Lexicographic order with a 1e-7 tolerance per component; components
    // are compared as doubles, also for integer vectors.
    friend bool operator<(const Vec& a, const Vec& b) noexcept
    {
        for (int i = 0; i < N; ++i) {
            const double ai = static_cast<double>(a.v_[i]);
            const double bi = static_cast<double>(b.v_[i]);
            if (ai > bi + 1e-7)
                return false;
            if (ai < bi - 1e-7)
                return true;
        }
        return false;
    }

private:
    T v_[N];
};

using Scalar = double;
using Vec2 = Vec<2, double>;
using Vec3 = Vec<3, double>;
using Vec4 = Vec<4, double>;
using Vec3i = Vec<3, int>;
using Vec4i = Vec<4, int>;

// Free functions found by argument lookup; the mesh library's templates
// call these on its point and normal types.
template <int N, typename T>
inline T dot(const Vec<N, T>& a, const Vec<N, T>& b) noexcept
{
    T s{};
    for (int i = 0; i < N; ++i)
        s += a.raw(i) * b.raw(i);
    return s;
}

template <typename T>
inline Vec<3, T> cross(const Vec<3, T>& a, const Vec<3, T>& b) noexcept
{
    return Vec<3, T>(a.raw(1) * b.raw(2) - a.raw(2) * b.raw(1),
                     a.raw(2) * b.raw(0) - a.raw(0) * b.raw(2),
                     a.raw(0) * b.raw(1) - a.raw(1) * b.raw(0));
}

template <int N, typename T>
inline T sqrnorm(const Vec<N, T>& a) noexcept
{
    return dot(a, a);
}

template <int N, typename T>
inline T norm(const Vec<N, T>& a) noexcept
{
    return static_cast<T>(std::sqrt(static_cast<double>(sqrnorm(a))));
}

// The mesh library's normalize divides unconditionally; ours keeps the
// 1e-7 guard so that degenerate faces get a zero normal instead of NaN.
template <int N, typename T>
inline Vec<N, T>& normalize(Vec<N, T>& a) noexcept
{
    return a.normalize();
}

template <int N, typename T>
inline Vec<N, T>& vectorize(Vec<N, T>& a, const T& value) noexcept
{
    for (int i = 0; i < N; ++i)
        a.raw(i) = value;
    return a;
}

}  // namespace ZEL

namespace OpenMesh {

template <int N, typename T>
struct vector_traits<ZEL::Vec<N, T>> {
    using vector_type = ZEL::Vec<N, T>;
    using value_type = T;
    static const size_t size_ = static_cast<size_t>(N);
    static size_t size() { return size_; }
};

}  // namespace OpenMesh
