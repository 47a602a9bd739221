// Slot files of the save flow of any bytes: probed and loaded into a game
// buffer the size of the file's data (so the checksums are reached) or of a
// fixed size.
#include "Engine/Data/SaveDevice.h"
#include "FuzzSupport.h"
#include "Interface/KiInterface.h"
#include "Interface/KiSerialise.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static char devicePath[kSaveDevicePathSize];
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        KiInterface_Init();
        KiSerialise_ScanDrives();
        if (!SaveDevice_CreateFolder('A', "FILE_01", devicePath, nullptr))
            std::abort();
        ready = true;
    }
    std::string local = std::string(devicePath + 3) + "FILE_01";
    for (char& c : local)
        c = c == '\\' ? '/' : c;
    fuzz::WriteInput(local.c_str(), data, size);

    const size_t dataSize = size >= 8 && (size & 1) ? size - 8 : 64;
    std::vector<uint8_t> buffer(dataSize, 0xAB);
    uint8_t header[8] = {};
    KiSerialise_SetSaveData(header, buffer.data(), uint32_t(dataSize));
    uint8_t probe[8];
    KiSerialise_ReadSlot('A', "FILE_01", probe);
    if (!KiSerialise_LoadSlot('A', "FILE_01"))
        for (uint8_t b : buffer)
            if (b != 0xAB)
                std::abort(); // a rejected file reached the buffer
    return 0;
}
