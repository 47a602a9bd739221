/*
 * Mounts one archive and puts its own functions into the kit's file table, so that files opened
 * through the kit come from the archive. Wad_Init must run first: it makes the pool of open files
 * and saves the table in use, through which the archive file itself is read. An open walks the
 * entry tree by name hashes and takes a WadFile from the pool; reads then copy stored bytes or go
 * through a decoded block. Wad_Close closes what is still open, frees the tables and restores the
 * saved functions.
 */
#include "Engine/Data/Wad.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwStream.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int kMaxPathParts = 20;

struct WadState
{
    WadArchive archive;
    int mounted;
    // The file functions from before mounting. The archive's own file must use these, since the
    // live table leads back into this code while mounted.
    RwFileFunctions standard;
    // The kit's read under the file layer's hook: the archive ticks the load
    // progress itself, before it seeks.
    size_t (*unhookedRead)(void* buffer, size_t size, size_t count, void* file);
    Pool* files;
};

WadState g_wad;

WadFile* AsFile(void* file)
{
    return static_cast<WadFile*>(file);
}

// Decoded bytes from the read position to the entry's end.
size_t Left(const WadFile* file)
{
    // Tested first because the subtraction is unsigned and would wrap past the end.
    return file->position < file->entry->size ? file->entry->size - file->position : 0;
}

RwBool ArchiveExists(const RwChar* path)
{
    // Matches either mode and folders too, so a path can exist here and still be refused by
    // Wad_OpenFile.
    return g_wad.mounted && Wad_FindEntry(&g_wad.archive, WAD_MODE_ANY, path) != nullptr;
}

int CloseFile(void* file)
{
    WadFile* f = AsFile(file);
    if (!f)
        return -1;
    // Only a block made by EnsureDecoded is owned; a whole read decodes into the caller's buffer
    // and leaves nothing to free.
    if (f->ownsDecoded)
        Mem_Free(f->decoded);
    Pool_Free(g_wad.files, f);
    return 0;
}

size_t ReadFile(void* buffer, size_t size, size_t count, void* file)
{
    WadFile* f = AsFile(file);
    if (!f)
        return 0;
    // The installed read function: the entry's flag alone chooses the path, so callers need not
    // know whether an entry is compressed.
    if (f->entry->flags & WAD_ENTRY_COMPRESSED)
        return Wad_ReadCompressed(buffer, size, count, file);
    return Wad_Read(buffer, size, count, file);
}

// The archive is read-only, so a write reports no items written.
size_t WriteNothing(const void*, size_t, size_t, void*)
{
    return 0;
}

int PutNothing(const RwChar*, void*)
{
    return 0;
}

int AtEnd(void* file)
{
    const WadFile* f = AsFile(file);
    // True as soon as the position reaches the size, without a failed read first, unlike the
    // standard feof.
    return !f || f->position >= f->entry->size;
}

int SeekFile(void* file, long offset, int origin)
{
    WadFile* f = AsFile(file);
    if (!f)
        return -1;
    const int64_t size = f->entry->size;
    // Worked out in 64 bits, so a negative result can be seen before it is stored unsigned. In an
    // entry of 100 bytes at position 90, a step of 20 ends at 100 and one of -200 at 0; both still
    // return 0.
    int64_t position = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(f->position) : size;
    position += offset;
    // Kept inside the entry, so "size minus position" never wraps.
    f->position = static_cast<uint32_t>(position < 0 ? 0 : position > size ? size : position);
    return 0;
}

int FlushNothing(void*)
{
    return 0;
}

long TellFile(void* file)
{
    const WadFile* f = AsFile(file);
    return f ? long(f->position) : -1;
}

