/*
 * Named files and streams go through one table of C-style file functions, which starts with thin
 * adapters over the platform's file layer. RwOsGetFileInterface hands out that live table, so a
 * replaced entry affects later calls on streams that are already open. A stream pairs an access
 * mode with the opaque file from the table's open entry. The typed reads and writes funnel into
 * RwStreamRead and RwStreamWrite, which check the mode before they call the table. Chunk search
 * sits on top, alternating header reads with skips until the wanted type turns up.
 */
#include "Kits/Graphics/Core/RwStream.h"

#include "Platform/System/Files.h"

#include <cstdio>

// Typed values and chunk headers move as raw memory with no byte swapping, so a big-endian build
// has to stop here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "streams are stored little-endian");

struct RwStream
{
    RwStreamAccessType access;
    // Owned by the stream from RwStreamOpen until RwStreamClose.
    void* file;
};

namespace
{
// These adapters give the platform calls the table's exact signatures. Those that take a file cast
// it back to FsFile, so they must only be given files that came from PlatformOpen.
RwBool PlatformExists(const RwChar* name)
{
    return FsFile_Exists(name);
}

void* PlatformOpen(const RwChar* name, const RwChar* access)
{
    return FsFile_Open(name, access);
}

int PlatformClose(void* file)
{
    return FsFile_Close(static_cast<FsFile*>(file));
}

size_t PlatformRead(void* buffer, size_t size, size_t count, void* file)
{
    return FsFile_Read(buffer, size, count, static_cast<FsFile*>(file));
}

size_t PlatformWrite(const void* buffer, size_t size, size_t count, void* file)
{
    return FsFile_Write(buffer, size, count, static_cast<FsFile*>(file));
}

RwChar* PlatformGets(RwChar* buffer, int maxLength, void* file)
{
    return FsFile_GetString(buffer, maxLength, static_cast<FsFile*>(file));
}

int PlatformPuts(const RwChar* text, void* file)
{
    return FsFile_PutString(text, static_cast<FsFile*>(file));
}

int PlatformEof(void* file)
{
    return FsFile_Eof(static_cast<FsFile*>(file));
}

int PlatformSeek(void* file, long offset, int origin)
{
    return FsFile_Seek(static_cast<FsFile*>(file), offset, origin);
}

int PlatformFlush(void* file)
{
    return FsFile_Flush(static_cast<FsFile*>(file));
}

long PlatformTell(void* file)
{
    return FsFile_Tell(static_cast<FsFile*>(file));
}

// The entries are positional: their order must match the fields of RwFileFunctions.
RwFileFunctions g_fileFunctions = {PlatformExists, PlatformOpen,  PlatformClose, PlatformRead,
                                   PlatformWrite,  PlatformGets,  PlatformPuts,  PlatformEof,
                                   PlatformSeek,   PlatformFlush, PlatformTell};

// Filled straight from the stream's bytes, so the order and width of the fields are the stored
// layout.
struct ChunkHeader
{
    RwUInt32 type;
    RwUInt32 length;
    RwUInt32 version;
};
} // namespace

RwFileFunctions* RwOsGetFileInterface()
{
    return &g_fileFunctions;
}

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data)
{
    if (type != rwSTREAMFILENAME || !data)
        return nullptr;
    // Binary modes keep the C run-time from translating line ends. An access outside these three
    // leaves no mode, and the open fails.
    const char* mode = access == rwSTREAMREAD ? "rb" : access == rwSTREAMWRITE ? "wb" : access == rwSTREAMAPPEND ? "ab" : nullptr;
    if (!mode)
        return nullptr;
    void* file = g_fileFunctions.rwfopen(static_cast<const char*>(data), mode);
    if (!file)
        return nullptr;
    return new RwStream{access, file};
}

RwBool RwStreamClose(RwStream* stream, void* data)
{
    if (!stream)
        return FALSE;
    const int result = g_fileFunctions.rwfclose(stream->file);
    // The stream is freed even when closing the file fails, so the pointer is dead after either
    // result.
    delete stream;
    return result == 0;
}

RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length)
{
    if (!stream || stream->access != rwSTREAMREAD || length == 0)
        return 0;
    // An element size of 1 makes the returned count a byte count, so a short read reports exactly
    // what arrived.
    return static_cast<RwUInt32>(g_fileFunctions.rwfread(buffer, 1, length, stream->file));
}

RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length)
{
    if (!stream || stream->access == rwSTREAMREAD)
        return nullptr;
    // Writing nothing counts as success and never reaches the table.
    if (length == 0)
        return stream;
    return g_fileFunctions.rwfwrite(buffer, 1, length, stream->file) == length ? stream : nullptr;
}

RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset)
{
    if (!stream || stream->access != rwSTREAMREAD)
        return nullptr;
    // A short skip reads past the bytes: cheaper than a seek, which always asks the system.
    char scratch[256];
    // 256 bytes still fit the scratch buffer; 257 take the seek.
    if (offset <= sizeof scratch)
        return g_fileFunctions.rwfread(scratch, 1, offset, stream->file) == offset ? stream : nullptr;
    return g_fileFunctions.rwfseek(stream->file, static_cast<long>(offset), SEEK_CUR) == 0 ? stream : nullptr;
}

RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* values, RwUInt32 numBytes)
{
    // Three values need numBytes 6. On a short read the result is null, though the bytes that did
    // arrive are already in values.
    return RwStreamRead(stream, values, numBytes) == numBytes ? stream : nullptr;
}

RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* values, RwUInt32 numBytes)
{
    return RwStreamRead(stream, values, numBytes) == numBytes ? stream : nullptr;
}

RwStream* RwStreamReadReal(RwStream* stream, RwReal* values, RwUInt32 numBytes)
{
    return RwStreamRead(stream, values, numBytes) == numBytes ? stream : nullptr;
}

RwStream* RwStreamWriteInt16(RwStream* stream, const RwInt16* values, RwUInt32 numBytes)
{
    return RwStreamWrite(stream, values, numBytes);
}

RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* values, RwUInt32 numBytes)
{
    return RwStreamWrite(stream, values, numBytes);
}

RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* values, RwUInt32 numBytes)
{
    return RwStreamWrite(stream, values, numBytes);
}

RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut)
{
    ChunkHeader header;
    // Each pass consumes a header, then jumps its body. With an unwanted chunk of length 100 in
    // front, it reads a header, skips 100 bytes, reads the next header and returns with the stream
    // at the first byte of that chunk's data. The search only goes forward, so chunks already
    // passed are not found again.
    while (RwStreamRead(stream, &header, sizeof header) == sizeof header)
    {
        if (header.type == type)
        {
            if (lengthOut)
                *lengthOut = header.length;
            if (versionOut)
                *versionOut = header.version;
            return TRUE;
        }
        if (!RwStreamSkip(stream, header.length))
            return FALSE;
    }
    // The stream ended, or too few bytes were left for a whole header.
    return FALSE;
}
