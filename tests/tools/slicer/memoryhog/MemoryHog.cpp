// A stand-in slicer engine that takes memory until it gets no more, the way
// the engine grows on a huge model: 16 MiB at a time, each written to, up to
// 2 GiB. Past its memory bound the allocation throws and the uncaught
// exception ends it (SIGABRT, with the C++ run-time's message on standard
// error). With no bound it stops at 2 GiB and exits 0 without any output.

#include <cstring>
#include <vector>

int main()
{
    constexpr std::size_t chunk = 16u << 20;
    std::vector<char*> held;
    for (std::size_t total = 0; total < (2048u << 20); total += chunk) {
        char* block = new char[chunk];
        std::memset(block, 1, chunk);
        held.push_back(block);
    }
    return 0;
}
