// Archives of any bytes, read every way the file functions allow.
#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/Wad.h"
#include "FuzzSupport.h"

namespace
{
// Writes the input as an archive and, if it opens, reads a few fixed paths in binary and text mode
// with a mix of seeks, line reads and block reads. The same bytes then go straight to the Huffman
// decoder. This limit of 64 KiB makes ReadEveryWay skip larger files, which keeps its buffer
// small.
constexpr long kLargestRead = 1 << 16;

void ReadEveryWay(const char* path, const char* mode)
{
    void* file = File_Open(path, mode);
    if (!file)
        return;
    File_Seek(file, 0, SEEK_END);
    const long size = File_Tell(file);
    File_Seek(file, 0, SEEK_SET);
    if (size < 0 || size > kLargestRead)
    {
        File_Close(file);
        return;
    }
    char chunk[100];
    char line[64];
    File_GetString(line, sizeof line, file);
    while (File_Read(chunk, 1, sizeof chunk, file) > 0)
    {
    }
    // For a file under four bytes this asks for a place before its start; otherwise the next read
    // wants 100 bytes where 4 are left.
    File_Seek(file, -4, SEEK_END);
    File_Read(chunk, 1, sizeof chunk, file);
    File_Seek(file, 0, SEEK_SET);
    // The extra byte lets the first read ask for one more than the file holds and stay inside the
    // buffer. The second asks for the full size from offset 1, again one too many.
    char* whole = static_cast<char*>(Mem_Alloc(size_t(size) + 1, 4));
    File_Read(whole, 1, size_t(size) + 1, file);
    File_Seek(file, 1, SEEK_SET);
    File_Read(whole, 1, size_t(size), file);
    while (File_GetString(line, sizeof line, file))
    {
    }
    Mem_Free(whole);
    File_Close(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Wad_Init();
        ready = true;
    }
    fuzz::WriteInput("input.wad", data, size);
    if (Wad_Open("input.wad", 1))
    {
        for (const char* path : {"a", "a\\b", "b", "Configs\\a.cfg", "a\\b\\c"})
        {
            ReadEveryWay(path, "rb");
            ReadEveryWay(path, "r");
            File_Exists(path);
        }
        Wad_Close();
    }

    // The decoder on its own: it bounds its output by the input's size.
    uint32_t decodedSize = 0;
    // Runs for every input, even one that Wad_Open refused.
    Mem_Free(Huffman_Decode(data, uint32_t(size), nullptr, &decodedSize));
    return 0;
}
