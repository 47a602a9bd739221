// A race's level and racers without the race process, in a single race: the
// vehicle fixture's engine, physics world and objects in a copy of the built game folder, the
// game data loaded with room for sixteen racers, the race's level-object
// types registered as its start registers them, the player list and the
// level state; helpers to set up racers from the race setup and to load a
// level as the race loads it.
#pragma once

#include "RaceData.h"
#include "Vehicle/VehicleFixture.h"

#include "Game/Data/GameData.h"
#include "Game/LevelObjects/GenericObject.h"
#include "Game/LevelObjects/Ground.h"
#include "Game/LevelObjects/LevelObjects.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Track/Track.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Scene/Mesh/Mesh.h"

#include <string>

namespace test
{
class RaceLevelTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        GameData_Load();
        FrontEnd_GetData()->vehicleCount = kPlayerSlotCount;
        GameData_SetMaxVehicles(kPlayerSlotCount);
        Game_SetFrameTime(0.04f);
        GameMode_Set(GAME_MODE_SINGLE_RACE); // unless a test races another mode
        Mesh_SetDefaultFog(1); // as the race draws its levels
        LevelObjects_RegisterTypes();
        AnimPath_LoadSettings();
        ObjectCollision_RegisterListeners();
        Players_Init();
        Track_Init(pool);
    }

    void TearDown() override
    {
        Track_Shutdown();
        Players_Shutdown();
        Waypoint_FreeAll();
        AnimPath_Shutdown();
        GenericObject_SetMissileTest(nullptr);
        Track_SetGroupHashFn(nullptr);
        Mesh_SetDefaultFog(0);
        VehicleTest::TearDown();
    }

    // The race setup's first racers: the first humans of them human, the
    // others computer-driven, on the karts in turn; then made. The count made.
    uint32_t CreateRacers(uint32_t racers, uint32_t humans)
    {
        Game_SetRacerCount(racers);
        Game_SetHumanPlayerCount(humans);
        for (uint32_t slot = 0; slot < kRaceSlots; ++slot)
        {
            RaceSetup_SetVehicleConfig(kKarts[slot % 8], slot);
            RaceSetup_SetSlotComputer(slot >= humans, slot);
        }
        EXPECT_EQ(TruckMain_CreateRacers(), humans);
        return Players_GetCount();
    }

    // The level as the race loads it, from the race setup's level list.
    void LoadLevel(const char* file)
    {
        RaceSetup_SetLevel(file, 0);
        TruckMain_LoadTrackConfig(0);
    }

    std::vector<GameObject*> LevelObjects() const { return PoolObjects(pool); }
};
} // namespace test
