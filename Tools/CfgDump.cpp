// kiln-cfgdump: prints a compiled configuration file as the engine reads it.
#include "Engine/Data/Config.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Platform/System/Files.h"
#include "Tools/ConfigSource.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kUsage =
    "usage: kiln-cfgdump FILE\n"
    "\n"
    "Prints each entry of a compiled configuration file as the engine reads it:\n"
    "its depth, its key hash, and the key and value indented by depth. A record\n"
    "that does not fit in the file ends the list, as it does in the engine; the\n"
    "tool then says so and ends with 1, as it does for an empty file.\n";

// Appends the whole file to bytes in chunks until a read returns nothing. An empty file still
// counts as read, which lets main report it separately.
bool ReadAll(const char* path, std::vector<uint8_t>* bytes)
{
    FsFile* file = FsFile_Open(path, "rb");
    if (!file)
        return false;
    uint8_t chunk[4096];
    size_t got;
    while ((got = FsFile_Read(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    FsFile_Close(file);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* path = argv[1];
    std::vector<uint8_t> bytes;
    // The file is read twice: the bytes give the size and feed the record check at the end, while
    // the stream feeds the engine's own reader. If the first read fails the stream isn't opened,
    // so one null test covers both.
    RwStream* stream = ReadAll(path, &bytes) ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path) : nullptr;
    if (!stream)
    {
        std::fprintf(stderr, "kiln-cfgdump: cannot read %s\n", path);
        return 1;
    }
    if (bytes.empty())
    {
        RwStreamClose(stream, nullptr);
        std::fprintf(stderr, "kiln-cfgdump: %s is empty\n", path);
        return 1;
    }
    // The reader takes a 32-bit size, so a larger file is capped rather than wrapped to a small
    // number.
    const uint32_t size = bytes.size() > UINT32_MAX ? UINT32_MAX : uint32_t(bytes.size());
    Config_Init();
    ConfigEntry* handle = Config_ReadStream(stream, uint32_t(size), 0);
    RwStreamClose(stream, nullptr);
    for (const ConfigEntry* entry = handle; entry; entry = entry->next)
    {
        // Two columns a level, so depth 3 indents by 6; from depth 32 on it stays at 64, which
        // also keeps a huge depth in a damaged file from overflowing the width.
        const int indent = entry->depth < 32 ? int(entry->depth) * 2 : 64;
        std::printf("%u\t%08x\t%*s%s = %s\n", entry->depth, entry->keyHash, indent, "", entry->key, entry->value);
    }
    Config_Release(handle);
    // Checked after the list is printed, so the entries that could be read are shown before the
    // complaint.
    const std::string cut = ConfigSource_CheckRecords(bytes.data(), bytes.size());
    if (!cut.empty())
    {
        std::fprintf(stderr, "kiln-cfgdump: %s: %s\n", path, cut.c_str());
        return 1;
    }
    return 0;
}
