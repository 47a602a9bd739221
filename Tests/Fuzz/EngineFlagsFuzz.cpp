// "Streams\Flags.txt" of any content.
#include "Engine/EngineFlags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace
{
bool EnterFolder()
{
    char pattern[] = "/tmp/kiln-fuzz-flags-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        return false;
    std::filesystem::create_directory("Streams");
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = EnterFolder();
    if (!ready)
        return 0;
    std::FILE* file = std::fopen("Streams/Flags.txt", "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    EngineFlags_Load();
    // Whatever the file says, only the eight named bits can be set.
    for (uint32_t bit = 256; bit != 0; bit <<= 1)
        if (EngineFlags_IsAvailable(bit) || EngineFlags_IsEnabled(bit))
            std::abort();
    return 0;
}
