#pragma once

// Colour conversions between the mesh library's file colour types (bytes
// 0..255 or floats 0..1, three or four channels) and the mesh's RGBA
// doubles in 0..1. The library's readers and writers need them to compile
// for ZEL::OMesh: include this header before OpenMesh/Core/IO/MeshIO.hh.

#include "common/Vec.h"

#include <OpenMesh/Core/Geometry/VectorT.hh>
#include <OpenMesh/Core/Utils/color_cast.hh>

#include <cmath>
#include <type_traits>

namespace OpenMesh {

template <typename T, int N>
struct color_caster<ZEL::Vec<4, double>, VectorT<T, N>> {
    static_assert(N == 3 || N == 4, "colours have three or four channels");
    typedef ZEL::Vec<4, double> return_type;

    static return_type cast(const VectorT<T, N>& src)
    {
        const double k = std::is_integral<T>::value ? 1.0 / 255.0 : 1.0;
        return_type dst(src[0] * k, src[1] * k, src[2] * k, 1.0);
        if (N == 4)
            dst.raw(3) = src[N - 1] * k;
        return dst;
    }
};

template <typename T, int N>
struct color_caster<VectorT<T, N>, ZEL::Vec<4, double>> {
    static_assert(N == 3 || N == 4, "colours have three or four channels");
    typedef VectorT<T, N> return_type;

    static return_type cast(const ZEL::Vec<4, double>& src)
    {
        return_type dst;
        for (int i = 0; i < N; ++i)
            dst[i] = channel(src.raw(i));
        return dst;
    }

private:
    static T channel(double v)
    {
        if (!std::is_integral<T>::value)
            return static_cast<T>(v);
        if (!(v > 0.0))
            return T(0);
        if (v >= 1.0)
            return T(255);
        return static_cast<T>(std::lround(v * 255.0));
    }
};

}  // namespace OpenMesh
