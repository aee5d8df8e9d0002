#pragma once

#include <cstddef>
#include <vector>

namespace ZEL {

// Memory about to be written for the first time costs a page fault per
// 4 KiB page, which on large meshes and tool paths can cost more than the
// work that writes it. These helpers ask the system to do better; where it
// has no such calls they do nothing, and contents are never changed.

// Asks for the whole 2 MiB pages inside [data, data + bytes) to be backed by
// huge pages, so a first write faults once per 2 MiB. A range holding no
// whole 2 MiB page is left alone.
void adviseHugePages(const void* data, std::size_t bytes);

// Advises huge pages as above, then makes all pages of the range present in
// one call (Linux 5.14 and later; older kernels fault page by page as
// before). Ranges under 16 KiB are left alone.
void prepareFreshMemory(const void* data, std::size_t bytes);

// Hands the whole pages inside [data, data + bytes) back to the system. Only
// for memory that holds zero bytes: the pages read as zeros when touched
// again.
void releaseZeroPages(void* data, std::size_t bytes);

// Makes room for n elements (size unchanged); memory newly reserved for
// them is prepared as prepareFreshMemory does.
template <typename T> void reserveFresh(std::vector<T>& values, std::size_t n)
{
    if (values.capacity() >= n)
        return;
    values.reserve(n);
    prepareFreshMemory(values.data(), values.capacity() * sizeof(T));
}

}  // namespace ZEL
