#include "common/HeapTrim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// This process's resident memory in bytes, -1 where the system does not
// say (no /proc).
long long residentBytes()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long long size = 0;
    long long resident = -1;
    if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

// Blocks freed between blocks still in use stay with the process (the heap
// gives back only what is free at its top); given back, their pages no
// longer count as the process's own, and the blocks in use keep their
// bytes.
TEST(HeapTrim, FreedBlocksBetweenUsedOnesGoBackToTheSystem)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's heap is given back";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks itself";
#endif
    if (residentBytes() < 0)
        GTEST_SKIP() << "no /proc/self/statm";
    // 64 MiB in blocks of 64 KiB, under the size from which glibc maps a
    // block on its own, so that they all come from the heap.
    constexpr size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 1024;
    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        char* block = static_cast<char*>(std::malloc(kBlock));
        ASSERT_NE(block, nullptr);
        std::memset(block, i & 0x7f, kBlock);
        blocks.push_back(block);
    }
    // Every other block freed, the last one kept: nothing of them is free
    // at the heap's top.
    for (int i = 0; i < kBlocks; i += 2) {
        std::free(blocks[i]);
        blocks[i] = nullptr;
    }
    const long long held = residentBytes();
    ZEL::HeapTrim::giveBackFreeMemory();
    const long long after = residentBytes();
    // Half of the 32 MiB freed is far less than what goes back (all but a
    // page or two of each freed block).
    EXPECT_GE(held - after, 16LL << 20)
        << "resident " << (held >> 20) << " MiB before, " << (after >> 20) << " MiB after";
    for (int i = 1; i < kBlocks; i += 2) {
        const char expected = char(i & 0x7f);
        EXPECT_TRUE(blocks[i][0] == expected && blocks[i][kBlock - 1] == expected) << i;
        std::free(blocks[i]);
    }
}
