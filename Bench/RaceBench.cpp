// The vehicles of a race without the race process: sixteen computer racers
// made with Vehicle_Create on the sample circuit's grid, with their drivers
// on the circuit's waypoints, three seconds after the start.
#include "BenchRace.h"

#include "Engine/Core/Process.h"
#include "Game/Ai/Ai.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Random/GameRandom.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "Interface/KiInterface.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
// Ends in a separator, so a part's name can be added directly: Levels\Circuit01\Road.
const std::string kLevel = "Levels\\Circuit01\\";
constexpr float kFrame = 0.04f;

// What the racers' list knows of a racer; its address is the racer's player.
struct Entry
{
    GameObject* vehicle = nullptr;
    uint32_t slot = 0;
};

// Sets up the whole race in its constructor and reports failure through error, which must be
// checked before any other method is called, as a failed race may lack its world or vehicles. Just
// one may exist at a time, because the links find it through a static pointer.
class Race
{
public:
    explicit Race(int count)
    {
        if (!game_.Started())
        {
            error = "no graphics device";
            return;
        }
        world_ = game_.world;
        pool_ = game_.pool;
        GameData_Load();
        FrontEnd_GetData()->vehicleCount = static_cast<uint32_t>(count);
        GameData_SetMaxVehicles(static_cast<uint32_t>(count));
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        Game_SetLapCount(3);
        Game_SetFrameTime(kFrame);
        GameRandom_Seed(24);
        // Installed before the first vehicle is made, so questions asked during creation already
        // reach this race.
        InstallLinks();
        // Both set error themselves before returning false. The grid places must be read before
        // the racers are put on them.
        if (!BuildTrack() || !ReadScene())
            return;
        // Each entry's address serves as its racer's player. Without this reservation a growing
        // vector would move the entries and leave the vehicles with dangling players.
        entries_.reserve(static_cast<size_t>(count));
        for (int n = 0; n < count; ++n)
        {
            char name[64];
            // Eight configurations are shared out in turn, so racer 9 drives Kart01.
            std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02d.cfg", n % 8);
            Entry& e = entries_.emplace_back();
            // The entry is in the list with its slot filled in before Vehicle_Create runs. A link
            // called from there counts the new racer and knows its slot, but gets null for its
            // vehicle.
            e.slot = static_cast<uint32_t>(n);
            e.vehicle = Vehicle_Create(reinterpret_cast<Player*>(&e), name, nullptr, pool_, kVehicleCreateComputer);
            // Also stops when the map has fewer grid places than racers, before grid_ is indexed
            // beyond its end.
            if (!e.vehicle || static_cast<size_t>(n) >= grid_.size())
            {
                error = std::string("no racer of ") + name;
                return;
            }
            Game_SetRacerCount(static_cast<uint32_t>(entries_.size()));
            Vehicle_CreateAi(e.vehicle);
            Object_SetPosition(e.vehicle, &grid_[size_t(n)].first, &g_upAxis, &grid_[size_t(n)].second);
            // Comes after the placing, so the state sampled is that on the grid.
            Vehicle_SampleState(e.vehicle);
        }
        // 75 frames of 0.04 s are the three seconds from the start.
        for (int frame = 0; frame < 75; ++frame)
            Frame();
    }

    ~Race()
    {
        Waypoint_FreeAll();
        // The links go before current_ is cleared, since their functions follow it without a test
        // for null. The engine in game_ is still up here, as members are destroyed after this
        // body.
        RaceLinks_Set(nullptr);
        current_ = nullptr;
    }

    // One frame of the vehicles' race: the engine's clock, the objects, the physics step, the ground checks.
    void Frame()
    {
        Process_Update(kFrame);
        Objects_UpdatePool(pool_, kFrame);
        KhWorld_Step(world_, kFrame);
        CheckGround();
    }

    void CheckGround()
    {
        for (const Entry& e : entries_)
            Vehicle_CheckGround(e.vehicle, 1);
    }

    void UpdateVehicles()
    {
        // Calls each vehicle directly instead of through the pool, which leaves the pool's own
        // work out of BM_VehicleUpdate.
        for (const Entry& e : entries_)
            Vehicle_Update(e.vehicle, nullptr, 0);
    }

    void Step() { KhWorld_Step(world_, kFrame); }

