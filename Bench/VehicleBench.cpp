#include "BenchFolder.h"
#include "Objects/Physics/Vehicle/VehicleModules.h"

#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char* const kKart = "Configs\\Vehicles\\Kart.cfg";
const char* const kTrack = "Tracks\\Sample\\Track";

float Dot(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3d Minus(const Vector3d& a, const Vector3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The sample road's centre line: its rows of five points across the road,
// the middle one on the line.
struct CentreLine
{
    std::vector<Vector3d> centre, across; // across: unit, from the left edge to the right

    bool Load()
    {
        LwoObject* road = Lwo_Load(kTrack, -1);
        if (!road || road->pointCount % 5 != 0)
        {
            Lwo_Destroy(&road);
            return false;
        }
        for (uint32_t row = 0; row < road->pointCount; row += 5)
        {
            const Vector3d& left = road->points[row];
            Vector3d d = Minus(road->points[row + 4], left);
            const float length = std::sqrt(Dot(d, d));
            centre.push_back(road->points[row + 2]);
            across.push_back({d.x / length, d.y / length, d.z / length});
        }
        Lwo_Destroy(&road);
        return !centre.empty();
    }

    size_t Next(size_t i, size_t ahead) const { return (i + ahead) % centre.size(); }

    float DistanceSq(size_t i, const Vector3d& p) const
    {
        const Vector3d d = Minus(p, centre[i]);
        return Dot(d, d);
    }
};

// A driver that keeps its lane: it steers at a point of its lane ahead, runs
// flat out on the straights and at 20 m/s where the road bends.
struct LaneDriver
{
    size_t at = 0; // nearest row of the centre line
    float lane = 0; // metres across from the centre

    // Controls for the frame; true while the kart is on the road.
    bool Drive(KhRaycastVehicle* kart, const CentreLine& line)
    {
        KhRigidBody* chassis = KhRaycastVehicle_GetChassisBody(kart);
        Vector3d p, forward, up, velocity;
        KhRigidBody_GetPosition(chassis, &p);
        KhRigidBody_GetTransform(chassis, &forward, &up);
        KhRigidBody_GetLinearVelocity(chassis, &velocity);
        while (line.DistanceSq(line.Next(at, 1), p) < line.DistanceSq(at, p))
            at = line.Next(at, 1);

        const size_t aim = line.Next(at, 24); // about 8 m ahead
        const Vector3d& side = line.across[aim];
        const Vector3d target = {line.centre[aim].x + side.x * lane, line.centre[aim].y + side.y * lane,
                                 line.centre[aim].z + side.z * lane};
        const Vector3d to = Minus(target, p);
        // Positive steering turns towards the right, forward × up.
        const Vector3d right = {forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                                forward.x * up.y - forward.y * up.x};
        const float error = std::atan2(Dot(to, right), Dot(to, forward));
        const float steering = std::clamp(3.0f * error, -1.0f, 1.0f);

        const Vector3d& here = line.across[at];
        const Vector3d& later = line.across[line.Next(at, 60)];
        const bool bend = Dot(here, later) < 0.995f;
        const float speed = Dot(velocity, forward), wanted = bend ? 20.0f : 30.0f;
        const float throttle = speed < wanted ? -1.0f : (speed > wanted + 2 ? 0.5f : 0.0f);
        KhRaycastVehicle_SetControls(kart, steering, throttle, 0, 0);

        const float offset = Dot(Minus(p, line.centre[at]), here);
        return std::fabs(offset) < 6.0f && p.y > line.centre[at].y - 1.0f;
    }
};

// Sample karts built from their files on the sample track, from the game
// folder as the build makes them, in four lanes of the first straight.
struct KartRace
{
    bench::ScopedWorkingFolder folder;
    KhWorld* world = nullptr;
    CentreLine line;
    std::vector<KhRaycastVehicle*> karts;
    std::vector<LaneDriver> drivers;
    std::string error;

    explicit KartRace(int count)
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        test::VehicleModules_Start();
        KhPhysics_Init();
        const uint32_t sizes[kKhSizeCount] = {256, 256, 64, 32};
        world = KhWorld_Create(sizes);
        KhPick_Create();
        KhRigidBody* track = KhRigidBody_CreateFromModel(kTrack, world, 0.0f, kKhModelMesh, 1, 1, 1);
        if (!track || !line.Load())
        {
            error = "no sample track";
            return;
        }
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, track, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(track);

        const float lanes[4] = {-3.0f, -1.0f, 1.0f, 3.0f};
        for (int n = 0; n < count; ++n)
        {
            KhRaycastVehicle* kart = KhRaycastVehicle_Create(kKart, world, KhPick_GetSolver(), 0);
            if (!kart)
            {
                error = "no sample kart";
                return;
            }
            LaneDriver driver;
            driver.at = line.Next(0, 20 + 18 * size_t(n / 4)); // rows 6 m apart
            driver.lane = lanes[n % 4];
            const Vector3d& side = line.across[driver.at];
            const Vector3d& c = line.centre[driver.at];
            const Vector3d at = {c.x + side.x * driver.lane, c.y + 0.45f, c.z + side.z * driver.lane};
            const Vector3d& ahead = line.centre[line.Next(driver.at, 1)];
            Vector3d forward = Minus(ahead, c);
            const float length = std::sqrt(Dot(forward, forward));
            forward = {forward.x / length, forward.y / length, forward.z / length};
            const Vector3d up = {0, 1, 0};
            KhRigidBody_SetTransform(KhRaycastVehicle_GetChassisBody(kart), &at, &up, &forward);
            karts.push_back(kart);
            drivers.push_back(driver);
        }
        for (int frame = 0; frame < 25; ++frame) // settle onto the road
            Frame();
    }

    // One race frame: the drivers' controls, then the physics step. The karts off the road.
    int Frame()
    {
        int off = 0;
        for (size_t i = 0; i < karts.size(); ++i)
            off += drivers[i].Drive(karts[i], line) ? 0 : 1;
        KhWorld_Step(world, 0.04f);
        return off;
    }

    ~KartRace()
    {
        for (KhRaycastVehicle*& kart : karts)
            KhRaycastVehicle_Destroy(world, &kart);
        KhPhysics_Shutdown();
        test::VehicleModules_Stop();
    }
};

// One race frame of N sample karts lapping the sample track: their drivers
// and the physics step. "off_road" counts kart-frames off the road (none expected).
void BM_VehicleStep(benchmark::State& state)
{
    KartRace race(int(state.range(0)));
    if (!race.error.empty())
    {
        state.SkipWithError(race.error.c_str());
        return;
    }
    int64_t off = 0;
    for (auto _ : state)
        off += race.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["off_road"] = double(off);
}
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
