/*
 * Fills the front-end record's vehicle names class by class, with the first class fixing how many
 * the later ones are asked for.
 */
#include "Game/Setup/VehicleList.h"

#include "Engine/Data/Config.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <cstdio>

void GameData_LoadVehicleList()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    data->vehicleCount = 0;
    ConfigEntry* config = Config_Load("Configs\\Vehicles.cfg");
    if (!config)
        return;
    const uint32_t classes = GameData_GetEngineCount() < kEngineClassMax ? GameData_GetEngineCount() : kEngineClassMax;
    for (uint32_t k = 0; k < classes; ++k)
    {
        for (char* name : data->vehicleNames[k])
            name[0] = '\0';
        // If class 1 names Vehicle0 to Vehicle5, the count ends at 6 and class 2 is asked for
        // Vehicle0 to Vehicle5 at most.
        const uint32_t limit = k == 0 ? kVehiclesPerClass : data->vehicleCount;
        for (uint32_t i = 0; i < limit; ++i)
        {
            char key[48];
            std::snprintf(key, sizeof key, "Class%u::Vehicle%u", k + 1, i);
            // Names after the gap stay empty.
            if (!Config_GetString(config, key, data->vehicleNames[k][i], kVehicleNameSize))
                break;
            if (k == 0)
                ++data->vehicleCount;
        }
    }
    Config_Release(config);
}
