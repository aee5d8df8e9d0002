#pragma once

// The min and median of a probe's figures over its rounds.

#include <algorithm>
#include <vector>

namespace BenchFigures {

// The smallest figure; -1 when there is none.
template <typename T>
T minimum(const std::vector<T>& v)
{
    return v.empty() ? T(-1) : *std::min_element(v.begin(), v.end());
}

// The median (the upper one of an even count); -1 when there is none.
template <typename T>
T median(std::vector<T> v)
{
    if (v.empty())
        return T(-1);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace BenchFigures
