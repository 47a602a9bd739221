// Compiled configuration files of any bytes.
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"

#include <string>


// Reads the input as a compiled configuration, walks its entries, tries lookups by name and path,
// and releases it. A file that is refused skips the walk, but the lookups still run on the null
// handle.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Config_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/input.cfb", data, size);
    ConfigEntry* handle = Config_ReadCompiled("input.cfb");
    size_t characters = 0;
    for (const ConfigEntry* e = handle; e; e = e->next)
    {
        characters += std::string(e->key).size() + std::string(e->value).size();
        Config_NextSibling(e);
    }
    // Keys and values together cannot hold more characters than the file has bytes.
    if (characters > size)
        std::abort();
    float floats[8];
    Config_GetFloats(handle, "A", floats, 8);
    Config_GetValue(handle, "A::B::C");
    Config_FirstChild(handle, "\"A\"");
    Config_Release(handle);
    return 0;
}
