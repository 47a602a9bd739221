/*
 * Gives the engine file, cache and stream access on top of the kit's file function table. Names
 * are resolved into one shared buffer under the data folder, and the calls use the table as it
 * stands at that moment, so a replaced function takes effect at once. FileSys_Init puts a read
 * hook into the table, which counts reads and from time to time runs the loading callback;
 * FileSys_Shutdown takes it out again. Cache paths come from a hash of the source name, whose top
 * bits choose the folder.
 */
#include "Engine/Data/FileSys.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Engine.h"
#include "Engine/Data/Wad.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Platform/System/Files.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr size_t kPathSize = 1024;
constexpr size_t kPrintfSize = 1056;
constexpr int kDefaultFolderBits = 6;
// Ten reads pass without a look at the clock, and the eleventh checks it.
constexpr uint32_t kReadsPerCheck = 10;
constexpr uint32_t kProgressIntervalMs = 100;

// standard keeps the whole table from before the hooks; the two pointers are what the hooks call
// and what the shutdown puts back.
struct FileSysState
{
    int installed;
    RwFileFunctions standard;
    size_t (*kitRead)(void* buffer, size_t size, size_t count, void* file);
    RwChar* (*kitGets)(RwChar* buffer, int maxLength, void* file);
};

struct LoadProgress
{
    LoadingCallback callback;
    void* data;
    uint32_t reads;
    uint32_t lastMs;
    int inCallback;
};

FileSysState g_files;
LoadProgress g_progress;
int g_folderBits = kDefaultFolderBits;
char g_resolved[kPathSize];

RwChar* PassGets(RwChar* buffer, int maxLength, void* file)
{
    return g_files.kitGets(buffer, maxLength, file);
}

RwFileFunctions* Live()
{
    return RwOsGetFileInterface();
}
} // namespace

// Doubled backslashes become one, also where the name meets the prefix: "\maps\\town.txt" gives
// "DATA\maps\town.txt". A path over 1,023 characters comes back empty, which the openers take as
// failure. The next call overwrites the result.
char* File_ResolvePath(const char* name)
{
    static const char kPrefix[] = "DATA\\";
    size_t length = sizeof kPrefix - 1;
    std::memcpy(g_resolved, kPrefix, length);
    for (const char* p = name ? name : ""; *p; ++p)
    {
        if (*p == '\\' && g_resolved[length - 1] == '\\')
            continue;
        if (length + 1 >= kPathSize)
        {
            g_resolved[0] = '\0';
            return g_resolved;
        }
        g_resolved[length++] = *p;
    }
    g_resolved[length] = '\0';
    return g_resolved;
}

void* File_Open(const char* name, const char* mode)
{
    const char* path = File_ResolvePath(name);
    if (!*path || !mode)
        return nullptr;
    return Live()->rwfopen(path, mode);
}

int File_Close(void* file)
{
    return file ? Live()->rwfclose(file) : -1;
}

size_t File_Read(void* buffer, size_t size, size_t count, void* file)
{
    return file ? Live()->rwfread(buffer, size, count, file) : 0;
}

int File_Seek(void* file, long offset, int origin)
{
    return file ? Live()->rwfseek(file, offset, origin) : -1;
}

long File_Tell(void* file)
{
    return file ? Live()->rwftell(file) : -1;
}

char* File_GetString(char* buffer, int size, void* file)
{
    return file ? Live()->rwfgets(buffer, size, file) : nullptr;
}

