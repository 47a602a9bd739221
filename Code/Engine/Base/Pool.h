// Record pools over the graphics kit's free lists, and reference-counted name
// tables of shared resources. Every lookup by name is a walk over a pool.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"

#include <cstdint>
#include <cstring>

struct Pool
{
    RwFreeList* freeList;
    uint32_t entrySize;
    uint32_t alignment;
    uint32_t entriesPerBlock;
    int32_t refCount;
    int32_t inUse;
    int32_t preallocated;
};

typedef int (*PoolPredicate)(void* entry, void* data);

Pool* Pool_Create(uint32_t entrySize, uint32_t alignment);
// Makes room for count / 32 whole blocks of entries (a count below 32 adds
// none); records already taken stay valid.
int Pool_Preallocate(Pool* pool, int32_t count);
// A zeroed entry, or none when memory runs out.
inline void* Pool_Alloc(Pool* pool)
{
    if (!pool)
        return nullptr;
    void* entry = RwFreeListAlloc(pool->freeList);
    if (!entry)
        return nullptr;
    std::memset(entry, 0, pool->entrySize);
    ++pool->inUse;
    return entry;
}

inline void Pool_Free(Pool* pool, void* entry)
{
    if (pool && entry && RwFreeListFree(pool->freeList, entry))
        --pool->inUse;
}
// The first entry in use for which the predicate returns 1, or none. The
// predicate may free the entry it is given.
void* Pool_ForEach(Pool* pool, PoolPredicate predicate, void* data);
int32_t Pool_GetCount(const Pool* pool);
// Gives every entry in use back; the flag changes nothing.
void Pool_FreeAll(Pool* pool, int flag);
// A new block of pointers to the entries in use in walk order (free it with
// Mem_Free), or none when the pool has none; *count gets their number.
void** Pool_ToArray(Pool* pool, int32_t* count);
// Returns the references left; at zero the pool is destroyed. Clears *pool.
int32_t Pool_Release(Pool** pool);

// Entry's first 32-bit word equals *(uint32_t*)data.
int Pool_MatchHash(void* entry, void* data);
// Entry's first 32-bit word equals the data word itself.
int Pool_MatchFirstWord(void* entry, void* data);

struct NameTableEntry
{
    void* resource;
    int32_t refCount;
    uint32_t nameHash; // Hash_String, white space skipped, upper-cased; 0 without a name
    uint32_t key;      // tells apart resources of one name
};

typedef Pool NameTable;

NameTable* NameTable_Create();
void NameTable_Destroy(NameTable* table);
NameTableEntry* NameTable_Add(NameTable* table, const char* name, void* resource, uint32_t key);
// The resource of that name (and key, when one is given), counted one user more; or none.
void* NameTable_Find(NameTable* table, const char* name, const uint32_t* key);
// 1 when the name tells a resource apart from the unnamed ones: a blank name
// (empty, or white space only) hashes as no name does.
int NameTable_IsName(const char* name);
void NameTable_AddRef(NameTable* table, void* resource);
// 1 when the last user released it: the caller frees the resource.
int NameTable_Release(NameTable* table, void* resource);
int NameTable_Replace(NameTable* table, void* oldResource, void* newResource);
