/*
 * Keeps fixed-size records in a free list with a count of those in use, and builds
 * reference-counted name tables on top. Walks go through one free-list call with a small callback,
 * where TRUE stops at that entry and FALSE goes on. A name table is a pool of NameTableEntry, so
 * finding, referencing, releasing and replacing walk to an entry and then change it in place. The
 * pool's own reference count is separate from the counts in its entries.
 */
#include "Engine/Base/Pool.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Kits/Graphics/Core/RwCore.h"

#include <cstring>

namespace
{
constexpr uint32_t kEntriesPerBlock = 32;

struct WalkState
{
    PoolPredicate predicate;
    void* data;
};

// Only a result of exactly 1 stops the walk; another nonzero value counts as no match.
RwBool WalkOne(void* entry, void* data)
{
    const WalkState* walk = static_cast<const WalkState*>(data);
    return walk->predicate(entry, walk->data) == 1;
}

RwBool FreeOne(void* entry, void* data)
{
    Pool_Free(static_cast<Pool*>(data), entry);
    return FALSE;
}

struct Collect
{
    void** array;
    int32_t count;
};

// No bound is checked here. The array has room for inUse pointers, so entries must be taken and
// returned through Pool_Alloc and Pool_Free, which keep that count.
RwBool CollectOne(void* entry, void* data)
{
    Collect* collect = static_cast<Collect*>(data);
    collect->array[collect->count++] = entry;
    return FALSE;
}

uint32_t FirstWord(const void* entry)
{
    uint32_t word;
    std::memcpy(&word, entry, sizeof word);
    return word;
}

uint32_t NameHash(const char* name)
{
    return name ? Hash_String(name, 1, 1) : 0;
}

int MatchResource(void* entry, void* data)
{
    return static_cast<NameTableEntry*>(entry)->resource == data;
}

struct NameQuery
{
    uint32_t hash;
    const uint32_t* key;
};

// Names are compared by hash alone. Without a key in the query, the first entry with that hash
// wins.
int MatchName(void* entry, void* data)
{
    const NameTableEntry* e = static_cast<const NameTableEntry*>(entry);
    const NameQuery* q = static_cast<const NameQuery*>(data);
    return e->nameHash == q->hash && (!q->key || e->key == *q->key);
}
} // namespace

Pool* Pool_Create(uint32_t entrySize, uint32_t alignment)
{
    // The zeroed record starts inUse and preallocated at 0.
    Pool* pool = static_cast<Pool*>(Mem_Calloc(sizeof(Pool), 4));
    if (!pool)
        return nullptr;
    pool->freeList = RwFreeListCreate(static_cast<RwInt32>(entrySize), kEntriesPerBlock,
                                      static_cast<RwInt32>(alignment), 0);
    if (!pool->freeList)
    {
        Mem_Free(pool);
        return nullptr;
    }
    pool->entrySize = entrySize;
    pool->alignment = alignment;
    pool->entriesPerBlock = kEntriesPerBlock;
    pool->refCount = 1;
    return pool;
}

int Pool_Preallocate(Pool* pool, int32_t count)
{
    if (!pool)
        return 0;
    // Whole blocks, as many as fit in the count.
    const int32_t blocks = count / static_cast<int32_t>(pool->entriesPerBlock);
    // A count of 100 gives 3 blocks, so 96 entries are reserved while preallocated records 100.
    RwFreeListReserve(pool->freeList, blocks * static_cast<int32_t>(pool->entriesPerBlock));
    pool->preallocated = count;
    return 1;
}

void* Pool_ForEach(Pool* pool, PoolPredicate predicate, void* data)
{
    if (!pool || !predicate)
        return nullptr;
    WalkState walk{predicate, data};
    return RwFreeListForAllUsed(pool->freeList, WalkOne, &walk);
}

int32_t Pool_GetCount(const Pool* pool)
{
    return pool ? pool->inUse : 0;
}

void Pool_FreeAll(Pool* pool, int)
{
    if (pool)
        RwFreeListForAllUsed(pool->freeList, FreeOne, pool);
}

void** Pool_ToArray(Pool* pool, int32_t* count)
{
    const int32_t n = Pool_GetCount(pool);
    // Cleared first, so that the early returns report 0.
    if (count)
        *count = 0;
    if (n <= 0)
        return nullptr;
    Collect collect{static_cast<void**>(Mem_Alloc(sizeof(void*) * static_cast<size_t>(n), 4)), 0};
    if (!collect.array)
        return nullptr;
    RwFreeListForAllUsed(pool->freeList, CollectOne, &collect);
    if (count)
        *count = collect.count;
    return collect.array;
}

int32_t Pool_Release(Pool** pool)
{
    if (!pool || !*pool)
        return 0;
    // The caller's pointer is cleared even when other references keep the pool alive.
    Pool* p = *pool;
    *pool = nullptr;
    if (--p->refCount > 0)
        return p->refCount;
    // The list goes first, because its pointer lives in the pool record.
    RwFreeListDestroy(p->freeList);
    Mem_Free(p);
    return 0;
}

int Pool_MatchHash(void* entry, void* data)
{
    return FirstWord(entry) == *static_cast<const uint32_t*>(data);
}

// The data pointer itself carries the value, cut to 32 bits, where Pool_MatchHash reads through
// it.
int Pool_MatchFirstWord(void* entry, void* data)
{
    return FirstWord(entry) == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}

NameTable* NameTable_Create()
{
    return Pool_Create(sizeof(NameTableEntry), 4);
}

// Pool_Release clears only this local copy, so the caller must drop its own pointer.
void NameTable_Destroy(NameTable* table)
{
    Pool_Release(&table);
}

// No search is made for an existing entry, so adding a name twice makes two entries. The starting
// count of 1 stands for the adder.
NameTableEntry* NameTable_Add(NameTable* table, const char* name, void* resource, uint32_t key)
{
    NameTableEntry* entry = static_cast<NameTableEntry*>(Pool_Alloc(table));
    if (entry)
        *entry = NameTableEntry{resource, 1, NameHash(name), key};
    return entry;
}

// A null name hashes to 0 and so matches unnamed entries; NameTable_IsName lets a caller rule that
// out first.
void* NameTable_Find(NameTable* table, const char* name, const uint32_t* key)
{
    NameQuery query{NameHash(name), key};
    NameTableEntry* entry = static_cast<NameTableEntry*>(Pool_ForEach(table, MatchName, &query));
    if (!entry)
        return nullptr;
    ++entry->refCount;
    return entry->resource;
}

int NameTable_IsName(const char* name)
{
    return NameHash(name) != 0;
}

void NameTable_AddRef(NameTable* table, void* resource)
{
    NameTableEntry* entry = static_cast<NameTableEntry*>(Pool_ForEach(table, MatchResource, resource));
    if (entry)
        ++entry->refCount;
}

// After one add and one find the count is 2: the first release returns 0, the second frees the
// entry and returns 1. A resource that is not in the table also gives 0.
int NameTable_Release(NameTable* table, void* resource)
{
    NameTableEntry* entry = static_cast<NameTableEntry*>(Pool_ForEach(table, MatchResource, resource));
    if (!entry || --entry->refCount > 0)
        return 0;
    Pool_Free(table, entry);
    return 1;
}

int NameTable_Replace(NameTable* table, void* oldResource, void* newResource)
{
    if (oldResource == newResource)
        return 0;
    NameTableEntry* entry = static_cast<NameTableEntry*>(Pool_ForEach(table, MatchResource, oldResource));
    if (!entry)
        return 0;
    // Count, hash and key stay as they were, so later releases must name the new resource.
    entry->resource = newResource;
    return 1;
}