// Reads stored bytes of an entry from offset on, at most up to its stored size.
size_t ReadStored(WadArchive* archive, const WadEntry* entry, uint32_t offset, void* buffer, size_t bytes)
{
    // There is no file when the archive was opened for its tables only. The offset test also keeps
    // the subtraction below from wrapping.
    if (!archive->file || offset >= entry->storedSize)
        return 0;
    if (bytes > entry->storedSize - offset)
        bytes = entry->storedSize - offset;
    // The progress callback may read other entries and move the archive file.
    Loading_OnRead();
    // With data at 1,000, an entry offset of 200 and a read offset of 50, this is 1,250. The sum
    // is made in 64 bits so that three 32-bit parts cannot wrap.
    const uint64_t at = uint64_t(archive->dataBase) + entry->dataOffset + offset;
    // Reads that follow each other need no seek. This works only while filePosition matches the
    // real file position, so other code must not move the file without updating it.
    if (at != archive->filePosition)
    {
        if (g_wad.standard.rwfseek(archive->file, static_cast<long>(at), SEEK_SET) != 0)
            return 0;
        archive->filePosition = at;
    }
    // An item size of 1 makes the result a byte count, so the position stays right after a short
    // read.
    const size_t got = g_wad.unhookedRead(buffer, 1, bytes, archive->file);
    archive->filePosition += got;
    return got;
}

// Decodes a compressed entry into output, or into a new block when output is
// none. Refused when the entry's own size word disagrees with its size.
uint8_t* DecodeEntry(WadFile* file, uint8_t* output)
{
    const WadEntry* entry = file->entry;
    // A compressed entry starts with its decoded size in four bytes, so a shorter one cannot be
    // valid.
    if (entry->storedSize < 4)
        return nullptr;
    uint8_t* stored = static_cast<uint8_t*>(Mem_Calloc(entry->storedSize, 4));
    if (!stored)
        return nullptr;
    ReadStored(file->archive, entry, 0, stored, entry->storedSize);
    uint32_t size;
    std::memcpy(&size, stored, sizeof size);
    uint8_t* decoded = nullptr;
    // The output buffer is sized from the entry table, so a different size in the data must not
    // reach the decoder.
    if (size == entry->size)
        decoded = Huffman_Decode(stored, entry->storedSize, output, &size);
    Mem_Free(stored);
    return decoded;
}

int EnsureDecoded(WadFile* file)
{
    // Decoded once for each open file; later reads and seeks use the same block until CloseFile
    // frees it.
    if (file->decoded)
        return 1;
    file->decoded = DecodeEntry(file, nullptr);
    file->ownsDecoded = file->decoded != nullptr;
    return file->decoded != nullptr;
}

bool Fits(const WadEntry& child, WadMode mode, bool hasChildren)
{
    // Folders on the way pass in either mode; only entries without children are judged. Siblings
    // may therefore share a name, one for "rb" and one for "r".
    if (hasChildren || mode == WAD_MODE_ANY)
        return true;
    const bool byteMode = child.flags & WAD_ENTRY_BYTE_MODE;
    return mode == WAD_MODE_BYTE ? byteMode : !byteMode;
}

void FreeArchive()
{
    if (g_wad.archive.file)
        g_wad.standard.rwfclose(g_wad.archive.file);
    Mem_Free(g_wad.archive.entries);
    Mem_Free(g_wad.archive.names);
    // Back to all zero, so a failed Wad_Open leaves nothing behind for the next try.
    g_wad.archive = WadArchive{};
}

int CloseEachFile(void* entry, void*)
{
    // This returns the entry to the pool while the pool is being walked, so Pool_ForEach must
    // allow that.
    CloseFile(entry);
    return 0;
}

} // namespace

void Wad_Init()
{
    // Closing comes before the table is saved below. Otherwise the archive's own functions would
    // be saved as the standard ones, and its reads would call themselves.
    if (g_wad.mounted)
        Wad_Close();
    if (g_wad.files)
        Pool_Release(&g_wad.files);
    g_wad.files = Pool_Create(sizeof(WadFile), 4);
    g_wad.standard = *RwOsGetFileInterface();
    g_wad.unhookedRead = FileSys_GetStandardFileFunctions()->rwfread;
}

