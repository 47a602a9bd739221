// Save files of any bytes read by the memory-card screens: the header alone
// (as the slot check reads it) and the whole record (as a load does). A file
// that is refused leaves the progress and the volumes as they were.
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "FuzzSupport.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::string file;
    static FrontEndData* front = nullptr;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        FileSys_Init();
        Cache_Init(1);
        Config_Init();
        LocalText_Init();
        SaveDevice_Init();
        front = FrontEndData_Create();
        MemCardUi_Init();
        char folder[kSaveDevicePathSize];
        if (!SaveDevice_CreateFolder('A', "ASave Slot 1", folder, nullptr) ||
            !SaveDevice_FolderName("ASave Slot 1", folder))
            std::abort();
        file = std::string("SaveGame/") + folder + "/ASave Slot 1";
        ready = true;
    }
    fuzz::WriteInput(file.c_str(), data, size);

    Progress_Reset();
    Progress_SetLevelBeaten(5, 77);
    front->soundVolume = 0.3f;
    front->musicVolume = 0.6f;
    SaveHeader header;
    std::memset(&header, 0xAB, sizeof header);
    const int headerRead = MemCardUi_ReadSaveHeader('A', "Save Slot 1", &header);
    if (headerRead && (size != kSaveRecordSize || !MemCardUi_CheckHeader(&header)))
        std::abort(); // a header that should have been refused
    if (!MemCardUi_ReadSave('A', "Save Slot 1"))
    {
        if (Progress_IsLevelBeaten(5) != 77 || front->soundVolume != 0.3f || front->musicVolume != 0.6f)
            std::abort(); // a refused record reached the progress or the volumes
        if (MemCardUi_GetState()->lastResult != MEMCARD_RESULT_FAILED)
            std::abort();
    }
    else if (size != kSaveRecordSize || front->soundVolume < 0.0f || front->soundVolume > 1.0f ||
             front->musicVolume < 0.0f || front->musicVolume > 1.0f)
        std::abort();
    return 0;
}
