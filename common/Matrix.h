#pragma once

#include "common/Vec.h"

#include <stdexcept>

namespace ZEL {

// 4x4 matrix in OpenGL's column-major order: the element of row r and
// column c is at index r + 4c, so matrices go to and come from OpenGL's
// fixed-function calls unchanged. A new matrix is the identity.
template <typename T>
class MatrixT {
public:
    MatrixT() { setIdentity(); }

    void setIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m_[i] = (i % 5 == 0) ? T(1) : T(0);
    }

    bool isIdentity() const
    {
        for (int i = 0; i < 16; ++i)
            if (m_[i] != ((i % 5 == 0) ? T(1) : T(0)))
                return false;
        return true;
    }

    T& operator[](int i)
    {
        if (static_cast<unsigned>(i) >= 16u)
            throw std::out_of_range("Matrix::[]");
        return m_[i];
    }
    const T& operator[](int i) const
    {
        if (static_cast<unsigned>(i) >= 16u)
            throw std::out_of_range("Matrix::[]");
        return m_[i];
    }

    // Element of row r, column c (unchecked).
    T& at(int r, int c) noexcept { return m_[r + 4 * c]; }
    const T& at(int r, int c) const noexcept { return m_[r + 4 * c]; }

    T* data() noexcept { return m_; }
    const T* data() const noexcept { return m_; }

    // this = this x B; returns a copy of the product.
    MatrixT operator*=(const MatrixT& b)
    {
        *this = *this * b;
        return *this;
    }

    MatrixT operator*(const MatrixT& b) const
    {
        MatrixT r;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) {
                T s = 0;
                for (int j = 0; j < 4; ++j)
                    s += at(i, j) * b.at(j, k);
                r.at(i, k) = s;
            }
        return r;
    }

    // Upper-left 3x3 block times v; the translation column is ignored.
    Vec3 rotateVector(const Vec3& v) const
    {
        Vec3 r;
        for (int i = 0; i < 3; ++i)
            r.raw(i) = at(i, 0) * v.raw(0) + at(i, 1) * v.raw(1) + at(i, 2) * v.raw(2);
        return r;
    }

    Vec4 transform(const Vec4& v) const
    {
        Vec4 r;
        for (int i = 0; i < 4; ++i)
            r.raw(i) = at(i, 0) * v.raw(0) + at(i, 1) * v.raw(1) + at(i, 2) * v.raw(2)
                       + at(i, 3) * v.raw(3);
        return r;
    }

    friend bool operator==(const MatrixT& a, const MatrixT& b)
    {
        for (int i = 0; i < 16; ++i)
            if (a.m_[i] != b.m_[i])
                return false;
        return true;
    }
    friend bool operator!=(const MatrixT& a, const MatrixT& b) { return !(a == b); }

private:
    T m_[16];
};

using Matrix = MatrixT<double>;
using MatrixF = MatrixT<float>;

}  // namespace ZEL