int Wad_Open(const char* path, int loadFlag)
{
    if (g_wad.mounted || !g_wad.files || !path)
        return 0;
    WadArchive& archive = g_wad.archive;
    archive.file = g_wad.standard.rwfopen(path, "rb");
    if (!archive.file)
        return 0;
    WadHeader header{};
    // An archive without entries is refused because lookups start at entry 0. The seek to the end
    // is there to measure the file.
    if (g_wad.standard.rwfread(&header, sizeof header, 1, archive.file) != 1 || header.magic != kWadMagic ||
        header.entryCount == 0 || g_wad.standard.rwfseek(archive.file, 0, SEEK_END) != 0)
    {
        FreeArchive();
        return 0;
    }
    const long end = g_wad.standard.rwftell(archive.file);
    // The counts come from the file, so they are checked against its length before memory is
    // allocated for them; 64 bits keep a huge count from wrapping to a small total.
    const uint64_t tables = sizeof header + uint64_t(header.entryCount) * sizeof(WadEntry) + header.nameTableSize;
    if (end < 0 || tables > uint64_t(end) || g_wad.standard.rwfseek(archive.file, sizeof header, SEEK_SET) != 0)
    {
        FreeArchive();
        return 0;
    }
    archive.fileSize = uint64_t(end);
    archive.entryCount = header.entryCount;
    archive.dataBase = header.dataBase;
    archive.namesSize = header.nameTableSize;
    archive.entries = static_cast<WadEntry*>(Mem_Calloc(size_t(header.entryCount) * sizeof(WadEntry), 4));
    // The extra zero byte ends the last name even if the table does not.
    archive.names = static_cast<char*>(Mem_Calloc(size_t(header.nameTableSize) + 1, 4));
    if (!archive.entries || !archive.names ||
        g_wad.standard.rwfread(archive.entries, sizeof(WadEntry), archive.entryCount, archive.file) !=
            archive.entryCount ||
        g_wad.standard.rwfread(archive.names, 1, archive.namesSize, archive.file) != archive.namesSize)
    {
        FreeArchive();
        return 0;
    }
    if (loadFlag)
    {
        // Rewound so that the position of 0 recorded next is true; ReadStored skips its seek on
        // the strength of it. Without the load flag, entries can be found but their data cannot be
        // read.
        g_wad.standard.rwfseek(archive.file, 0, SEEK_SET);
        archive.filePosition = 0;
    }
    else
    {
        g_wad.standard.rwfclose(archive.file);
        archive.file = nullptr;
    }
    g_wad.mounted = 1;
    // Installed last, so the kit does not reach the archive before its tables are complete.
    Wad_InstallFileFunctions();
    return 1;
}

void Wad_Close()
{
    if (!g_wad.mounted)
        return;
    // Open files point into the entry table, so they are closed before it is freed.
    Pool_ForEach(g_wad.files, CloseEachFile, nullptr);
    FreeArchive();
    g_wad.mounted = 0;
    *RwOsGetFileInterface() = g_wad.standard;
}

int Wad_IsOpen()
{
    return g_wad.mounted;
}

const WadArchive* Wad_GetArchive()
{
    return g_wad.mounted ? &g_wad.archive : nullptr;
}

const WadEntry* Wad_FindEntry(const WadArchive* archive, WadMode mode, const char* path)
{
    if (!archive || !path || archive->entryCount == 0)
        return nullptr;
    std::string text = path;
    char* parts[kMaxPathParts];
    const int found = String_Tokenise(text.data(), parts, kMaxPathParts, "\\", 0);
    // The tokeniser can report more parts than there is room for; such a deep path is refused
    // rather than cut to a parent.
    if (found > kMaxPathParts)
        return nullptr;
    const WadEntry* entries = archive->entries;
    const uint32_t count = archive->entryCount;
    // Entry 0 is the root. For "a\b" its children are searched for "a", then the children of that
    // match for "b". A path without parts gives the root itself.
    uint32_t current = 0;
    for (int i = 0; i < found; ++i)
    {
        const uint32_t hash = Hash_String(parts[i], 0, 1);
        uint32_t match = kWadNoEntry;
        uint32_t child = entries[current].firstChild;
        // A sibling chain visits each entry at most once, so a looped chain ends.
        for (uint32_t steps = 0; child < count && steps < count; ++steps, child = entries[child].nextSibling)
        {
            // Names are compared by hash only; the name table is not used. An index at or past the
            // count means there is no child or sibling.
            if (entries[child].nameHash == hash && Fits(entries[child], mode, entries[child].firstChild < count))
            {
                match = child;
                break;
            }
        }
        if (match == kWadNoEntry)
            return nullptr;
        current = match;
    }
    return &entries[current];
}

