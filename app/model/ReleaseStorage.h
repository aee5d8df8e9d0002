#pragma once

namespace ZEL {

// Empties a standard container and hands its storage back. Assigning {}
// does not: it picks the initializer-list assignment, which clears the
// elements but keeps the capacity (and a hash map its buckets).
template <typename Container> void releaseStorage(Container& c)
{
    Container().swap(c);
}

}  // namespace ZEL