    std::string error;

private:
    // Undoes the cast made at Vehicle_Create. It holds only for players that are entries of this
    // list.
    static const Entry* Of(const Player* player) { return reinterpret_cast<const Entry*>(player); }

    void InstallLinks()
    {
        // The functions below capture nothing and reach the race through this pointer, so it is
        // set before they are handed over.
        current_ = this;
        RaceLinks links{};
        links.racerCount = [] { return static_cast<uint32_t>(current_->entries_.size()); };
        links.racerVehicle = [](uint32_t slot) {
            return slot < current_->entries_.size() ? current_->entries_[slot].vehicle : nullptr;
        };
        links.playerSlot = [](const Player* p) { return Of(p)->slot; };
        // The place is simply the slot, so the order of the race stays fixed whoever is ahead.
        links.playerPlace = [](const Player* p) { return static_cast<int32_t>(Of(p)->slot); };
        links.playerLives = [](const Player*) { return 1; };
        links.rescue = Vehicle_Rescue;
        RaceLinks_Set(&links);
    }

    bool BuildTrack()
    {
        for (const char* part : {"Road", "Kerb", "Verge", "Wall", "Terrain"})
        {
            const std::string name = kLevel + part;
            KhRigidBody* body = KhRigidBody_CreateFromModel(name.c_str(), world_, 0.0f, kKhModelMesh, 1, 1, 1);
            if (!body)
            {
                error = "no " + name;
                return false;
            }
            const Vector3d origin = {0, 0, 0};
            KhWorld_AddRigidBody(world_, body, &origin, nullptr, nullptr);
            KhPick_AddRigidBody(body);
        }
        return true;
    }

    // The map's waypoints onto the path and its grid places.
    bool ReadScene()
    {
        // Loaded without meshes, because only the names and transforms of the nodes are used.
        Scene* scene = Scene_Load((kLevel + "Map").c_str(), nullptr, kSceneNoMeshes);
        if (!scene)
        {
            error = "no map";
            return false;
        }
        // Sorted by place number, so the grid's order doesn't depend on the order in the scene.
        // Gaps close up: places 1, 2 and 4 become grid entries 0, 1 and 2. A repeated number keeps
        // the later node.
        std::map<int, std::pair<Vector3d, Vector3d>> places;
        for (uint32_t i = 0; i < scene->itemCount; ++i)
        {
            Node* node = Scene_GetNode(scene, i);
            char name[256] = {};
            Node_GetName(node, name, sizeof name);
            Vector3d at, forward, up;
            Node_GetWorldPosition(node, &at);
            Node_GetWorldOrientation(node, &forward, &up);
            const std::string text = name;
            // The name must begin with the prefix, and the number is read straight after its 10
            // characters: __Waypoint12.5 gives 12.5. The other prefix has 15 characters, so
            // __TruckPosition07 gives 7. A name without digits gives 0.
            if (text.rfind("__Waypoint", 0) == 0)
                Waypoint_Add(&at, &forward, &up, std::strtof(name + 10, nullptr), 0, name);
            else if (text.rfind("__TruckPosition", 0) == 0)
                places[std::atoi(name + 15)] = {at, forward};
        }
        Scene_Destroy(&scene);
        // Called once, after all the waypoints have been added.
        Waypoint_Prepare();
        for (const auto& [n, place] : places)
            grid_.push_back(place);
        return true;
    }

    // Declared first, so it is made before the other members and destroyed after them.
    bench::RaceWorld game_;
    KhWorld* world_ = nullptr;
    Pool* pool_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<std::pair<Vector3d, Vector3d>> grid_;
    static inline Race* current_ = nullptr;
};

// The vehicles' own frames alone (drivers, controls, animation, laps); the
// physics step and ground checks run between them, untimed.
void BM_VehicleUpdate(benchmark::State& state)
{
    Race race(int(state.range(0)));
    if (!race.error.empty())
    {
        state.SkipWithError(race.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        // The clock's update is timed along with the vehicles.
        Process_Update(kFrame);
        race.UpdateVehicles();
        state.PauseTiming();
        // The step can't be left out: it moves the bodies on, so that the next vehicle update
        // meets a new state. The ground check follows it to look at the new positions, in the same
        // order as in Frame.
        race.Step();
        race.CheckGround();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VehicleUpdate)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
