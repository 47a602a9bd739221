/*
 * Hands out fixed-size entries from blocks that each hold up to 64 slots, and gives empty blocks
 * back on a purge. Free slots of all the blocks share one chain, while each block keeps a bit mask
 * and a count of its used slots; the inline allocate and free keep these in step. Allocation comes
 * here when the chain is empty, and a new block refills it. The lists are also linked to each
 * other, so that one call can purge them all.
 */
#include "Kits/Graphics/Core/KitInternal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
using Block = RwFreeListBlock;
using FreeEntry = RwFreeListEntry;

constexpr size_t kPrefix = sizeof(Block*);

RwFreeList* g_allLists = nullptr;

// Rounds up to a multiple of alignment: 20 with alignment 8 gives 27 / 8 * 8 = 24.
size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

Block*& BlockOf(void* entry)
{
    return RwFreeListBlockOf(entry);
}

uint8_t* EntryAt(const RwFreeList* list, const Block* block, RwInt32 slot)
{
    return block->entries + list->stride * static_cast<size_t>(slot);
}

// The inverse of an odd number modulo 2^64, by Newton's steps (each doubles
// the correct low bits, from 3).
uint64_t OddInverse(uint64_t odd)
{
    // An odd number times itself is 1 modulo 8, which gives the 3 correct bits to start from. Five
    // steps make them 6, 12, 24, 48 and 96, enough for 64.
    uint64_t inverse = odd;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - odd * inverse;
    return inverse;
}

bool AddBlock(RwFreeList* list)
{
    const size_t header = RoundUp(sizeof(Block), alignof(Block));
    // The extra alignment bytes pay for moving the first entry up to its boundary. With a 32-byte
    // header, 8-byte prefix and alignment 16, a block at a multiple of 16 has its first entry at
    // 48 and that entry's hidden word at 40.
    const size_t bytes = header + list->alignment + kPrefix + list->stride * static_cast<size_t>(list->entriesPerBlock);
    uint8_t* raw = static_cast<uint8_t*>(list->memory.rwmalloc(bytes));
    if (!raw)
        return false;
    Block* block = new (raw) Block{nullptr, 0, 0, nullptr};
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw + header + kPrefix);
    block->entries = reinterpret_cast<uint8_t*>(RoundUp(first, list->alignment));
    // Push the slots so that the lowest comes out first.
    for (RwInt32 i = list->entriesPerBlock - 1; i >= 0; --i)
    {
        uint8_t* entry = EntryAt(list, block, i);
        BlockOf(entry) = block;
        FreeEntry* free = reinterpret_cast<FreeEntry*>(entry);
        free->next = list->freeEntries;
        list->freeEntries = free;
    }
    if (list->lastBlock)
        list->lastBlock->next = block;
    else
        list->firstBlock = block;
    list->lastBlock = block;
    ++list->blockCount;
    return true;
}
} // namespace

RwFreeList* RwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock, RwInt32 alignment,
                             RwInt32 blocksToPreallocate)
{
    // The limit of 64 comes from the block's used mask, which has one bit a slot.
    if (entrySize <= 0 || entriesPerBlock <= 0 || entriesPerBlock > 64)
        return nullptr;
    size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 4;
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 12 & 11 is 8 and is
    // refused.
    if (align & (align - 1))
        return nullptr;
    align = std::max(align, kPrefix);
    const RwMemoryFunctions* memory = RwEngineGetMemoryFunctions();
    void* place = memory->rwmalloc(sizeof(RwFreeList));
    if (!place)
        return nullptr;
    RwFreeList* list = new (place) RwFreeList{};
    list->entrySize = static_cast<size_t>(entrySize);
    // A free slot stores its chain link in the entry, so small entries are widened to hold one. An
    // entry of 36 bytes with alignment 16 needs 44 and gets a stride of 48, which is 3 << 4;
    // offset 96 then gives 96 >> 4 = 6, and 6 times the inverse of 3 is slot 2.
    list->stride = RoundUp(kPrefix + std::max(list->entrySize, sizeof(FreeEntry)), align);
    list->alignment = align;
    while (!((list->stride >> list->strideShift) & 1))
        ++list->strideShift;
    list->oddInverse = OddInverse(list->stride >> list->strideShift);
    list->entriesPerBlock = entriesPerBlock;
    // Copied so that the blocks and the list go back through the functions that came with their
    // allocator.
    list->memory = {memory->rwmalloc, memory->rwfree};
    for (RwInt32 i = 0; i < blocksToPreallocate; ++i)
        AddBlock(list);
    list->nextList = g_allLists;
    if (g_allLists)
        g_allLists->prevList = list;
    g_allLists = list;
    return list;
}

