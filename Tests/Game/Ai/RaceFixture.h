// Racers on a waypoint path without the race around them: the vehicle
// fixture's engine, physics and vehicle records, the game data loaded, the
// path read from a scene's "__Waypoint" nodes as the track loader reads them,
// and a stand-in for the racers' list (slot, place, lives and race camera of
// each racer) installed as the race's links, with the rescues asked for
// recorded (and run when asked).
#pragma once

#include "../Vehicle/VehicleFixture.h"
#include "../Waypoint/SceneWaypoints.h"

#include "Game/Ai/Ai.h"
#include "Game/Ai/AiInternal.h"
#include "Game/Data/GameData.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Waypoint/Waypoint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace test
{
// The waypoint of that order value; none when the path has none.
inline Waypoint* WaypointAt(float order)
{
    Waypoint* w = Waypoint_GetFirst();
    for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        if (Waypoint_GetOrder(w) == order)
            return w;
    return nullptr;
}

// What the racers' list knows of one racer.
struct TestRacer
{
    GameObject* vehicle = nullptr;
    uint32_t slot = 0;
    int32_t place = 0;
    int32_t lives = 1;
    RaceCamera* camera = nullptr;
};

struct RescueCall
{
    GameObject* vehicle;
    float timer;
    float threshold;
};

class RaceTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        std::filesystem::copy(std::string(KILN_RACE_DATA_DIR) + "/DATA", "DATA",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        GameData_Load();
        FrontEnd_GetData()->vehicleCount = kStandingsPlaces;
        GameData_SetMaxVehicles(kStandingsPlaces);
        Game_SetFrameTime(kFrame);
        current = this;
        RaceLinks links{};
        links.racerCount = [] { return static_cast<uint32_t>(current->racers.size()); };
        links.racerVehicle = [](uint32_t slot) {
            return slot < current->racers.size() ? current->racers[slot].vehicle : nullptr;
        };
        links.playerSlot = [](const Player* p) { return Of(p)->slot; };
        links.playerPlace = [](const Player* p) { return Of(p)->place; };
        links.playerLives = [](const Player* p) { return Of(p)->lives; };
        links.playerCamera = [](const Player* p) { return Of(p)->camera; };
        links.isRaceOver = [] { return current->raceOver; };
        links.viewCount = [] { return current->viewCount; };
        links.rescue = [](GameObject* vehicle, float* timer, float threshold) {
            current->rescues.push_back({vehicle, timer ? *timer : 0.0f, threshold});
            if (current->rescuesAct)
                Vehicle_Rescue(vehicle, timer, threshold);
        };
        RaceLinks_Set(&links);
        racers.reserve(kStandingsPlaces);
    }

    void TearDown() override
    {
        ClearRacers();
        RaceLinks_Set(nullptr);
        Waypoint_FreeAll();
        current = nullptr;
        VehicleTest::TearDown();
    }

    // No racers: their objects and cameras destroyed.
    void ClearRacers()
    {
        for (TestRacer& r : racers)
        {
            RaceCamera_Destroy(&r.camera);
            Object_Destroy(r.vehicle);
        }
        racers.clear();
    }

    static TestRacer* Of(const Player* player)
    {
        return reinterpret_cast<TestRacer*>(const_cast<Player*>(player));
    }

    // The next slot's racer, a computer one unless said, with its driver made.
    GameObject* AddRacer(uint32_t computer = 1, const char* config = kSampleKart)
    {
        GameObject* vehicle = Racer(config, computer);
        EXPECT_NE(vehicle, nullptr);
        if (!vehicle)
            return nullptr;
        TestRacer& r = racers.emplace_back();
        r.vehicle = vehicle;
        r.slot = static_cast<uint32_t>(racers.size() - 1);
        r.place = static_cast<int32_t>(r.slot);
        Vehicle* v = VehicleOf(vehicle);
        v->driveState = computer ? kVehicleComputer : kVehicleHuman;
        // A computer racer steers with the computer's limits, as the vehicle's creation sets them.
        if (computer)
            KhVehicle_SetSteeringLimits(v->khVehicle, 0.4f, 50.0f);
        v->damage = 100.0f;
        Vehicle_SetPlayer(vehicle, reinterpret_cast<Player*>(&r));
        Game_SetRacerCount(static_cast<uint32_t>(racers.size()));
        Vehicle_CreateAi(vehicle);
        return vehicle;
    }

    static AiState* Ai(GameObject* vehicle) { return Vehicle_GetAiState(vehicle); }

    // The sampled motion state written straight into the record: at the
    // point, facing the heading (degrees from +z towards +x), at the speed,
    // with every wheel down unless said.
    static void Pose(GameObject* vehicle, Vector3d at, float heading, float speed, int32_t wheels = 4)
    {
        Vehicle* v = VehicleOf(vehicle);
        const float h = heading * kPi / 180.0f;
        v->position = at;
        v->forward = {std::sin(h), 0.0f, std::cos(h)};
        v->up = g_upAxis;
        Vec3_Cross(&v->side, &v->up, &v->forward);
        v->speed = speed;
        v->wheelsInContact = wheels;
    }

    // A point at a distance along a waypoint's travel direction (negative:
    // before it) and across the track along its side.
    static Vector3d Near(const Waypoint* w, float along, float across = 0.0f)
    {
        const Vector3d* p = Waypoint_GetPosition(w);
        const Vector3d* t = Waypoint_GetTravelDirection(w);
        const Vector3d* s = Waypoint_GetSide(w);
        return {p->x + t->x * along + s->x * across, p->y + t->y * along + s->y * across,
                p->z + t->z * along + s->z * across};
    }

    static bool Braking(GameObject* vehicle) { return VehicleOf(vehicle)->braking != 0; }

    static float TopSpeed(GameObject* vehicle) { return Vehicle_GetTopSpeed(vehicle); }

    static constexpr float kFrame = 0.04f;
    static inline RaceTest* current = nullptr;
    std::vector<TestRacer> racers;
    std::vector<RescueCall> rescues;
    uint32_t rescuesAct = 0; // the vehicle's own rescue runs too, as in a race
    uint32_t raceOver = 0;
    uint32_t viewCount = 0;
};
} // namespace test
