// kiln-cfgdump: prints a compiled configuration file as the engine reads it.
#include "Engine/Config.h"
#include "Kits/Graphics/RwStream.h"
#include "Platform/Files.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kUsage =
    "usage: kiln-cfgdump FILE\n"
    "\n"
    "Prints each entry of a compiled configuration file as the engine reads it:\n"
    "its depth, its key hash, and the key and value indented by depth. A record\n"
    "that does not fit in the file ends the list, as it does in the engine.\n";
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
    FsFile* file = FsFile_Open(path, "rb");
    const long size = file && FsFile_Seek(file, 0, SEEK_END) == 0 ? FsFile_Tell(file) : -1;
    FsFile_Close(file);
    RwStream* stream = size >= 0 ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path) : nullptr;
    if (!stream)
    {
        std::fprintf(stderr, "kiln-cfgdump: cannot read %s\n", path);
        return 1;
    }
    Config_Init();
    ConfigEntry* handle = Config_ReadStream(stream, uint32_t(size), 0);
    RwStreamClose(stream, nullptr);
    for (const ConfigEntry* entry = handle; entry; entry = entry->next)
    {
        const int indent = entry->depth < 32 ? int(entry->depth) * 2 : 64;
        std::printf("%u\t%08x\t%*s%s = %s\n", entry->depth, entry->keyHash, indent, "", entry->key, entry->value);
    }
    Config_Release(handle);
    return 0;
}
