#pragma once

namespace ZEL {

// The machine's physical memory in bytes, read once; 0 where the system does
// not tell. Budgets that keep one input from exhausting the program (the
// points of a G-code preview, the bytes of a mesh file) are shares of it.
long long physicalMemoryBytes();

}  // namespace ZEL
