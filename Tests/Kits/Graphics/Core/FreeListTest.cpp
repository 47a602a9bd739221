/*
 * Exercises an allocator of fixed-size entries: growth by blocks, alignment, walks over the used
 * entries, refused double frees, and purging of empty blocks. The small callbacks are handed to
 * RwFreeListForAllUsed, which goes on while they return FALSE and stops at the first TRUE. Lists
 * work here without the engine being initialised; the last test initialises it with counting
 * memory functions to see which ones release a block.
 */
#include "Kits/Graphics/Core/RwCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace
{
RwBool Count(void*, void* data)
{
    ++*static_cast<int*>(data);
    return FALSE;
}

// A callback receives one data pointer, so the list needed for freeing travels together with the
// counter.
struct FreeWalk
{
    RwFreeList* list;
    int visited;
};

// Frees the entry being visited, so the walk must find its next entry without relying on this one
// staying used.
RwBool FreeIt(void* entry, void* data)
{
    FreeWalk* walk = static_cast<FreeWalk*>(data);
    ++walk->visited;
    RwFreeListFree(walk->list, entry);
    return FALSE;
}

RwBool StopAtThird(void*, void* data)
{
    return ++*static_cast<int*>(data) == 3;
}

TEST(FreeList, BlocksOfThirtyTwoEntries)
{
    // Entries of 24 bytes aligned to 16 must lie at least 32 bytes apart; packed at 24, the second
    // would be misaligned.
    RwFreeList* list = RwFreeListCreate(24, 32, 16, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RwFreeListGetCapacity(list), 0);
    std::set<void*> entries;
    // One entry more than a block holds, which forces a second block: capacity 64, used 33.
    for (int i = 0; i < 33; ++i)
    {
        void* e = RwFreeListAlloc(list);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % 16, 0u);
        // Fills the whole entry, so bookkeeping kept inside it would be spoiled before the walk
        // below.
        std::memset(e, 0xCD, 24);
        entries.insert(e);
    }
    EXPECT_EQ(entries.size(), 33u);
    EXPECT_EQ(RwFreeListGetCapacity(list), 64);
    EXPECT_EQ(RwFreeListGetUsedCount(list), 33);
    int visits = 0;
    EXPECT_EQ(RwFreeListForAllUsed(list, Count, &visits), nullptr);
    EXPECT_EQ(visits, 33);
    RwFreeListDestroy(list);
}

RwBool Collect(void* entry, void* data)
{
    static_cast<std::set<void*>*>(data)->insert(entry);
    return FALSE;
}

// Every entry finds its own slot whatever the stride: freeing every other
// entry leaves the walk with exactly the rest.
TEST(FreeList, EachEntryMarksItsOwnSlotForEveryStride)
{
    // Sizes run 1, 8, 15 up to 197, each with four alignments, so many strides are covered.
    for (const RwInt32 alignment : {4, 8, 16, 64})
        for (RwInt32 size = 1; size <= 200; size += 7)
        {
            RwFreeList* list = RwFreeListCreate(size, 32, alignment, 0);
            ASSERT_NE(list, nullptr);
            std::vector<void*> entries;
            // Seventy entries fill two blocks and put six in a third.
            for (int i = 0; i < 70; ++i)
                entries.push_back(RwFreeListAlloc(list));
            std::set<void*> kept;
            for (size_t i = 0; i < entries.size(); ++i)
            {
                // Odd positions stay and even ones are freed, 35 of each; entry 0 is thus already
                // free below.
                if (i % 2)
                    kept.insert(entries[i]);
                else
                    ASSERT_EQ(RwFreeListFree(list, entries[i]), list) << size << " " << alignment << " " << i;
            }
            EXPECT_EQ(RwFreeListFree(list, entries[0]), nullptr); // already free
            std::set<void*> walked;
            RwFreeListForAllUsed(list, Collect, &walked);
            EXPECT_EQ(walked, kept) << size << " " << alignment;
            EXPECT_EQ(RwFreeListGetUsedCount(list), 35);
            RwFreeListDestroy(list);
        }
}

