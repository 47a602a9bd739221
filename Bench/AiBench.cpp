// The racing line and the computer drivers as a race runs them: the nearest
// waypoint of a vehicle on a full path, and every computer driver's frame
// on Circuit01 with its racers on the grid.
#include "BenchRace.h"
#include "../Tests/Game/Waypoint/SceneWaypoints.h"

#include "Game/Ai/Ai.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Waypoint/Waypoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float kPiF = 3.14159265f;

// A circuit's shape: two 240 m straights joined by half circles of 60 m, at
// a point of its length, facing along it.
Vector3d OvalPoint(float d, Vector3d* along)
{
    const float straight = 240.0f, radius = 60.0f, bend = kPiF * radius;
    d = std::fmod(d, 2 * (straight + bend));
    const float side = d < straight + bend ? 1.0f : -1.0f;
    const float e = d < straight + bend ? d : d - straight - bend;
    if (e < straight)
    {
        *along = {side, 0, 0};
        return {side * (e - straight / 2), 0, -side * radius};
    }
    const float a = (e - straight) / radius;
    *along = {side * std::cos(a), 0, side * std::sin(a)};
    return {side * (straight / 2 + radius * std::sin(a)), 0, -side * radius * std::cos(a)};
}

// The nearest waypoint of one vehicle on a full path of 150, as every
// vehicle's update looks it up, the vehicle anywhere on the track.
void BM_WaypointFindNearest(benchmark::State& state)
{
    const float length = 2 * (240.0f + kPiF * 60.0f);
    for (uint32_t k = 0; k < kWaypointCapacity; ++k)
    {
        Vector3d along;
        const Vector3d at = OvalPoint(length * k / kWaypointCapacity, &along);
        const Vector3d forward = {-along.x, 0, -along.z}, up = {0, 1, 0};
        char name[64];
        std::snprintf(name, sizeof name, "__Waypoint%u_18_00", k);
        Waypoint_Add(&at, &forward, &up, float(k), 0, name);
    }
    Waypoint_Prepare();
    // Points round the lap, a few metres either side of the line.
    std::vector<Vector3d> points;
    for (int i = 0; i < 97; ++i)
    {
        Vector3d along;
        const Vector3d at = OvalPoint(length * i / 97, &along);
        const float across = float(i % 7) - 3.0f;
        points.push_back({at.x - along.z * across, 0.5f, at.z + along.x * across});
    }
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Waypoint_FindNearest(&points[next]));
        next = next + 1 == points.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
    Waypoint_FreeAll();
}
BENCHMARK(BM_WaypointFindNearest);

// The game's set-up and its physics world, Circuit01's racing line, and the
// karts (Kart00 to Kart07 in turn) on its grid, rolling off at 15 m/s with
// their drivers made, in the race's links.
class CircuitGrid
{
public:
    explicit CircuitGrid(int count)
    {
        if (!race_.Started())
        {
            error = "no graphics device";
            return;
        }
        GameData_Load();
        const char* map = "Levels\\Circuit01\\Map.lws";
        if (test::AddSceneWaypoints(map) == 0)
        {
            error = "no Circuit01";
            return;
        }
        Scene* scene = Scene_Load(map, nullptr, kSceneNoMeshes);
        std::vector<Node*> grid(kStandingsPlaces);
        for (uint32_t i = 0; scene && i < scene->itemCount; ++i)
        {
            Node* node = Scene_GetNode(scene, i);
            const std::string name = test::NodeName(node);
            if (name.rfind("__TruckPosition", 0) == 0)
            {
                const int slot = std::atoi(name.c_str() + 15);
                if (slot >= 0 && slot < int(grid.size()))
                    grid[slot] = node;
            }
        }
        racers.resize(count);
        for (int n = 0; n < count && error.empty(); ++n)
        {
            char name[64];
            std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02d.cfg", n % 8);
            GameObject* racer = grid[n] ? race_.AddKart(name) : nullptr;
            if (!racer)
            {
                error = std::string("no ") + name + " on the grid";
                break;
            }
            KhVehicle_SetSteeringLimits(Vehicle_GetPhysicsVehicle(racer), 0.4f, 50.0f);
            racers[n] = {racer, uint32_t(n)};
            Vehicle_SetPlayer(racer, reinterpret_cast<Player*>(&racers[n]));
            Vector3d at, forward, up;
            Node_GetWorldPosition(grid[n], &at);
            Node_GetWorldOrientation(grid[n], &forward, &up);
            Object_SetPosition(racer, &at, &g_upAxis, &forward);
            const Vector3d speed = {forward.x * 15.0f, 0, forward.z * 15.0f};
            KhRigidBody_SetLinearVelocity(racer->body, &speed);
            Vehicle_CreateAi(racer);
        }
        Scene_Destroy(&scene);
        current_ = this;
        RaceLinks links{};
        links.racerCount = [] { return uint32_t(current_->racers.size()); };
        links.racerVehicle = [](uint32_t slot) {
            return slot < current_->racers.size() ? current_->racers[slot].vehicle : nullptr;
        };
        links.playerSlot = [](const Player* p) { return reinterpret_cast<const Racer*>(p)->slot; };
        RaceLinks_Set(&links);
        KhWorld_Step(race_.world, 0.04f);
        for (Racer& r : racers)
            if (r.vehicle)
                Vehicle_SampleState(r.vehicle);
    }

    ~CircuitGrid()
    {
        RaceLinks_Set(nullptr);
        Waypoint_FreeAll();
    }

    struct Racer
    {
        GameObject* vehicle = nullptr;
        uint32_t slot = 0;
    };
    std::vector<Racer> racers;
    std::string error;

private:
    bench::RaceWorld race_;
    static inline CircuitGrid* current_ = nullptr;
};

// Every computer driver's frame with the racers packed on the grid, each
// looking for its nearest rival and steering round it.
void BM_AiRaceDriver(benchmark::State& state)
{
    CircuitGrid grid(int(state.range(0)));
    if (!grid.error.empty())
    {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        for (const CircuitGrid::Racer& r : grid.racers)
            Ai_Update(Vehicle_GetAiState(r.vehicle));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AiRaceDriver)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
