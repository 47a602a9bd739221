// The graphics kit's file-function table, through which every file the kit
// opens by name goes, and its binary streams over that table.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"

// C run-time meanings; a file is whatever the open entry returned.
struct RwFileFunctions
{
    RwBool (*rwfexist)(const RwChar* name);
    void* (*rwfopen)(const RwChar* name, const RwChar* access);
    int (*rwfclose)(void* file);
    size_t (*rwfread)(void* buffer, size_t size, size_t count, void* file);
    size_t (*rwfwrite)(const void* buffer, size_t size, size_t count, void* file);
    RwChar* (*rwfgets)(RwChar* buffer, int maxLength, void* file);
    int (*rwfputs)(const RwChar* text, void* file);
    int (*rwfeof)(void* file);
    int (*rwfseek)(void* file, long offset, int origin);
    int (*rwfflush)(void* file);
    long (*rwftell)(void* file);
};

// The live table; its owner may replace entries. It starts with the entries
// of the platform's file layer.
RwFileFunctions* RwOsGetFileInterface();

enum RwStreamType
{
    rwNASTREAM = 0,
    rwSTREAMFILENAME = 2, // data: a name, opened through the file-function table
};

enum RwStreamAccessType
{
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD,
    rwSTREAMWRITE,
    rwSTREAMAPPEND,
};

struct RwStream;

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data);
RwBool RwStreamClose(RwStream* stream, void* data);
// Bytes read, fewer at the end of the stream.
RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length);
// The stream, or none when not every byte was written.
RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length);
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset);

// Little-endian values; numBytes is the size of the whole array. Each gives
// the stream, or none when not every byte came or went.
RwStream* RwStreamReadInt16(RwStream* stream, RwInt16* values, RwUInt32 numBytes);
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* values, RwUInt32 numBytes);
RwStream* RwStreamReadReal(RwStream* stream, RwReal* values, RwUInt32 numBytes);
RwStream* RwStreamWriteInt16(RwStream* stream, const RwInt16* values, RwUInt32 numBytes);
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* values, RwUInt32 numBytes);
RwStream* RwStreamWriteReal(RwStream* stream, const RwReal* values, RwUInt32 numBytes);

// Chunks: a header of type, length and library stamp, then length bytes.
// Skips other chunks until one of the type; its header is consumed.
RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut);
