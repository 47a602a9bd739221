// "Streams\Flags.txt" of any bytes.
#include "Engine/Core/EngineFlags.h"
#include "FuzzSupport.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        mkdir("Streams", 0777);
        ready = true;
    }
    fuzz::WriteInput("Streams/Flags.txt", data, size);
    EngineFlags_Load();
    // Whatever the file says, only the eight named bits can be set.
    for (uint32_t bit = 256; bit != 0; bit <<= 1)
        if (EngineFlags_IsAvailable(bit) || EngineFlags_IsEnabled(bit))
            std::abort();
    return 0;
}
