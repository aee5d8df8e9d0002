#pragma once

#include <cstddef>
#include <vector>

namespace ZEL {
namespace CageModeling {

// Prepares [data, data + bytes), memory about to be written for the first
// time, so that writing it costs less: the whole 2 MiB pages inside it are
// advised for huge pages, then all of its pages are made present in one
// call. A fresh surface of a few levels is mostly first-touched memory, and
// faulting it page by page costs more than the subdivision itself. Small
// ranges are left alone; where the system has no such calls nothing
// happens. Contents are not changed.
void prepareFreshMemory(const void* data, std::size_t bytes);

// Makes room for n elements (size unchanged); memory newly reserved for
// them is prepared as above.
template <typename T> void reserveFresh(std::vector<T>& values, std::size_t n)
{
    if (values.capacity() >= n)
        return;
    values.reserve(n);
    prepareFreshMemory(values.data(), values.capacity() * sizeof(T));
}

}  // namespace CageModeling
}  // namespace ZEL
