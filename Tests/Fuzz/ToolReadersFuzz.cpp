// What the tools read of outside bytes: compiled configuration records as
// kiln-cfgdump checks them, and files as kiln-wadpack tells text from bytes.
#include "Tools/ConfigSource.h"
#include "Tools/WadPack.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string cut = ConfigSource_CheckRecords(data, size);
    if (size == 0 && !cut.empty())
        std::abort();
    // Text is never told by a NUL byte.
    const bool text = WadPack_HoldsText("input.bin", data, size);
    for (size_t i = 0; text && i < size; ++i)
        if (data[i] == 0)
            std::abort();
    return 0;
}