RwBool RwFreeListDestroy(RwFreeList* list)
{
    if (!list)
        return FALSE;
    for (Block* b = list->firstBlock; b;)
    {
        Block* next = b->next;
        list->memory.rwfree(b);
        b = next;
    }
    if (list->prevList)
        list->prevList->nextList = list->nextList;
    else
        g_allLists = list->nextList;
    if (list->nextList)
        list->nextList->prevList = list->prevList;
    // The pointer is copied out because the list's own fields are gone after the destructor.
    void (*const release)(void*) = list->memory.rwfree;
    list->~RwFreeList();
    release(list);
    return TRUE;
}

void* RwFreeListAllocFromNewBlock(RwFreeList* list)
{
    // RwFreeListAlloc calls this with an empty chain, and is called back only once the chain has a
    // slot, so the two cannot recurse without end.
    if (!list || (!list->freeEntries && !AddBlock(list)))
        return nullptr;
    return RwFreeListAlloc(list);
}

void* RwFreeListForAllUsed(RwFreeList* list, RwFreeListCallBack callBack, void* data)
{
    if (!list || !callBack)
        return nullptr;
    for (Block* block = list->firstBlock; block; block = block->next)
    {
        for (RwInt32 slot = 0; slot < list->entriesPerBlock; ++slot)
        {
            // Read the bits at each step: the callback may free entries.
            if (!(block->used & (uint64_t(1) << slot)))
                continue;
            void* entry = EntryAt(list, block, slot);
            if (callBack(entry, data))
                return entry;
        }
    }
    return nullptr;
}

RwBool RwFreeListReserve(RwFreeList* list, RwInt32 entries)
{
    if (!list)
        return FALSE;
    // Capacity counts used slots as well as free ones: with 32 a block, asking for 40 ends at two
    // blocks. Blocks added before a failure stay in the list.
    while (RwFreeListGetCapacity(list) < entries)
        if (!AddBlock(list))
            return FALSE;
    return TRUE;
}

RwInt32 RwFreeListGetCapacity(const RwFreeList* list)
{
    return list ? list->blockCount * list->entriesPerBlock : 0;
}

RwInt32 RwFreeListGetUsedCount(const RwFreeList* list)
{
    return list ? list->usedCount : 0;
}

RwInt32 RwFreeListPurge(RwFreeList* list)
{
    if (!list)
        return 0;
    // Unchain the free slots of empty blocks, then free those blocks.
    FreeEntry* kept = nullptr;
    FreeEntry** tail = &kept;
    // This pass must come before any block is freed, because the chain runs through the slots' own
    // memory. Appending at the tail keeps the remaining slots in their old order.
    for (FreeEntry* e = list->freeEntries; e;)
    {
        FreeEntry* next = e->next;
        if (BlockOf(e)->usedCount != 0)
        {
            *tail = e;
            tail = &e->next;
        }
        e = next;
    }
    *tail = nullptr;
    list->freeEntries = kept;

    RwInt32 purged = 0;
    Block** link = &list->firstBlock;
    // Rebuilt during the walk: it ends at the last block kept, or null when none is, which is what
    // AddBlock tests.
    list->lastBlock = nullptr;
    while (Block* b = *link)
    {
        if (b->usedCount == 0)
        {
            *link = b->next;
            list->memory.rwfree(b);
            ++purged;
        }
        else
        {
            list->lastBlock = b;
            link = &b->next;
        }
    }
    list->blockCount -= purged;
    return purged;
}

RwInt32 RwFreeListPurgeAllFreeLists()
{
    RwInt32 purged = 0;
    for (RwFreeList* list = g_allLists; list; list = list->nextList)
        purged += RwFreeListPurge(list);
    return purged;
}
