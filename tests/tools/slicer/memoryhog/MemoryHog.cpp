// A stand-in slicer engine that takes memory the way the engine grows on a
// huge model: 16 MiB at a time, each written to, up to 2 GiB, which it then
// holds for five seconds before it exits 0 without any output. An adapter
// that watches its memory stops it long before.
// With TARVO_TEST_HOG_RESERVE set it instead reserves 8 GiB of address space
// and touches only 16 MiB of it, as the real engine reserves far more than
// it uses; it exits 1 when it cannot have the reservation, else 0.

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

int main()
{
    if (std::getenv("TARVO_TEST_HOG_RESERVE")) {
        const std::size_t reserved = std::size_t(8) << 30;
        void* p = mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return 1;
        std::memset(p, 1, 16u << 20);
        return 0;
    }
    constexpr std::size_t chunk = 16u << 20;
    std::vector<char*> held;
    for (std::size_t total = 0; total < (2048u << 20); total += chunk) {
        char* block = new char[chunk];
        std::memset(block, 1, chunk);
        held.push_back(block);
    }
    sleep(5);
    return 0;
}