// The text is cut at 1,055 characters. It goes out through rwfputs, so percent signs in the
// finished text are not interpreted again.
int File_Printf(void* file, const char* format, ...)
{
    char text[kPrintfSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return file ? Live()->rwfputs(text, file) : -1;
}

// A line too long for the buffer has no newline to strip, and the rest of it comes with the next
// call. A carriage return is left in place.
char* File_GetLine(char* buffer, int size, void* file)
{
    char* line = File_GetString(buffer, size, file);
    if (line)
    {
        const size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n')
            line[length - 1] = '\0';
    }
    return line;
}

// Tests by opening, so the answer follows the live table rather than the disk alone.
int File_Exists(const char* name)
{
    for (const char* mode : {"r", "rb"})
    {
        if (void* file = File_Open(name, mode))
        {
            File_Close(file);
            return 1;
        }
    }
    return 0;
}

// 0 stands for a missing file as well as for an empty one.
uint32_t File_GetSize(const char* name, int byteMode)
{
    void* file = File_Open(name, byteMode ? "rb" : "r");
    if (!file)
        return 0;
    File_Seek(file, 0, SEEK_END);
    const long size = File_Tell(file);
    File_Close(file);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

void* File_LoadWhole(const char* name, uint32_t* size)
{
    void* file = File_Open(name, "rb");
    if (!file)
        return nullptr;
    File_Seek(file, 0, SEEK_END);
    const long length = File_Tell(file);
    File_Seek(file, 0, SEEK_SET);
    // The test for a negative length is needed beside the upper limit: where long has 32 bits the
    // second comparison is unsigned, and -1 would pass it.
    void* block = length >= 0 && length <= UINT32_MAX ? Mem_Alloc(static_cast<size_t>(length), 4) : nullptr;
    if (!block)
    {
        File_Close(file);
        return nullptr;
    }
    const size_t read = File_Read(block, 1, static_cast<size_t>(length), file);
    File_Close(file);
    // A short read counts as failure, so the caller gets the whole file or none, and *size is
    // written only on success. The caller frees the block with Mem_Free.
    if (read != static_cast<size_t>(length))
    {
        Mem_Free(block);
        return nullptr;
    }
    if (size)
        *size = static_cast<uint32_t>(length);
    return block;
}

// Only the first letter of mode counts, so "r" and "rb" open alike.
RwStream* File_OpenStream(const char* name, const char* mode)
{
    if (!mode)
        return nullptr;
    RwStreamAccessType access;
    switch (mode[0])
    {
    case 'r':
        access = rwSTREAMREAD;
        break;
    case 'w':
        access = rwSTREAMWRITE;
        break;
    case 'a':
        access = rwSTREAMAPPEND;
        break;
    default:
        return nullptr;
    }
    const char* path = File_ResolvePath(name);
    return *path ? RwStreamOpen(rwSTREAMFILENAME, access, path) : nullptr;
}

const char* File_GetExtension(const char* name)
{
    if (!name || !*name)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

// With an archive open the cache counts as current. Otherwise a missing cache file gives 1 even
// without a source, a missing source beside an existing cache gives 0, and so do equal times.
int File_IsNewer(const char* source, const char* cache)
{
    if (Wad_IsOpen())
        return 0;
    // The resolved-path buffer is shared: keep the first path before resolving the second.
    char sourcePath[kPathSize];
    std::snprintf(sourcePath, sizeof sourcePath, "%s", File_ResolvePath(source));
    int64_t cacheTime = 0;
    int64_t sourceTime = 0;
    if (!FsFile_GetModifiedTime(File_ResolvePath(cache), &cacheTime))
        return 1;
    if (!FsFile_GetModifiedTime(sourcePath, &sourceTime))
        return 0;
    return sourceTime > cacheTime;
}

// Folder bits outside 1 to 16 fall back to 6, which makes 64 folders, 00 to 3f, with (6 + 3) / 4 =
// 2 hex digits. The directory calls need the data folder spelled out, while File_Open adds it for
// the marker.
void Cache_Init(int folderBits)
{
    g_folderBits = folderBits > 0 && folderBits <= 16 ? folderBits : kDefaultFolderBits;
    FsDir_Create("Data\\[Cache]");
    const int digits = (g_folderBits + 3) / 4;
    for (int folder = 0; folder < (1 << g_folderBits); ++folder)
    {
        char path[64];
        const int length = std::snprintf(path, sizeof path, "Data\\[Cache]\\%.*x", digits, folder);
        if (!FsDir_Create(path))
            continue;
        for (const char* platform : {"\\pc", "\\ps2", "\\xbox", "\\ngc"})
        {
            // Written from length onwards each time, so one platform name replaces the one before.
            std::snprintf(path + length, sizeof path - static_cast<size_t>(length), "%s", platform);
            FsDir_Create(path);
        }
    }
    if (void* marker = File_Open("[Cache]\\cache.dir", "w"))
        File_Close(marker);
}

// With 6 folder bits, hash 0xC0000001 shifted right by 26 gives 0x30, so the path is
// "[Cache]\30\c0000001" plus the extension. At least one folder bit is needed, as a shift by 32
// would be undefined. Paths meant for File_Open leave dataFolder at 0.
char* Cache_MakePath(char* out, size_t outSize, uint32_t hash, int dataFolder, const char* extension)
{
    if (!out || outSize == 0)
        return out;
    const uint32_t folder = hash >> (32 - g_folderBits);
    const char* prefix = dataFolder ? "Data\\" : "";
    if (extension)
        std::snprintf(out, outSize, "%s[Cache]\\%.2x\\%.8x.%s", prefix, folder, hash, extension);
    else
        std::snprintf(out, outSize, "%s[Cache]\\%.2x\\%.8x", prefix, folder, hash);
    return out;
}

// The extension is a printf format with its own arguments, cut at 63 characters; none leaves the
// name without a dot.
char* Cache_PathForName(char* out, size_t outSize, const char* name, int dataFolder, const char* extensionFormat, ...)
{
    char extension[64];
    if (extensionFormat)
    {
        va_list args;
        va_start(args, extensionFormat);
        std::vsnprintf(extension, sizeof extension, extensionFormat, args);
        va_end(args);
    }
    return Cache_MakePath(out, outSize, Hash_String(name, 0, 1), dataFolder, extensionFormat ? extension : nullptr);
}

void FileSys_Init()
{
    // Without this a second call would save the hook as kitRead, and the hook would then call
    // itself without end.
    if (g_files.installed)
        FileSys_Shutdown();
    g_progress = LoadProgress{};
    RwFileFunctions* live = Live();
    g_files.standard = *live;
    g_files.kitRead = live->rwfread;
    g_files.kitGets = live->rwfgets;
    live->rwfread = FileSys_ReadHook;
    live->rwfgets = PassGets;
    g_files.installed = 1;
}

void FileSys_Shutdown()
{
    if (!g_files.installed)
        return;
    // A mounted archive holds the live table; closing it gives the table back.
    Wad_Close();
    RwFileFunctions* live = Live();
    live->rwfread = g_files.kitRead;
    live->rwfgets = g_files.kitGets;
    g_files.installed = 0;
}

size_t FileSys_ReadHook(void* buffer, size_t size, size_t count, void* file)
{
    Loading_OnRead();
    return g_files.kitRead(buffer, size, count, file);
}

// Reaches the functions from before the hooks, past the read counting and a mounted archive.
const RwFileFunctions* FileSys_GetStandardFileFunctions()
{
    return g_files.installed ? &g_files.standard : Live();
}

void Loading_Begin(uint32_t loadId, LoadingCallback callback, void* data)
{
    g_progress.callback = callback;
    g_progress.data = data;
    g_progress.reads = 0;
    g_progress.lastMs = Timer_GetMs();
}

void Loading_End()
{
    g_progress.callback = nullptr;
    g_progress.data = nullptr;
}

void Loading_OnRead()
{
    // The callback draws and presents, which may read files again.
    if (!g_progress.callback || g_progress.inCallback)
        return;
    if (g_progress.reads++ < kReadsPerCheck)
        return;
    g_progress.reads = 0;
    const uint32_t now = Timer_GetMs();
    // Unsigned subtraction survives a wrap of the timer: from 0xFFFFFFF0 to 0x64 is 116 ms. When
    // too little time has passed lastMs stays, so the time adds up until a later check.
    const uint32_t elapsed = now - g_progress.lastMs;
    if (elapsed <= kProgressIntervalMs)
        return;
    g_progress.inCallback = 1;
    g_progress.callback(elapsed, 0.0f, g_progress.data);
    g_progress.inCallback = 0;
    // This is the time from before the callback, so the callback's own duration counts towards the
    // next interval.
    g_progress.lastMs = now;
}

// The kit counts bytes, so n is multiplied by the element size here. The product has 32 bits in
// this and the following array helpers, which limits n.
int Stream_ReadU16s(RwStream* stream, uint16_t* data, uint32_t n)
{
    return RwStreamReadInt16(stream, reinterpret_cast<RwInt16*>(data), n * 2u) != nullptr;
}

int Stream_WriteU16s(RwStream* stream, const uint16_t* data, uint32_t n)
{
    return RwStreamWriteInt16(stream, reinterpret_cast<const RwInt16*>(data), n * 2u) != nullptr;
}

int Stream_ReadU32s(RwStream* stream, uint32_t* data, uint32_t n)
{
    return RwStreamReadInt32(stream, reinterpret_cast<RwInt32*>(data), n * 4u) != nullptr;
}

int Stream_WriteU32s(RwStream* stream, const uint32_t* data, uint32_t n)
{
    return RwStreamWriteInt32(stream, reinterpret_cast<const RwInt32*>(data), n * 4u) != nullptr;
}

int Stream_ReadU32(RwStream* stream, uint32_t* word)
{
    return Stream_ReadU32s(stream, word, 1);
}

int Stream_WriteFloats(RwStream* stream, const float* data, uint32_t n)
{
    return RwStreamWriteReal(stream, data, n * 4u) != nullptr;
}

int Stream_ReadVector3s(RwStream* stream, float* data, uint32_t n)
{
    return RwStreamReadReal(stream, data, n * 12u) != nullptr;
}

int Stream_WriteVector3s(RwStream* stream, const float* data, uint32_t n)
{
    return RwStreamWriteReal(stream, data, n * 12u) != nullptr;
}

// 64 bytes are sixteen floats.
int Stream_ReadMatrix(RwStream* stream, float* matrix)
{
    return RwStreamReadReal(stream, matrix, 64) != nullptr;
}

int Stream_WriteMatrix(RwStream* stream, const float* matrix)
{
    return RwStreamWriteReal(stream, matrix, 64) != nullptr;
}

// The result is a multiple of 4 with at least two bytes to spare: 2 gives 4, and 3 gives 8. The
// sum is made in 64 bits because the largest n would otherwise wrap to a small length and pass the
// bounds test in Config_ReadStream.
uint64_t Stream_PaddedLength(uint32_t n)
{
    return 4u * ((static_cast<uint64_t>(n) + 1u) / 4u + 1u);
}

int Stream_WriteString(RwStream* stream, const char* text, uint32_t n)
{
    static const char kZeros[8] = {}; // the fill is 1 to 5 bytes
    if (!Stream_WriteU32s(stream, &n, 1) || !RwStreamWrite(stream, text, n))
        return 0;
    return RwStreamWrite(stream, kZeros, static_cast<RwUInt32>(Stream_PaddedLength(n) - n)) != nullptr;
}

// Unlike the writer it leaves the length word to the caller, who has to read and check it first.
// No terminator is stored, so the buffer must supply one. Skipping the same fill that the writer
// adds leaves the stream at the next field.
int Stream_ReadString(RwStream* stream, char* buffer, uint32_t n)
{
    if (RwStreamRead(stream, buffer, n) != n)
        return 0;
    return RwStreamSkip(stream, static_cast<RwUInt32>(Stream_PaddedLength(n) - n)) != nullptr;
}

int Stream_Close(RwStream* stream)
{
    return RwStreamClose(stream, nullptr);
}
