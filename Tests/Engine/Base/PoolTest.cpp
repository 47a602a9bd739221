/*
 * Checks the fixed-size record pool and the name table, which counts the users of named resources.
 * Pool tests take records, walk them with callbacks and compare the visits with the pool's count;
 * a callback's non-zero result ends the walk. In the name table, adding gives a resource its first
 * user, a successful find adds another, and the release that removes the last one returns 1.
 */
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{
struct Record
{
    // Must stay the first member, since both match callbacks compare the first word of an entry.
    uint32_t hash;
    uint32_t value;
    char payload[40];
};

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { pool = Pool_Create(sizeof(Record), 4); }
    void TearDown() override { Pool_Release(&pool); }

    // Sets only the hash; the rest of the record stays zero as the pool delivers it.
    Record* Take(uint32_t hash)
    {
        Record* r = static_cast<Record*>(Pool_Alloc(pool));
        r->hash = hash;
        return r;
    }

    Pool* pool = nullptr;
};

// Counts the visit and returns 0, so the walk goes on to the end.
int Never(void*, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}

// Takes the pool itself as its data, as the walk passes nothing but the entry.
int FreeEvery(void* entry, void* data)
{
    Pool_Free(static_cast<Pool*>(data), entry);
    return 0;
}

TEST_F(PoolTest, EntriesComeOutZeroedEvenWhenReused)
{
    Record* a = Take(1);
    // Leaves no byte zero, so anything the pool fails to clear shows up after reuse.
    std::memset(a, 0xFF, sizeof *a);
    Pool_Free(pool, a);
    Record* b = static_cast<Record*>(Pool_Alloc(pool));
    // The entry freed last is handed out first.
    EXPECT_EQ(b, a);
    const Record zero{};
    EXPECT_EQ(std::memcmp(b, &zero, sizeof zero), 0);
    EXPECT_EQ(Pool_GetCount(pool), 1);
}

TEST_F(PoolTest, ForEachVisitsEveryEntryOnceAndStopsAtAMatch)
{
    for (uint32_t i = 1; i <= 100; ++i)
        Take(i);
    int visits = 0;
    EXPECT_EQ(Pool_ForEach(pool, Never, &visits), nullptr);
    EXPECT_EQ(visits, 100);

    uint32_t wanted = 77;
    Record* found = static_cast<Record*>(Pool_ForEach(pool, Pool_MatchHash, &wanted));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->hash, 77u);
    // Pool_MatchFirstWord takes the wanted number itself in the data pointer, whereas
    // Pool_MatchHash takes the address of one.
    EXPECT_EQ(static_cast<Record*>(Pool_ForEach(pool, Pool_MatchFirstWord, reinterpret_cast<void*>(uintptr_t{42})))->hash,
              42u);
    EXPECT_EQ(Pool_ForEach(nullptr, Never, &visits), nullptr);
}

TEST_F(PoolTest, WalkMayFreeTheEntryItIsGiven)
{
    for (uint32_t i = 0; i < 70; ++i)
        Take(i);
    // The walk must not read an entry after its callback, since by then it may be back in the free
    // list.
    Pool_ForEach(pool, FreeEvery, pool);
    EXPECT_EQ(Pool_GetCount(pool), 0);
    int visits = 0;
    Pool_ForEach(pool, Never, &visits);
    EXPECT_EQ(visits, 0);
}

TEST_F(PoolTest, PreallocateKeepsLiveRecords)
{
    Record* live = Take(5);
    std::strcpy(live->payload, "still here");
    // The figure is a total that includes the live record, so 999 entries remain to be taken.
    EXPECT_EQ(Pool_Preallocate(pool, 1000), 1);
    EXPECT_EQ(pool->preallocated, 1000);
    EXPECT_STREQ(live->payload, "still here");
    uint32_t wanted = 5;
    EXPECT_EQ(Pool_ForEach(pool, Pool_MatchHash, &wanted), live);

    // The presized entries are all distinct and usable.
    std::set<void*> seen{live};
    // The set starts with the live record, so handing that one out again would also count as a
    // duplicate.
    for (int i = 0; i < 999; ++i)
        EXPECT_TRUE(seen.insert(Take(100 + i)).second);
    EXPECT_EQ(Pool_GetCount(pool), 1000);
    Pool_Free(pool, live);
    EXPECT_EQ(Pool_GetCount(pool), 999);
}

