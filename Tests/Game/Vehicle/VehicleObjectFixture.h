// Racers made as the race makes them, with Vehicle_Create: the race fixture's
// links to the racers' list, the game data and the built karts, a ground to
// drive on, and the race's hooks recorded where a test asks for them.
#pragma once

#include "../Ai/RaceFixture.h"

#include "Game/Vehicle/Vehicle.h"
#include "Game/Vehicle/VehicleInternal.h"

namespace test
{
inline const char* const kKart = "Vehicles\\Config\\50cc\\Kart00.cfg";
inline const char* const kKartNoSet = "Vehicles\\Config\\Fixtures\\KartNoSet.cfg";

class VehicleObjectTest : public RaceTest
{
protected:
    void TearDown() override
    {
        Vehicles_SetSteps(nullptr);
        Vehicles_SetRaceHooks(nullptr);
        RaceTest::TearDown();
    }

    // The game data with one of its rules' texts replaced, loaded again.
    static void SetRule(const std::string& from, const std::string& to)
    {
        WriteConfigFile("Configs\\GameData.cfg", Replaced(KartSource("Configs/GameData.cfg"), from, to));
        GameData_Load();
    }

    // A contact (collision kind 1) for the collision getters until cleared.
    static void SetContact(Vector3d point, Vector3d normal, float impactSpeed)
    {
        ObjectCollisionContext c{};
        c.kind = 1;
        c.point = point;
        c.normal = normal;
        c.impactSpeed = impactSpeed;
        ObjectCollision_SetContextForTests(&c);
    }

    // The next slot's racer through Vehicle_Create, with its driver made.
    GameObject* Create(uint32_t computer, const char* config = kKart)
    {
        TestRacer& r = racers.emplace_back();
        r.slot = static_cast<uint32_t>(racers.size() - 1);
        r.place = static_cast<int32_t>(r.slot);
        GameObject* vehicle = Vehicle_Create(reinterpret_cast<Player*>(&r), config, nullptr, pool,
                                             computer ? kVehicleCreateComputer : 0);
        if (!vehicle)
        {
            racers.pop_back();
            return nullptr;
        }
        r.vehicle = vehicle;
        Game_SetRacerCount(static_cast<uint32_t>(racers.size()));
        Vehicle_CreateAi(vehicle);
        return vehicle;
    }
};
} // namespace test
