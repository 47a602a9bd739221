#include "Kits/Physics/Havok.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/KartBlueprints.h"
#include "Tools/LwoShapes.h"
#include "Tools/LwoWrite.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Karts on the sample 20,000-triangle loop road, on its straight in four lanes.
struct KartRace
{
    KhWorld* world = nullptr;
    std::vector<RaycastVehicle*> karts;
    std::vector<VehicleAction*> actions;

    explicit KartRace(int count)
    {
        LwoLayer road;
        LwoShape_Track(&road, 20000, 12, 0, "");
        std::vector<Vector3d> points;
        for (const LwoVec3& p : road.points)
            points.push_back({p.x, p.y, p.z});
        std::vector<uint32_t> triangles;
        for (const LwoTriangle& t : road.triangles)
            triangles.insert(triangles.end(), {t.corner[0], t.corner[1], t.corner[2]});
        KhPhysics_Init();
        const uint32_t sizes[kKhSizeCount] = {64, 64, 64, 16};
        world = KhWorld_Create(sizes);
        KhModelLayer layer = {points.data(), uint32_t(points.size()), triangles.data(), uint32_t(triangles.size() / 3)};
        KhRigidBody* track = KhRigidBody_CreateFromMesh(world, &layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, track, &origin, nullptr, nullptr);
        KhPick_Create();
        KhPick_AddRigidBody(track);

        test::KartBlueprints blueprints;
        const Vector3d half = {0.6f, 0.2f, 0.9f}, forward = {1, 0, 0}, up = {0, 1, 0};
        for (int n = 0; n < count; ++n)
        {
            KhRigidBody* body = KhRigidBody_CreateBox(world, &half, 100.0f);
            const Vector3d at = {-60.0f + 6.0f * float(n / 4), 0.45f, -64.0f + 2.6f * float(n % 4)};
            KhWorld_AddRigidBody(world, body, &at, &forward, &up);
            karts.push_back(blueprints.Build(KhRigidBody_GetKitBody(body), KhPick_GetSolver()));
            actions.push_back(new VehicleAction(karts.back()));
            KhWorld_GetToolkit(world)->addAction(actions.back());
        }
        for (int s = 0; s < 25; ++s) // settle onto the road
            KhWorld_Step(world, 0.04f);
    }

    ~KartRace()
    {
        for (size_t i = 0; i < karts.size(); ++i)
        {
            KhWorld_GetToolkit(world)->removeAction(actions[i]);
            delete actions[i];
            delete karts[i];
        }
        KhPhysics_Shutdown();
    }
};

// One race frame of physics: karts driving forwards for two seconds, then
// braking and backing up for two, so they stay on the straight.
void BM_VehicleStep(benchmark::State& state)
{
    KartRace race(int(state.range(0)));
    int64_t frame = 0;
    for (auto _ : state)
    {
        float throttle = (frame++ / 50) % 2 ? 1.0f : -1.0f;
        for (RaycastVehicle* kart : race.karts)
        {
            kart->driverInput->throttleInput = throttle;
            kart->driverInput->steeringInput = 0.05f;
        }
        KhWorld_Step(race.world, 0.04f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
