// The engine allocator: aligned blocks on the C heap, the raw block's address
// kept in the word before the aligned one. Every program record and both kits
// allocate through it.
#pragma once

#include <cstddef>
#include <cstdint>

// Alignment below 8 (the size of the stored word) is raised to 8.
void* Mem_Alloc(size_t size, uint32_t alignment);
// Zeroed up to its usable size.
void* Mem_Calloc(size_t size, uint32_t alignment);
void Mem_Free(void* block);
// Usable bytes from the block to the end of its raw block.
size_t Mem_Size(const void* block);
void* Mem_Duplicate(const void* block);
char* String_Duplicate(const char* text);
// Keeps the block when it already has room; when a new block cannot be had
// the old one is returned unchanged.
void* Mem_Realloc(void* block, uint32_t alignment, size_t size);
// As Mem_Realloc, and the bytes from the old usable size to the new one are zeroed.
void* Mem_ReallocZero(void* block, uint32_t alignment, size_t size);
void* Mem_Realloc16(void* block, size_t size);
void* Mem_CallocArray16(size_t count, size_t size);
