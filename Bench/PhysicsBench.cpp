/*
 * Times the physics world on its own, without game objects or model files: one benchmark steps
 * bodies over a generated rolling floor, the other casts lines at it. Both build a TrackScene
 * before the clock starts; it makes the floor, drops the bodies and steps until they have had time
 * to settle. Its destructor shuts the whole physics system down, so two scenes must not be alive
 * at once.
 */
#include "Objects/Physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// A rolling track of 100 by 100 squares (20,000 triangles) with bodies
// resting on it, kept awake so every step works on all of them.
struct TrackScene
{
    std::vector<Vector3d> points;
    std::vector<uint32_t> triangles;
    KhWorld* world = nullptr;
    std::vector<KhRigidBody*> bodies;

    // Stays between -0.5 and 0.5 and repeats about every 31 units, so the squares of 2 units
    // follow the slopes closely.
    static float Height(float x, float z) { return 0.5f * std::sin(x * 0.2f) * std::cos(z * 0.2f); }

    explicit TrackScene(int bodyCount)
    {
        const int cells = 100;
        const float half = 100.0f;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
            {
                float x = -half + 2 * half * i / cells, z = -half + 2 * half * j / cells;
                points.push_back({x, Height(x, z), z});
            }
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
            {
                // A row holds 101 points, one more than its squares. The first square has a 0, b
                // 1, c 101 and d 102, giving triangles 0, 101, 1 and 1, 101, 102. Both are wound
                // the same way, with their normals upwards; swapping two indices would turn one
                // over.
                uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        KhPhysics_Init();
        const uint32_t sizes[kKhSizeCount] = {256, 256, 256, 1};
        world = KhWorld_Create(sizes);
        // The layer holds bare pointers into the vectors, so both must be full before it is made:
        // 10,201 points, and 60,000 indices for 20,000 triangles.
        KhModelLayer track = {points.data(), uint32_t(points.size()), triangles.data(), uint32_t(triangles.size() / 3)};
        KhRigidBody* floor = KhRigidBody_CreateFromMesh(world, &track, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, floor, &origin, nullptr, nullptr);
        KhPick_Create();
        KhPick_AddRigidBody(floor);

        // Kart-sized hulls of twelve points.
        std::vector<Vector3d> hull;
        for (int k = 0; k < 12; ++k)
        {
            // Six angles 60 degrees apart, gone round twice: the first six points form the lower
            // ring, the rest the upper. No corner falls at 90 degrees, so x reaches 0.8 but z only
            // about 1.04.
            float a = k * kTwoPi / 6;
            hull.push_back({std::cos(a) * 0.8f, k < 6 ? -0.3f : 0.3f, std::sin(a) * 1.2f});
        }
        KhModelLayer kart = {hull.data(), uint32_t(hull.size()), nullptr, 0};
        // One geometry serves all the bodies, so the hull is built once however many there are.
        KhGeometry* geometry = KhGeometry_CreateFromMesh(world, &kart, 1, 1, 1, 1);
        for (int n = 0; n < bodyCount; ++n)
        {
            KhRigidBody* body = KhRigidBody_CreateFromGeometry(world, geometry, 100.0f);
            // Rows of eight, 10 units apart: body 63 starts at x 30, z 30. At height 1.5 the hulls
            // begin clear of the highest ground, 0.5.
            const Vector3d at = {-40.0f + 10.0f * (n % 8), 1.5f, -40.0f + 10.0f * float(n / 8)};
            KhWorld_AddRigidBody(world, body, &at, nullptr, nullptr);
            KhRigidBody_SetAwake(body, 1);
            KhPick_AddRigidBody(body);
            bodies.push_back(body);
        }
        for (int s = 0; s < 50; ++s) // settle onto the track
            KhWorld_Step(world, 0.04f);
    }

    ~TrackScene() { KhPhysics_Shutdown(); }
};

void BM_WorldStep(benchmark::State& state)
{
    TrackScene scene(int(state.range(0)));
    // Pushed forwards and back a second at a time, so they keep moving on the track.
    const Vector3d pushes[2] = {{0, 0, 300.0f}, {0, 0, -300.0f}};
    int64_t step = 0;
    for (auto _ : state)
    {
        // Steps 0 to 24 push one way and 25 to 49 the other, since 25 steps of 0.04 s are one
        // second.
        const Vector3d& push = pushes[(step++ / 25) % 2];
        for (KhRigidBody* body : scene.bodies)
            KhRigidBody_AddForce(body, &push);
        KhWorld_Step(scene.world, 0.04f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorldStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_LinePick(benchmark::State& state)
{
    TrackScene scene(64);
    const int picks = int(state.range(0));
    std::vector<Vector3d> from, to;
    for (int i = 0; i < picks; ++i)
    {
        float x = -90.0f + 180.0f * float((i * 37) % picks) / picks, z = -90.0f + 180.0f * float((i * 91) % picks) / picks;
        from.push_back({x, 5.0f, z});
        // Each line falls from 5 to -5 on a slant, through the whole height range of the floor,
        // and ends inside its edges at 100.
        to.push_back({x + 3.0f, -5.0f, z - 2.0f});
    }
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < picks; ++i)
        {
            Vector3d position, normal;
            hits += KhPick_LineTest(scene.world, &from[i], &to[i], &position, &normal) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * picks);
}
BENCHMARK(BM_LinePick)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
