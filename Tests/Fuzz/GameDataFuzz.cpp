// Compiled configuration files of any bytes as the game data, its variables,
// the vehicle list and the loading screens.
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "FuzzCache.h"
#include "FuzzSupport.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Setup/LoadingScreens.h"
#include "Game/Setup/VehicleList.h"

#include <cstring>
#include <filesystem>

// Places the same bytes in the cache under three configuration names, then loads the game data,
// variables, vehicle list and loading screens from them. Counts beyond their limits, names without
// a terminator or a missing variable list abort the run. Both records are cleared at the end, so
// each input starts afresh.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::EnterWorkingFolder();
        fuzz::StartConfigFiles();
        ready = true;
    }
    for (const char* name : {"Configs\\GameData.cfg", "Configs\\Vehicles.cfg", "Configs\\FrontEnd\\Load.cfg"})
    {
        const std::string path = fuzz::CacheFile(name, "cfb");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        fuzz::WriteInput(path.c_str(), data, size);
    }
    GameData_Reset();
    // Set after the reset and before the loads, as the racer count is later held against this
    // limit.
    GameData_SetMaxVehicles(8);
    FrontEndData* front = FrontEndData_Create();
    GameData_Load();
    GameData_LoadVariables();
    GameData_LoadVehicleList();
    GameData_LoadLoadingScreens();
    if (GameData_GetEngineCount() > 4 || front->vehicleCount > kVehiclesPerClass ||
        Game_GetRacerCount() > GameData_GetMaxVehicles())
        std::abort();
    // strnlen returns the full size only when no terminator lies within the array, so a name may
    // fill at most one byte less.
    for (const auto& engineClass : front->vehicleNames)
        for (const char* name : engineClass)
            if (strnlen(name, kVehicleNameSize) == kVehicleNameSize)
                std::abort();
    for (const char* name : front->loadingImageNames)
        if (strnlen(name, kFileNameSize) == kFileNameSize)
            std::abort();
    const VariableList* variables = GameData_GetVariables();
    if (!variables || variables->count < 0)
        std::abort();
    GameData_Reset();
    FrontEndData_Free();
    return 0;
}