void Wad_InstallFileFunctions()
{
    *RwOsGetFileInterface() = RwFileFunctions{ArchiveExists, Wad_OpenFile, CloseFile, ReadFile,
                                              WriteNothing,  Wad_GetString, PutNothing, AtEnd,
                                              SeekFile,      FlushNothing, TellFile};
}

void* Wad_OpenFile(const char* path, const char* mode)
{
    if (!g_wad.mounted || !mode || !std::strchr(mode, 'r'))
        return nullptr;
    // "rb" finds only entries marked as byte mode and "r" only those without the mark. A mode such
    // as "w" has already been refused.
    const WadMode wadMode = std::strchr(mode, 'b') ? WAD_MODE_BYTE : WAD_MODE_TEXT;
    const WadEntry* entry = Wad_FindEntry(&g_wad.archive, wadMode, path);
    if (!entry || (entry->flags & WAD_ENTRY_FOLDER))
        return nullptr;
    WadFile* file = static_cast<WadFile*>(Pool_Alloc(g_wad.files));
    if (!file)
        return nullptr;
    // Only these two fields are set. Starting at position 0 with nothing decoded relies on the
    // pool handing out zeroed entries.
    file->archive = &g_wad.archive;
    file->entry = entry;
    return file;
}

size_t Wad_Read(void* buffer, size_t size, size_t count, void* file)
{
    WadFile* f = AsFile(file);
    if (!f || !f->archive->file || size == 0 || count == 0)
        return 0;
    const size_t left = Left(f);
    // Whole items only: with 10 bytes left and items of 4, a count of 5 becomes 2. Dividing first
    // avoids count times size, which could overflow.
    const size_t items = count <= left / size ? count : left / size;
    const size_t got = ReadStored(f->archive, f->entry, f->position, buffer, items * size);
    f->position += static_cast<uint32_t>(got);
    return got / size;
}

size_t Wad_ReadCompressed(void* buffer, size_t size, size_t count, void* file)
{
    WadFile* f = AsFile(file);
    if (!f || size == 0 || count == 0)
        return 0;
    const uint32_t entrySize = f->entry->size;
    const size_t left = Left(f);
    const size_t items = count <= left / size ? count : left / size;
    // The count is rounded up so the buffer holds the whole entry: 10 bytes in items of 4 need a
    // count of 3. All 10 bytes are decoded, yet 2 whole items are reported and the position
    // becomes 8.
    if (!f->decoded && f->position == 0 && count >= entrySize / size + (entrySize % size != 0))
    {
        // Read whole: decode straight into the caller's buffer. Nothing keeps
        // pointing at it, so a later read decodes again into a block of its own.
        if (!DecodeEntry(f, static_cast<uint8_t*>(buffer)))
            return 0;
        f->position = static_cast<uint32_t>(items * size);
        return items;
    }
    if (!EnsureDecoded(f))
        return 0;
    std::memcpy(buffer, f->decoded + f->position, items * size);
    f->position += static_cast<uint32_t>(items * size);
    return items;
}

char* Wad_GetString(char* buffer, int n, void* file)
{
    WadFile* f = AsFile(file);
    // With n at 1 there is room for the terminator alone, so no character could be returned.
    if (!f || !buffer || n <= 1)
        return nullptr;
    size_t got;
    if (f->entry->flags & WAD_ENTRY_COMPRESSED)
    {
        if (!EnsureDecoded(f))
            return nullptr;
        const size_t left = Left(f);
        got = size_t(n - 1) < left ? size_t(n - 1) : left;
        std::memcpy(buffer, f->decoded + f->position, got);
    }
    else
    {
        got = ReadStored(f->archive, f->entry, f->position, buffer, size_t(n - 1));
    }
    if (got == 0)
        return nullptr;
    const char* lineFeed = static_cast<const char*>(std::memchr(buffer, '\n', got));
    // Up to n - 1 bytes are fetched, but the position moves only past the line feed. With n = 8
    // and "ab\ncdef", 7 bytes arrive, 3 are kept, and the next call starts at "c".
    const size_t kept = lineFeed ? size_t(lineFeed - buffer) + 1 : got;
    buffer[kept] = '\0';
    f->position += static_cast<uint32_t>(kept);
    return buffer;
}