TEST(FreeList, WalkMayFreeTheGivenEntryAndCanStop)
{
    RwFreeList* list = RwFreeListCreate(8, 32, 4, 2);
    for (int i = 0; i < 50; ++i)
        RwFreeListAlloc(list);
    int seen = 0;
    // A stopped walk returns the entry it stopped at; one that runs to the end returns null.
    void* third = RwFreeListForAllUsed(list, StopAtThird, &seen);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(seen, 3);

    FreeWalk walk{list, 0};
    RwFreeListForAllUsed(list, FreeIt, &walk);
    EXPECT_EQ(walk.visited, 50);
    EXPECT_EQ(RwFreeListGetUsedCount(list), 0);
    RwFreeListDestroy(list);
}

TEST(FreeList, FreeingTwiceIsRefused)
{
    RwFreeList* list = RwFreeListCreate(16, 32, 4, 0);
    void* e = RwFreeListAlloc(list);
    EXPECT_EQ(RwFreeListFree(list, e), list);
    EXPECT_EQ(RwFreeListFree(list, e), nullptr);
    EXPECT_EQ(RwFreeListGetUsedCount(list), 0);
    RwFreeListDestroy(list);
}

TEST(FreeList, ReserveAndPurge)
{
    RwFreeList* list = RwFreeListCreate(16, 32, 4, 0);
    // The request is rounded up to whole blocks: 100 entries need four blocks of 32, which is 128.
    EXPECT_TRUE(RwFreeListReserve(list, 100));
    EXPECT_EQ(RwFreeListGetCapacity(list), 128);
    std::vector<void*> taken;
    for (int i = 0; i < 40; ++i)
        taken.push_back(RwFreeListAlloc(list));
    EXPECT_EQ(RwFreeListGetCapacity(list), 128); // nothing new was needed
    // Frees everything but one entry: only blocks with no used entry go.
    for (size_t i = 1; i < taken.size(); ++i)
        RwFreeListFree(list, taken[i]);
    // The entry still used pins its block; the other three go, taking the capacity from 128 to 32.
    EXPECT_EQ(RwFreeListPurgeAllFreeLists() >= 3, true);
    EXPECT_EQ(RwFreeListGetCapacity(list), 32);
    EXPECT_EQ(RwFreeListGetUsedCount(list), 1);
    // The free slots left still work, and new blocks come when needed.
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(RwFreeListAlloc(list), nullptr);
    // The kept block had 31 free slots, so nine of the 40 came from a new block.
    EXPECT_EQ(RwFreeListGetUsedCount(list), 41);
    RwFreeListDestroy(list);
}

TEST(FreeList, RejectsBadParameters)
{
    EXPECT_EQ(RwFreeListCreate(0, 32, 4, 0), nullptr);
    EXPECT_EQ(RwFreeListCreate(8, 0, 4, 0), nullptr);
    // An alignment must be a power of two, which 12 is not.
    EXPECT_EQ(RwFreeListCreate(8, 32, 12, 0), nullptr);
    EXPECT_EQ(RwFreeListAlloc(nullptr), nullptr);
}
} // namespace

namespace
{
int g_countedFrees = 0;

void* CountedMalloc(size_t size)
{
    return std::malloc(size);
}

void CountedFree(void* block)
{
    ++g_countedFrees;
    std::free(block);
}

TEST(FreeList, BlocksGoBackToTheTableTheyCameFrom)
{
    // Made before the kit takes the engine's table, freed after it did.
    RwFreeList* before = RwFreeListCreate(16, 32, 8, 1);
    ASSERT_NE(before, nullptr);
    const RwMemoryFunctions counted{CountedMalloc, CountedFree, std::realloc, std::calloc};
    ASSERT_TRUE(RwEngineInit(&counted, 0, 0));
    RwFreeList* after = RwFreeListCreate(16, 32, 8, 1);
    // This list's memory came from the earlier functions, so releasing it must not pass through
    // CountedFree.
    RwFreeListDestroy(before);
    EXPECT_EQ(g_countedFrees, 0);
    RwFreeListDestroy(after);
    EXPECT_EQ(g_countedFrees, 2); // its block and the list itself
    RwEngineTerm();
}
} // namespace
