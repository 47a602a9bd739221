// The free list's record and its allocate and free, inline: they run for
// every engine record taken and given back.
#pragma once

#include <cstddef>
#include <cstdint>

struct RwFreeListBlock
{
    RwFreeListBlock* next; // creation order
    uint64_t used;         // one bit a slot
    int32_t usedCount;
    uint8_t* entries; // first entry
};

// Free slots are chained through their entry memory. Each slot holds a hidden
// word before its entry that points at the slot's block, so freeing needs no
// search.
struct RwFreeListEntry
{
    RwFreeListEntry* next;
};

struct RwFreeList
{
    size_t entrySize;
    size_t stride;
    size_t alignment;
    // stride = odd << strideShift; oddInverse * odd = 1 modulo 2^64, so a
    // slot's offset divides by the stride exactly without a division.
    uint32_t strideShift;
    uint64_t oddInverse;
    int32_t entriesPerBlock;
    int32_t blockCount;
    int32_t usedCount;
    RwFreeListBlock* firstBlock;
    RwFreeListBlock* lastBlock;
    RwFreeListEntry* freeEntries;
    struct
    {
        void* (*rwmalloc)(size_t size);
        void (*rwfree)(void* block);
    } memory; // the functions the blocks came from
    RwFreeList* nextList;
    RwFreeList* prevList;
};

// Adds a block to a list without free slots, then takes a slot; none when
// memory runs out.
void* RwFreeListAllocFromNewBlock(RwFreeList* freeList);

inline RwFreeListBlock*& RwFreeListBlockOf(void* entry)
{
    return *reinterpret_cast<RwFreeListBlock**>(static_cast<uint8_t*>(entry) - sizeof(RwFreeListBlock*));
}

inline uint64_t RwFreeListSlotBit(const RwFreeList* list, const RwFreeListBlock* block, const void* entry)
{
    const uint64_t offset = uint64_t(static_cast<const uint8_t*>(entry) - block->entries);
    return uint64_t(1) << (((offset >> list->strideShift) * list->oddInverse) & 63);
}

inline void* RwFreeListAlloc(RwFreeList* freeList)
{
    if (!freeList)
        return nullptr;
    RwFreeListEntry* entry = freeList->freeEntries;
    if (!entry)
        return RwFreeListAllocFromNewBlock(freeList);
    freeList->freeEntries = entry->next;
    RwFreeListBlock* block = RwFreeListBlockOf(entry);
    block->used |= RwFreeListSlotBit(freeList, block, entry);
    ++block->usedCount;
    ++freeList->usedCount;
    return entry;
}

// The list, or none for an entry that is not in use (freed twice).
inline RwFreeList* RwFreeListFree(RwFreeList* freeList, void* entry)
{
    if (!freeList || !entry)
        return nullptr;
    RwFreeListBlock* block = RwFreeListBlockOf(entry);
    const uint64_t bit = RwFreeListSlotBit(freeList, block, entry);
    if (!(block->used & bit))
        return nullptr;
    block->used &= ~bit;
    --block->usedCount;
    --freeList->usedCount;
    RwFreeListEntry* free = static_cast<RwFreeListEntry*>(entry);
    free->next = freeList->freeEntries;
    freeList->freeEntries = free;
    return freeList;
}
