/*
 * Checks the allocator through its own interface: alignment, usable size, zeroing, resizing,
 * duplication and failure on impossible sizes. Blocks carry a pointer to their raw allocation just
 * before the address handed out, so they must go back through Mem_Free and not through the C
 * library. The last test shows that new and delete use the same allocator.
 */
#include "Engine/Base/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void* StoredRaw(void* block)
{
    void* raw;
    // Copied byte by byte, so the read needs neither an aligned address nor a matching pointer
    // type.
    std::memcpy(&raw, static_cast<char*>(block) - sizeof raw, sizeof raw);
    return raw;
}

TEST(Memory, AlignmentAndStoredRawBlock)
{
    // Requests below 8 are raised to 8, which is why 0 and 4 expect the same as 8.
    struct Case
    {
        uint32_t alignment;
        uintptr_t expected;
    } cases[] = {{0, 8}, {4, 8}, {8, 8}, {16, 16}, {64, 64}, {4096, 4096}};
    for (const Case& c : cases)
    {
        void* block = Mem_Alloc(10, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.expected, 0u) << c.alignment;
        char* raw = static_cast<char*>(StoredRaw(block));
        // Must be strictly lower, or there would be no room for the stored pointer.
        EXPECT_LT(raw, static_cast<char*>(block));
        EXPECT_GE(Mem_Size(block), 10u);
        std::memset(block, 0xAB, Mem_Size(block)); // the whole usable size is ours
        Mem_Free(block);
    }
    Mem_Free(nullptr);
}

TEST(Memory, CallocZeroes)
{
    unsigned char* block = static_cast<unsigned char*>(Mem_Calloc(100, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0);
    Mem_Free(block);
}

TEST(Memory, Realloc)
{
    char* block = static_cast<char*>(Mem_Realloc(nullptr, 16, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // Eleven bytes take in the terminating zero.
    std::memcpy(block, "0123456789", 11);

    char* shrunk = static_cast<char*>(Mem_Realloc(block, 16, 4));
    EXPECT_EQ(shrunk, block); // room already there
    EXPECT_EQ(std::memcmp(shrunk, "0123", 4), 0);

    char* grown = static_cast<char*>(Mem_Realloc(shrunk, 16, 100000));
    ASSERT_NE(grown, nullptr);
    // The shrink to 4 left the later bytes in place, and growing must carry over the old usable
    // size, not just those 4 bytes.
    EXPECT_EQ(std::memcmp(grown, "0123456789", 11), 0);
    Mem_Free(grown);
}

// Leaves heap memory of that block size dirty, so that the next block of the
// size is likely to reuse it.
void DirtyTheHeap(size_t size, uint32_t alignment)
{
    // Held all at once so that the blocks are distinct; freeing each at once could dirty the same
    // one eight times.
    void* blocks[8];
    for (void*& block : blocks)
    {
        block = Mem_Alloc(size, alignment);
        std::memset(block, 0x5A, Mem_Size(block));
    }
    for (void* block : blocks)
        Mem_Free(block);
}

TEST(Memory, ReallocZeroKeepsTheCallocedBytesAndZeroesTheRest)
{
    // A size of 20 may still fit the room the block already has, while 4096 is meant to force a
    // larger one.
    for (const size_t grownSize : {size_t(20), size_t(64), size_t(4096)})
    {
        DirtyTheHeap(16, 16);
        unsigned char* block = static_cast<unsigned char*>(Mem_Calloc(16, 16));
        ASSERT_NE(block, nullptr);
        // Mem_ReallocZero is not told the old size, so the slack beyond the 16 bytes must be zero
        // from the start.
        for (size_t i = 0; i < Mem_Size(block); ++i)
            ASSERT_EQ(block[i], 0) << i; // the whole usable size
        for (size_t i = 0; i < 16; ++i)
            block[i] = static_cast<unsigned char>(i + 1);
        unsigned char* grown = static_cast<unsigned char*>(Mem_ReallocZero(block, 16, grownSize));
        ASSERT_NE(grown, nullptr);
        for (size_t i = 0; i < 16; ++i)
            ASSERT_EQ(grown[i], i + 1) << grownSize << " " << i;
        for (size_t i = 16; i < Mem_Size(grown); ++i)
            ASSERT_EQ(grown[i], 0) << grownSize << " " << i;
        Mem_Free(grown);
    }
}

TEST(Memory, Duplicates)
{
    char* text = String_Duplicate("wheel");
    EXPECT_STREQ(text, "wheel");
    char* copy = static_cast<char*>(Mem_Duplicate(text));
    EXPECT_STREQ(copy, "wheel");
    EXPECT_NE(copy, text);
    Mem_Free(copy);
    Mem_Free(text);
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
    EXPECT_EQ(Mem_Duplicate(nullptr), nullptr);
}

TEST(Memory, OversizedRequestsFail)
{
    // Adding room for alignment would wrap this size round to a small one.
    EXPECT_EQ(Mem_Alloc(SIZE_MAX - 4, 16), nullptr);
    // Here the product of count and element size is what overflows.
    EXPECT_EQ(Mem_CallocArray16(SIZE_MAX / 2, 4), nullptr);
}

TEST(Memory, OperatorNewUsesTheAllocator)
{
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    int* value = new int(7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(value) % 16, 0u);
    EXPECT_GE(Mem_Size(value), sizeof(int));
    delete value;
    // The alignment of 64 makes the compiler pick the aligned forms of new and delete.
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete wide;
}
} // namespace
