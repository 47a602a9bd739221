// The engine's files: names relative to the data folder, opened through the
// graphics kit's file-function table (so an archive can take them over), the
// cache folder tree, the load-progress callback and the word-padded records of
// the cache files.
#pragma once

#include <cstddef>
#include <cstdint>

struct RwFileFunctions;
struct RwStream;

// "DATA\" and the name, doubled backslashes made single, in one shared buffer
// valid until the next call. A name too long for it gives an empty path.
char* File_ResolvePath(const char* name);
// Files through the live table; none or 0 when they cannot be opened.
void* File_Open(const char* name, const char* mode);
int File_Close(void* file);
size_t File_Read(void* buffer, size_t size, size_t count, void* file);
int File_Seek(void* file, long offset, int origin);
// -1 when there is no table.
long File_Tell(void* file);
// One line with its line feed; none at the end.
char* File_GetString(char* buffer, int size, void* file);
// Formats into a 1,056-byte buffer (longer results are cut) and writes it.
int File_Printf(void* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// File_GetString without the trailing line feed.
char* File_GetLine(char* buffer, int size, void* file);
// 1 when the file opens for "r" or "rb"; folders do not.
int File_Exists(const char* name);
uint32_t File_GetSize(const char* name, int byteMode);
// The whole file in a new block (free it with Mem_Free); none when it cannot be
// opened or read whole.
void* File_LoadWhole(const char* name, uint32_t* size);
// A kit stream on the resolved path: modes beginning "r", "w" or "a".
RwStream* File_OpenStream(const char* name, const char* mode);
// The text after the last "."; none without one.
const char* File_GetExtension(const char* name);
// 1 when the cache must be rebuilt from the source: no cache, or a source
// written after it. 0 while an archive is mounted.
int File_IsNewer(const char* source, const char* cache);

// Makes "Data\[Cache]", its 2^bits hashed folders with their platform folders,
// and the empty marker "[Cache]\cache.dir". Without a data folder nothing is made.
void Cache_Init(int folderBits);
// "[Cache]\%.2x\%.8x.%s" (or without ".%s"), behind "Data\" with the data-folder
// flag. The folder is the hash's top folder bits.
char* Cache_MakePath(char* out, size_t outSize, uint32_t hash, int dataFolder, const char* extension);
// Cache_MakePath of the name's hash (upper-cased, white space kept) with the
// formatted extension; a none format gives no extension.
char* Cache_PathForName(char* out, size_t outSize, const char* name, int dataFolder, const char* extensionFormat, ...)
    __attribute__((format(printf, 5, 6)));

void FileSys_Init();
// Closes a mounted archive, then puts the kit's own entries back.
void FileSys_Shutdown();
size_t FileSys_ReadHook(void* buffer, size_t size, size_t count, void* file);
// The kit's table as it was before the engine hooked it.
const RwFileFunctions* FileSys_GetStandardFileFunctions();

// Called with the milliseconds since the last call, a progress of 0 and the data.
typedef void (*LoadingCallback)(uint32_t elapsedMs, float progress, void* data);
void Loading_Begin(uint32_t loadId, LoadingCallback callback, void* data);
void Loading_End();
// Every eleventh read calls the callback when more than 100 ms have passed.
// Reads made by the callback itself do not count.
void Loading_OnRead();

// Stream records, little-endian; each gives 1 when every byte moved.
int Stream_ReadU16s(RwStream* stream, uint16_t* data, uint32_t n);
int Stream_WriteU16s(RwStream* stream, const uint16_t* data, uint32_t n);
int Stream_ReadU32s(RwStream* stream, uint32_t* data, uint32_t n);
int Stream_WriteU32s(RwStream* stream, const uint32_t* data, uint32_t n);
int Stream_ReadU32(RwStream* stream, uint32_t* word);
int Stream_WriteFloats(RwStream* stream, const float* data, uint32_t n);
int Stream_ReadVector3s(RwStream* stream, float* data, uint32_t n);
int Stream_WriteVector3s(RwStream* stream, const float* data, uint32_t n);
int Stream_ReadMatrix(RwStream* stream, float* matrix);
int Stream_WriteMatrix(RwStream* stream, const float* matrix);
// A text is its length n, then the characters zero-filled to 4 * ((n + 1) / 4 + 1) bytes.
uint64_t Stream_PaddedLength(uint32_t n);
int Stream_WriteString(RwStream* stream, const char* text, uint32_t n);
// Reads the padded words of a text of n characters (its length already read):
// the characters land in the buffer (no terminator is written), the fill is skipped.
int Stream_ReadString(RwStream* stream, char* buffer, uint32_t n);
int Stream_Close(RwStream* stream);
