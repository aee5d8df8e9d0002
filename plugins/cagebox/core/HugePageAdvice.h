#pragma once

#include <cstddef>
#include <vector>

namespace ZEL {
namespace CageModeling {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages. Only worth it for large memory not touched yet: its
// first touch then faults once per 2 MiB instead of once per 4 KiB, and on
// a fresh surface of a few levels those faults cost more than the
// subdivision itself. Ranges without a whole huge page are left alone;
// nothing happens where the system has no such advice. Contents are not
// changed.
void adviseHugePages(const void* data, std::size_t bytes);

// Makes room for n elements (size unchanged); memory newly reserved for
// them is advised for huge pages.
template <typename T> void reserveWithHugePages(std::vector<T>& values, std::size_t n)
{
    if (values.capacity() >= n)
        return;
    values.reserve(n);
    adviseHugePages(values.data(), values.capacity() * sizeof(T));
}

}  // namespace CageModeling
}  // namespace ZEL
