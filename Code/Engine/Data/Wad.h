// Archives ("WADH" files): a folder tree of data files in one file, looked up
// by name hashes and stored plain or Huffman-compressed. While one is mounted
// it takes over the kit's file-function table, so every engine and kit open
// is served from it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kWadMagic = 0x48444157u; // "WADH"
constexpr uint32_t kWadNoEntry = 0xFFFFFFFFu;

enum : uint32_t
{
    WAD_ENTRY_BYTE_MODE = 1,  // opened with "b"
    WAD_ENTRY_FOLDER = 2,     // never opens as a file
    WAD_ENTRY_COMPRESSED = 4, // Huffman-coded
};

// 16 bytes at the start of the file, then the entry table, then the name table.
struct WadHeader
{
    uint32_t magic;
    uint32_t dataBase; // added to every entry's data offset
    uint32_t entryCount;
    uint32_t nameTableSize;
};

// 32 bytes in the file; entry 0 is the root folder.
struct WadEntry
{
    uint32_t nameOffset; // into the name table; not used for lookups
    uint32_t nameHash;   // Hash_String of the entry's own name, upper-cased, white space kept
    uint32_t dataOffset;
    uint32_t storedSize;
    uint32_t size; // after decoding
    uint32_t flags;
    uint32_t firstChild;  // kWadNoEntry for none
    uint32_t nextSibling; // kWadNoEntry for none
};

static_assert(sizeof(WadHeader) == 16 && sizeof(WadEntry) == 32, "archive records are stored as they are");

struct WadArchive
{
    void* file; // opened with the standard functions; none once closed
    WadEntry* entries;
    uint32_t entryCount;
    uint32_t dataBase;
    uint64_t filePosition; // where the archive file stands, to skip needless seeks
    uint64_t fileSize;
    char* names;
    uint32_t namesSize;
};

// One file open inside the archive.
struct WadFile
{
    WadArchive* archive;
    const WadEntry* entry;
    uint32_t position;
    uint8_t* decoded; // a compressed entry's bytes, once read
    int ownsDecoded;
};

enum WadMode
{
    WAD_MODE_TEXT,
    WAD_MODE_BYTE,
    WAD_MODE_ANY,
};

// Takes the copy of the live file functions that reads the archive itself.
void Wad_Init();
// Mounts the archive at the path (not under the data folder). 0 when one is
// mounted, the file cannot be opened or it is not a whole archive. With the
// load flag the archive file stays open; without it files open but read nothing.
int Wad_Open(const char* path, int loadFlag);
void Wad_Close();
int Wad_IsOpen();
const WadArchive* Wad_GetArchive();
// The entry of a "\"-separated path; none when a part has no child that fits
// the mode. An empty path gives the root.
const WadEntry* Wad_FindEntry(const WadArchive* archive, WadMode mode, const char* path);
void Wad_InstallFileFunctions();

// The archive's entries of the file-function table.
void* Wad_OpenFile(const char* path, const char* mode);
size_t Wad_Read(void* buffer, size_t size, size_t count, void* file);
size_t Wad_ReadCompressed(void* buffer, size_t size, size_t count, void* file);
char* Wad_GetString(char* buffer, int n, void* file);

constexpr int kHuffmanMaxLeaves = 256;
constexpr int kHuffmanMaxNodes = 2 * kHuffmanMaxLeaves - 1;

struct HuffmanNode
{
    uint32_t frequency; // compared as a signed value
    uint8_t symbol;
    int16_t zero; // branches; -1 on a leaf
    int16_t one;
    int16_t parent; // -1 at the root
    uint16_t codeLength; // with codes: bits from the root, taken lowest first in code
    uint32_t code;
};

// Builds the tree over the leaves in nodes[0..leafCount) (a frequency of 0
// ends them early); inner nodes follow them in the array. With codes, every
// leaf gets its code. Returns the root.
int Huffman_BuildTree(HuffmanNode* nodes, int leafCount, int codes);
// Decodes a compressed entry: a decoded-size word, the symbol count minus 1,
// the symbols (frequency, byte) in descending frequency, then the code bits.
// Without an output one of size + 1 bytes is allocated (Mem_Free it). Gives
// the output, or none when the symbol table does not fit the data or the size
// is more than eight times the stored bytes.
uint8_t* Huffman_Decode(const uint8_t* data, uint32_t storedSize, uint8_t* output, uint32_t* size);
