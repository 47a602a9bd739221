// Localised text files of any bytes.
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/input.txt", data, size);
    // Started for each input and paired with the shutdown below, unlike the file system, which
    // starts once.
    LocalText_Init();
    LocalText_DefineMacro("<SIZE>", "12");
    LocalText_LoadFile("input.txt");
    char text[kLocalTextSize];
    for (const char* key : {"A", "KEY", "<SIZE>"})
    {
        for (int variant = 0; variant < 3; ++variant)
        {
            LocalText_Get(key, variant, text, sizeof text);
            // The buffer is never cleared here, so LocalText_Get must terminate it even for a key
            // or variant the file lacks.
            if (std::strlen(text) >= sizeof text)
                std::abort();
        }
    }
    LocalText_Shutdown();
    return 0;
}
