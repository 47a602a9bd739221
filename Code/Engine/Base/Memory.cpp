/*
 * Hands out aligned blocks cut from larger malloc requests and writes malloc's own address into
 * the word just before each block. Freeing and sizing read that word back, so a block from here
 * must go back through Mem_Free, and a pointer from plain malloc must not come in. Resizing,
 * duplicating and zeroing are built on those steps. The global new and delete operators take the
 * same path, with an alignment of 16 unless the caller names one.
 */
#include "Engine/Base/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

namespace
{
constexpr uintptr_t kWord = sizeof(void*);

// The result is at least one word, so an alignment of 0 cannot reach the divisions in Mem_Alloc.
uintptr_t AlignmentOf(uint32_t alignment)
{
    return alignment > kWord ? alignment : kWord;
}

void* RawOf(const void* block)
{
    void* raw;
    std::memcpy(&raw, static_cast<const char*>(block) - kWord, sizeof raw);
    return raw;
}

[[noreturn]] void OutOfMemory(size_t size)
{
    std::fprintf(stderr, "kiln: out of memory allocating %zu bytes\n", size);
    std::abort();
}
} // namespace

void* Mem_Alloc(size_t size, uint32_t alignment)
{
    const uintptr_t a = AlignmentOf(alignment);
    // The request below is at most size + 2 * a + kWord, so this test keeps it from wrapping
    // round.
    if (size > SIZE_MAX - 2 * a - kWord)
        return nullptr;
    // Size 100 at alignment 16 gives (124 / 16 + 1) * 16 = 128. The block starts at most 8 + 15 =
    // 23 bytes in, which leaves at least 105.
    const size_t request = ((size + a + kWord) / a + 1) * a;
    char* raw = static_cast<char*>(std::malloc(request));
    if (!raw)
        return nullptr;
    // Skipping a word before rounding up leaves room for the stored address: raw 0x1010 gives
    // block 0x1020, with the address kept at 0x1018.
    const uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + kWord + a - 1) / a * a;
    char* result = reinterpret_cast<char*>(block);
    std::memcpy(result - kWord, &raw, sizeof raw);
    return result;
}

void* Mem_Calloc(size_t size, uint32_t alignment)
{
    // The whole usable size, so that a zeroing reallocation that keeps the
    // block leaves no old heap bytes past the requested size.
    void* block = Mem_Alloc(size, alignment);
    if (block)
        std::memset(block, 0, Mem_Size(block));
    return block;
}

void Mem_Free(void* block)
{
    if (block)
        std::free(RawOf(block));
}

size_t Mem_Size(const void* block)
{
    if (!block)
        return 0;
    const char* raw = static_cast<const char*>(RawOf(block));
    return malloc_usable_size(const_cast<char*>(raw)) - static_cast<size_t>(static_cast<const char*>(block) - raw);
}

// The requested size is not stored, so the whole usable size is copied. The copy is aligned to a
// word only, whatever the source had.
void* Mem_Duplicate(const void* block)
{
    const size_t size = Mem_Size(block);
    if (size == 0)
        return nullptr;
    void* copy = Mem_Alloc(size, 4);
    if (copy)
        std::memcpy(copy, block, size);
    return copy;
}

char* String_Duplicate(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Mem_Alloc(size, 4));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void* Mem_Realloc(void* block, uint32_t alignment, size_t size)
{
    if (!block)
        return Mem_Alloc(size, alignment);
    const uintptr_t a = AlignmentOf(alignment);
    const size_t usable = Mem_Size(block);
    if (reinterpret_cast<uintptr_t>(block) % a == 0 && usable >= size)
        return block;
    void* moved = Mem_Alloc(size, alignment);
    if (!moved)
        return block;
    // A block can move just because its alignment does not fit, so the new size may be the smaller
    // one.
    std::memcpy(moved, block, usable < size ? usable : size);
    Mem_Free(block);
    return moved;
}

void* Mem_ReallocZero(void* block, uint32_t alignment, size_t size)
{
    // Read before the reallocation, which may free the block. No block counts as 0 bytes, so a
    // fresh one is zeroed whole.
    const size_t before = Mem_Size(block);
    void* result = Mem_Realloc(block, alignment, size);
    const size_t after = Mem_Size(result);
    if (result && after > before)
        std::memset(static_cast<char*>(result) + before, 0, after - before);
    return result;
}

void* Mem_Realloc16(void* block, size_t size)
{
    return Mem_Realloc(block, 16, size);
}

void* Mem_CallocArray16(size_t count, size_t size)
{
    // The test for 0 guards the division; a zero size goes on to a small zeroed block.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return Mem_Calloc(count * size, 16);
}

// The program-wide allocation goes through the engine allocator. It never
// returns none: a failed request ends the program with a message.
void* operator new(size_t size)
{
    void* block = Mem_Alloc(size, 16);
    if (!block)
        OutOfMemory(size);
    return block;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

// Unlike the plain form, this one hands a failed request back to the caller as null.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Mem_Alloc(size, 16);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Mem_Alloc(size, 16);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    void* block = Mem_Alloc(size, static_cast<uint32_t>(alignment));
    if (!block)
        OutOfMemory(size);
    return block;
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

// The size and alignment arguments can be ignored, since the word before the block is enough to
// free it.
void operator delete(void* block) noexcept { Mem_Free(block); }
void operator delete[](void* block) noexcept { Mem_Free(block); }
void operator delete(void* block, size_t) noexcept { Mem_Free(block); }
void operator delete[](void* block, size_t) noexcept { Mem_Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Mem_Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Mem_Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { Mem_Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Mem_Free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Mem_Free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Mem_Free(block); }
