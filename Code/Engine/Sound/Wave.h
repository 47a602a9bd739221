// RIFF WAVE files read chunk by chunk. Every chunk must lie inside its parent
// and inside the file; a file that breaks that, ends early, or has a "fmt "
// chunk shorter than 16 bytes does not open.
#pragma once

#include "Platform/Audio/Audio.h"

#include <cstddef>
#include <cstdint>

// A chunk found in the file: its id, its size (for a data chunk, the bytes
// still to be read), its form type ("RIFF" only) and where its data begins.
struct WaveChunk
{
    uint32_t id;
    uint32_t size;
    uint32_t formType;
    uint32_t dataOffset;
};

// Where a wave file's bytes come from.
struct WaveSource
{
    void* handle;
    uint32_t size; // bytes in the file
    // Bytes read at the current place; fewer at the end.
    size_t (*read)(void* handle, void* into, size_t bytes);
    // To a place from the file's start; 1 or 0.
    int (*seek)(void* handle, uint32_t offset);
    void (*close)(void* handle);
};

struct WaveFile;

// Reads the RIFF header and the format chunk; the source is closed when it
// fails. format gets the chunk's first 16 bytes; riff the RIFF chunk.
WaveFile* Wave_OpenSource(const WaveSource& source, AudioFormat* format, WaveChunk* riff);
// The same over bytes in memory, which must outlive the file.
WaveFile* Wave_OpenMemory(const void* bytes, size_t size, AudioFormat* format, WaveChunk* riff);
// Goes back to the start of the "data" chunk inside the RIFF chunk.
int Wave_FindData(WaveFile* file, const WaveChunk* riff, WaveChunk* data);
// Reads at most count bytes, no more than the data chunk holds still, and
// lowers its size by what was read. 0 when the file gives less than that.
int Wave_Read(WaveFile* file, WaveChunk* data, uint32_t count, void* into, uint32_t* read);
void Wave_Close(WaveFile* file);

constexpr uint32_t Wave_FourCc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
