/*
 * Parses RIFF WAVE data through the read, seek and close callbacks of a WaveSource, so files and
 * memory blocks share one path. Opening checks the RIFF header, the form type and the format
 * chunk; Wave_FindData then goes to the samples and Wave_Read hands them out while counting the
 * chunk's size down. WaveFile tracks its own position for the limit checks, so whatever reads or
 * seeks must update it. A source given to Wave_OpenSource belongs to the WaveFile, and is closed
 * by a failed open or by Wave_Close.
 */
#include "Engine/Sound/Wave.h"

#include <algorithm>
#include <cstring>
#include <limits>

struct WaveFile
{
    WaveSource source;
    // Must match the source's real place, since WaveSource has no call that reports it.
    uint32_t position;
};

namespace
{
constexpr uint32_t kRiff = Wave_FourCc('R', 'I', 'F', 'F');
constexpr uint32_t kWave = Wave_FourCc('W', 'A', 'V', 'E');
constexpr uint32_t kFormat = Wave_FourCc('f', 'm', 't', ' ');
constexpr uint32_t kData = Wave_FourCc('d', 'a', 't', 'a');
constexpr uint32_t kFormatBytes = 16;

uint16_t Read16(const uint8_t* at)
{
    // Low byte first whatever the machine's own order: 0x44, 0xAC gives 0xAC44, which is 44,100.
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Read32(const uint8_t* at)
{
    // Each byte is widened before the shift; otherwise a top byte of 0x80 or more would be shifted
    // into the sign of an int.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

bool ReadExact(WaveFile* file, void* into, uint32_t bytes)
{
    const size_t got = file->source.read(file->source.handle, into, bytes);
    file->position += static_cast<uint32_t>(std::min<size_t>(got, bytes));
    return got == bytes;
}

bool SeekTo(WaveFile* file, uint32_t offset)
{
    // An offset equal to the size is allowed: it is the end of the file. A failed seek leaves
    // position unchanged.
    if (offset > file->source.size || !file->source.seek(file->source.handle, offset))
        return false;
    file->position = offset;
    return true;
}

// The chunk header at the current place; the chunk must end by limit.
bool ReadChunkHeader(WaveFile* file, uint32_t limit, WaveChunk* chunk)
{
    uint8_t header[8];
    // The sums are made in 64 bits so that a huge size in a header cannot wrap round below limit.
    // From position 36 with limit 100 the data starts at 44, so a size of 56 passes and 57 fails.
    if (uint64_t(file->position) + sizeof header > limit || !ReadExact(file, header, sizeof header))
        return false;
    chunk->id = Read32(header);
    chunk->size = Read32(header + 4);
    chunk->formType = 0;
    chunk->dataOffset = file->position;
    return uint64_t(chunk->dataOffset) + chunk->size <= limit;
}

// Walks the chunks from the current place up to limit until one has that id;
// the file is left at the start of its data.
bool FindChunk(WaveFile* file, uint32_t id, uint32_t limit, WaveChunk* chunk)
{
    for (;;)
    {
        if (!ReadChunkHeader(file, limit, chunk))
            return false;
        if (chunk->id == id)
            return true;
        // Chunks are padded to an even length: data at 20 with size 5 puts the next header at 26.
        // Each step moves on by at least the 8 header bytes, so the walk ends.
        const uint64_t next = uint64_t(chunk->dataOffset) + chunk->size + (chunk->size & 1);
        if (next >= limit || !SeekTo(file, static_cast<uint32_t>(next)))
            return false;
    }
}

uint32_t RiffEnd(const WaveChunk* riff)
{
    // Cannot overflow for a chunk that ReadChunkHeader accepted, as the sum was checked against a
    // 32-bit limit.
    return riff->dataOffset + riff->size;
}

// PCM whose sizes agree with each other; other formats only need room for
// their extra bytes inside the chunk.
bool ReadFormat(WaveFile* file, const WaveChunk* riff, AudioFormat* format)
{
    WaveChunk chunk;
    if (!FindChunk(file, kFormat, RiffEnd(riff), &chunk) || chunk.size < kFormatBytes)
        return false;
    uint8_t bytes[kFormatBytes + 2];
    if (!ReadExact(file, bytes, kFormatBytes))
        return false;
    format->formatTag = Read16(bytes);
    format->channels = Read16(bytes + 2);
    format->samplesPerSec = Read32(bytes + 4);
    format->avgBytesPerSec = Read32(bytes + 8);
    format->blockAlign = Read16(bytes + 12);
    format->bitsPerSample = Read16(bytes + 14);
    if (format->formatTag == kAudioFormatPcm)
    {
        // For 2 channels of 16 bits align is 2 * 2 = 4, and 44,100 samples a second must then
        // state 176,400 bytes a second.
        const uint32_t align = uint32_t(format->channels) * (format->bitsPerSample / 8u);
        return format->channels > 0 && format->bitsPerSample % 8 == 0 && align > 0 && format->blockAlign == align &&
               uint64_t(format->samplesPerSec) * align == format->avgBytesPerSec;
    }
    // The two bytes after the common 16 count the extra ones: a count of 2 needs a chunk of at
    // least 16 + 2 + 2 = 20 bytes.
    if (chunk.size < kFormatBytes + 2 || !ReadExact(file, bytes + kFormatBytes, 2))
        return false;
    return kFormatBytes + 2u + Read16(bytes + kFormatBytes) <= chunk.size;
}

struct MemoryHandle
{
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

size_t MemoryRead(void* handle, void* into, size_t bytes)
{
    MemoryHandle* m = static_cast<MemoryHandle*>(handle);
    // The place never passes size, because MemorySeek refuses that and reads are cut here, so the
    // subtraction cannot wrap.
    const size_t n = std::min(bytes, m->size - m->at);
    std::memcpy(into, m->bytes + m->at, n);
    m->at += n;
    return n;
}

int MemorySeek(void* handle, uint32_t offset)
{
    MemoryHandle* m = static_cast<MemoryHandle*>(handle);
    if (offset > m->size)
        return 0;
    m->at = offset;
    return 1;
}

void MemoryClose(void* handle)
{
    // Frees the handle only; the bytes still belong to whoever opened them.
    delete static_cast<MemoryHandle*>(handle);
}
} // namespace

WaveFile* Wave_OpenSource(const WaveSource& source, AudioFormat* format, WaveChunk* riff)
{
    WaveFile* file = new WaveFile{source, 0};
    uint8_t formType[4];
    // The order matters, as each step reads on from where the one before stopped; ReadFormat
    // starts its search right after the form type.
    const bool ok = SeekTo(file, 0) && ReadChunkHeader(file, source.size, riff) && riff->id == kRiff &&
                    riff->size >= sizeof formType && ReadExact(file, formType, sizeof formType) &&
                    Read32(formType) == kWave && ReadFormat(file, riff, format);
    if (!ok)
    {
        Wave_Close(file);
        return nullptr;
    }
    riff->formType = kWave;
    return file;
}

WaveFile* Wave_OpenMemory(const void* bytes, size_t size, AudioFormat* format, WaveChunk* riff)
{
    if (!bytes || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    WaveSource source{new MemoryHandle{static_cast<const uint8_t*>(bytes), size, 0}, static_cast<uint32_t>(size),
                      MemoryRead, MemorySeek, MemoryClose};
    return Wave_OpenSource(source, format, riff);
}

int Wave_FindData(WaveFile* file, const WaveChunk* riff, WaveChunk* data)
{
    // The 4 skips the form type: a RIFF header at 0 has its data at 8, so the search starts at 12.
    return SeekTo(file, riff->dataOffset + 4) && FindChunk(file, kData, RiffEnd(riff), data) ? 1 : 0;
}

int Wave_Read(WaveFile* file, WaveChunk* data, uint32_t count, void* into, uint32_t* read)
{
    // At the end of the data wanted is 0, which succeeds with *read 0; only a file that ends early
    // gives 0.
    const uint32_t wanted = std::min(count, data->size);
    const size_t got = wanted ? file->source.read(file->source.handle, into, wanted) : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(got, wanted));
    file->position += n;
    data->size -= n;
    if (read)
        *read = n;
    return n == wanted ? 1 : 0;
}

void Wave_Close(WaveFile* file)
{
    if (!file)
        return;
    if (file->source.close)
        file->source.close(file->source.handle);
    delete file;
}
