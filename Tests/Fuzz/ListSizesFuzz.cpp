// The physics capacities read from a list-size file of any bytes.
#include "Engine/Data/FileSys.h"
#include "FuzzSupport.h"
#include "Objects/Physics/Physics.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        // An existing folder also makes mkdir fail, so this must run only once and in a working
        // folder that lacks it.
        if (mkdir("DATA/configs", 0777) != 0)
            std::abort();
        FileSys_Init();
        ready = true;
    }
    fuzz::WriteInput("DATA/configs/listSizes.cfg", data, size);
    uint32_t sizes[kKhSizeCount];
    KhPhysics_ReadListSizes(sizes);
    // Whatever the file holds, even nothing, every entry must be filled with a value from 1 to
    // 0x7FFFFFFF.
    for (uint32_t s : sizes)
        if (s == 0 || s > 0x7FFFFFFFu)
            std::abort();
    return 0;
}