TEST_F(PoolTest, FreeAllAndToArray)
{
    std::set<void*> taken;
    for (uint32_t i = 0; i < 40; ++i)
        taken.insert(Take(i));
    int32_t count = 0;
    void** array = Pool_ToArray(pool, &count);
    ASSERT_EQ(count, 40);
    // Compared as sets because the order of the array is not part of the test.
    EXPECT_EQ(std::set<void*>(array, array + count), taken);
    // The array belongs to the caller, but the records in it still belong to the pool.
    Mem_Free(array);
    Pool_FreeAll(pool, 0);
    EXPECT_EQ(Pool_GetCount(pool), 0);

    // An empty pool gives no array.
    count = 7;
    EXPECT_EQ(Pool_ToArray(pool, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Pool_ToArray(nullptr, &count), nullptr);
    EXPECT_NE(Take(1), nullptr); // the freed entries come back
    EXPECT_EQ(Pool_GetCount(pool), 1);
}

TEST(Pool, ReleaseCountsReferencesAndClearsThePointer)
{
    Pool* pool = Pool_Create(8, 16);
    void* entry = Pool_Alloc(pool);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entry) % 16, 0u);
    Pool* alias = pool;
    // Stands for a second holder. Each release returns the references left and clears only the
    // pointer it was given.
    ++pool->refCount;
    EXPECT_EQ(Pool_Release(&alias), 1);
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(Pool_Release(&pool), 0);
    EXPECT_EQ(pool, nullptr);
    EXPECT_EQ(Pool_Release(&pool), 0);
}

TEST(NameTable, LastReleaseFreesTheResource)
{
    NameTable* table = NameTable_Create();
    int mesh = 0;
    NameTable_Add(table, "Wheel", &mesh, 0);
    EXPECT_EQ(NameTable_Find(table, "wheel", nullptr), &mesh); // names match without case
    EXPECT_EQ(NameTable_Find(table, " W h e e l ", nullptr), &mesh);
    // One user from adding and two from the finds make three, so the third release is the one that
    // returns 1.
    EXPECT_EQ(NameTable_Release(table, &mesh), 0);
    EXPECT_EQ(NameTable_Release(table, &mesh), 0);
    EXPECT_EQ(NameTable_Release(table, &mesh), 1);
    EXPECT_EQ(NameTable_Find(table, "Wheel", nullptr), nullptr);
    EXPECT_EQ(NameTable_Release(table, &mesh), 0); // no longer in the table
    NameTable_Destroy(table);
}

TEST(NameTable, KeysSeparateResourcesOfOneName)
{
    NameTable* table = NameTable_Create();
    int plain = 0, lit = 0, other = 0;
    NameTable_Add(table, "Chassis", &plain, 1);
    NameTable_Add(table, "Chassis", &lit, 2);
    // Keys are passed by address so that a null pointer can mean no key at all.
    const uint32_t two = 2, three = 3;
    EXPECT_EQ(NameTable_Find(table, "Chassis", &two), &lit);
    EXPECT_EQ(NameTable_Find(table, "Chassis", &three), nullptr);
    EXPECT_EQ(NameTable_Release(table, &lit), 0); // back to one user

    EXPECT_EQ(NameTable_Replace(table, &plain, &plain), 0);
    // The old resource comes first and the new one second; other is not in the table yet, so
    // nothing is replaced.
    EXPECT_EQ(NameTable_Replace(table, &other, &plain), 0);
    EXPECT_EQ(NameTable_Replace(table, &plain, &other), 1);
    const uint32_t one = 1;
    // The replacement took over the name and key of plain, and this find adds its second user.
    EXPECT_EQ(NameTable_Find(table, "Chassis", &one), &other);
    NameTable_AddRef(table, &other); // count 1 + find + addref = 3
    EXPECT_EQ(NameTable_Release(table, &other), 0);
    EXPECT_EQ(NameTable_Release(table, &other), 0);
    EXPECT_EQ(NameTable_Release(table, &other), 1);
    void* any = NameTable_Find(table, "Chassis", nullptr); // no key: any entry of the name
    EXPECT_EQ(any, &lit);
    NameTable_Destroy(table);
}
} // namespace
