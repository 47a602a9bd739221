// The race driver on the game's first circuit: the sample kart, driven by the
// driver's outputs straight into its controls, laps Circuit01 on its racing
// line, and passes a kart parked on the line without touching it.
#include "RaceFixture.h"

#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Support/Png.h"

#include <algorithm>
#include <cstdio>

namespace test
{
namespace
{
// Runs the race driver in a closed loop with the physics on a real level: the sampled vehicle
// state feeds the waypoints and the AI, whose outputs become the controls for the next world step.
// SetUp loads the level's objects and its path, then finds the grid place and the length of the
// line. One test laps the circuit and checks position and lap times against that line; the other
// puts a parked kart in the way at three places. Both advance through Frame, which also keeps the
// simulated time their loops are limited by.
constexpr const char* kLevel = "Configs\\Levels\\Circuit01.cfg";
// Vehicle speeds are in mph and the line is in metres, so top speed is converted before the two
// give a time: 60 mph is 26.8 m/s.
constexpr float kMetresPerSecondPerMph = 0.44704f;

// Matches the signature of a constructor callback but uses only the object, so an object gets its
// place and nothing else of its type's behaviour.
void PlaceAtNode(GameObject* object, void*, uintptr_t)
{
    ObjectDefs_PlaceAtCurrentNode(object);
}

// One frame of the lapping kart. The speed stays in mph, as DrawPath divides it by a top speed in
// the same unit.
struct Sample
{
    Vector3d at;
    float speed;
};

class AiTrackTest : public RaceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the world used below is its own. The constructors have
        // to be registered before the scene's objects are loaded, since loading calls them by
        // name.
        RaceTest::SetUp();
        // Stand-ins of the race's generic and ground types place each object
        // where its node was.
        for (const char* type : {"GenericObject", "Ground"})
            NamedCallbacks_Register((std::string(type) + "_Constructor").c_str(), &PlaceAtNode);
        ConfigEntry* config = Config_Load(kLevel);
        ASSERT_NE(config, nullptr);
        Config_SetSection(config, "TrackConfig");
        // The three strings are copied into local buffers, so the config can be released before
        // they are used.
        char map[256] = {}, root[256] = {}, shared[256] = {};
        ASSERT_TRUE(Config_GetString(config, "MapFilename", map, sizeof map));
        ASSERT_TRUE(Config_GetString(config, "ConfigRoot", root, sizeof root));
        ASSERT_TRUE(Config_GetString(config, "ConfigRootShared", shared, sizeof shared));
        Config_Release(config);
        // The karts touch each other, as in a race.
        KhWorld_EnableGroupCollision(world, 2, 2);
        level = Objects_CreatePool();
        ObjectDefs_LoadSceneObjects(map, root, shared, level);
        // Also guarantees that the path is not empty, which the loops from Waypoint_GetFirst rely
        // on.
        ASSERT_GE(AddSceneWaypoints(map), 20u);
        // The scene is opened a second time just to read the grid node, so its meshes are left
        // out.
        Scene* scene = Scene_Load(map, nullptr, kSceneNoMeshes);
        ASSERT_NE(scene, nullptr);
        for (uint32_t i = 0; i < scene->itemCount; ++i)
        {
            Node* node = Scene_GetNode(scene, i);
            // Matches the start of the name only, so whatever follows the prefix is ignored.
            if (NodeName(node).rfind("__TruckPosition0_", 0) == 0)
            {
                Node_GetWorldPosition(node, &grid);
                Node_GetWorldOrientation(node, &gridFacing, &gridUp);
            }
        }
        Scene_Destroy(&scene);
        // The line's length, and the half widths along it.
        const Waypoint* w = Waypoint_GetFirst();
        // The path is closed and has no null end, so the loop goes by count; the last step adds
        // the stretch from the last waypoint back to the first.
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
            lineLength += Vec3_Distance(Waypoint_GetPosition(w), Waypoint_GetPosition(Waypoint_GetNext(w)));
    }

    // A racer standing at the point, facing along the flat direction, at rest.
    static void Stand(GameObject* racer, const Vector3d& at, const Vector3d& facing)
    {
        // Starts 0.3 above the point, so the kart drops onto its wheels instead of starting inside
        // the ground.
        const Vector3d start = {at.x, at.y + 0.3f, at.z};
        Object_SetPosition(racer, &start, &g_upAxis, &facing);
        // The passing test puts the same kart back on the grid while it is still moving, and that
        // speed must not carry over.
        KhRigidBody_ZeroVelocities(racer->body);
        Vehicle_SampleState(racer);
    }

    // How far the point lies from the line across the track, and the half
    // width there.
    static float OffLine(const Vector3d& p, float* halfWidth)
    {
        // Finds the nearest point on every stretch of the line, seen from above. On a stretch from
        // (0, 0) to (0, 10), the point (3, 4) gives t = 40 / 100 = 0.4 and a distance of 3; half
        // widths of 5 and 7 give 5.8 there.
        float best = 1e30f;
        const Waypoint* w = Waypoint_GetFirst();
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        {
            const Waypoint* n = Waypoint_GetNext(w);
            const Vector3d* a = Waypoint_GetPosition(w);
            const Vector3d* b = Waypoint_GetPosition(n);
            const float dx = b->x - a->x, dz = b->z - a->z, length2 = dx * dx + dz * dz;
            // Clamping measures points beyond either end to that end. A stretch of no length takes
            // t = 0 rather than dividing by zero.
            const float t = length2 > 0 ? std::clamp(((p.x - a->x) * dx + (p.z - a->z) * dz) / length2, 0.0f, 1.0f)
                                        : 0.0f;
            const float d = std::hypot(p.x - (a->x + dx * t), p.z - (a->z + dz * t));
            if (d < best)
            {
                best = d;
                *halfWidth = Math_Lerp(Waypoint_GetHalfWidth(w), Waypoint_GetHalfWidth(n), t);
            }
        }
        return best;
    }

    // One race frame of the driven racers and the parked ones.
    void Frame(const std::vector<GameObject*>& driven, const std::vector<GameObject*>& parked)
    {
        for (GameObject* racer : parked)
        {
            Vehicle_SampleState(racer);
            Vehicle_HoldStill(racer, 1);
        }
        for (GameObject* racer : driven)
        {
            // Sampling and the waypoint update come before the AI, so that it decides on this
            // frame's position; its controls then act in the world step below.
            Vehicle_SampleState(racer);
            Vehicle_UpdateWaypoints(racer);
            Vehicle_UpdateSpeech(racer);
            AiState* ai = Ai(racer);
            Ai_Update(ai);
            // The throttle is passed on with the driver's own sign: negative accelerates, positive
            // brakes.
            KhVehicle_SetControls(Vehicle_GetPhysicsVehicle(racer), Ai_GetSteer(ai), Ai_GetThrottle(ai),
                                  Ai_GetHandbrake(ai), 0);
        }
        Objects_UpdatePool(level, kFrame);
        KhWorld_Step(world, kFrame);
        time += kFrame;
    }

    // The line (grey) between its edges (black) seen from above, and the
    // driven path over it, red when slow to green at top speed.
    void DrawPath(const std::string& file, float topSpeed) const
    {
        // The picture's extent comes from the waypoints alone, not the driven path, so a kart far
        // off the line may leave the picture.
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        const Waypoint* w = Waypoint_GetFirst();
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        {
            const Vector3d* p = Waypoint_GetPosition(w);
            x0 = std::min(x0, p->x), x1 = std::max(x1, p->x), z0 = std::min(z0, p->z), z1 = std::max(z1, p->z);
        }
        const float margin = 15.0f, scale = 1200.0f / (x1 - x0 + 2 * margin);
        const int width = 1200, height = static_cast<int>((z1 - z0 + 2 * margin) * scale);
        // Filling with 255 gives opaque white; dot writes only the three colours and leaves the
        // alpha alone.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        const auto dot = [&](float x, float z, uint8_t r, uint8_t g, uint8_t b, int size) {
            // z is flipped because rows count downwards, so larger z is drawn higher up. Pixels
            // outside the picture are skipped below.
            const int cx = static_cast<int>((x - x0 + margin) * scale), cy = static_cast<int>((z1 + margin - z) * scale);
            for (int y = cy - size; y <= cy + size; ++y)
                for (int px = cx - size; px <= cx + size; ++px)
                    if (px >= 0 && px < width && y >= 0 && y < height)
                    {
                        uint8_t* o = &rgba[(static_cast<size_t>(y) * width + px) * 4];
                        o[0] = r, o[1] = g, o[2] = b;
                    }
        };
        w = Waypoint_GetFirst();
        for (uint32_t i = 0; i < Waypoint_GetCount(); ++i, w = Waypoint_GetNext(w))
        {
            const Waypoint* n = Waypoint_GetNext(w);
            for (float t = 0; t < 1; t += 0.01f)
            {
                Vector3d at, side;
                Vec3_Lerp(&at, Waypoint_GetPosition(w), Waypoint_GetPosition(n), t);
                Vec3_Lerp(&side, Waypoint_GetSide(w), Waypoint_GetSide(n), t);
                const float h = Math_Lerp(Waypoint_GetHalfWidth(w), Waypoint_GetHalfWidth(n), t);
                dot(at.x, at.z, 160, 160, 160, 0);
                dot(at.x + side.x * h, at.z + side.z * h, 0, 0, 0, 0);
                dot(at.x - side.x * h, at.z - side.z * h, 0, 0, 0, 0);
            }
            dot(Waypoint_GetPosition(w)->x, Waypoint_GetPosition(w)->z, 0, 0, 255, 2);
        }
        for (const Sample& p : path)
        {
            // The clamp keeps the colour bytes in range above top speed or in reverse. Half of top
            // speed gives red 127 and green 95.
            const float v = std::clamp(p.speed / topSpeed, 0.0f, 1.0f);
            dot(p.at.x, p.at.z, static_cast<uint8_t>(255 * (1 - v)), static_cast<uint8_t>(190 * v), 0, 1);
        }
        EXPECT_TRUE(WritePng(file, width, height, rgba)) << file;
    }

    Pool* level = nullptr;
    // Position and facing of the grid node, copied out before the scene is destroyed.
    Vector3d grid{}, gridFacing{}, gridUp{};
    float lineLength = 0.0f;
    // Simulated seconds, a frame's length for each call of Frame, independent of how long the test
    // takes to run.
    float time = 0.0f;
    std::vector<Sample> path;
};

TEST_F(AiTrackTest, TheDriverLapsCircuit01ThreeTimesOnItsLine)
{
    GameObject* kart = AddRacer(1);
    ASSERT_NE(kart, nullptr);
    Stand(kart, grid, gridFacing);
    const float top = Vehicle_GetTopSpeed(kart) * kMetresPerSecondPerMph;
    // The line at top speed, and half as long again for its corners.
    const float bound = 1.5f * lineLength / top;
    std::vector<float> laps;
    float worst = 0.0f, fastest = 0.0f;
    int32_t counted = 0;
    // The limit stops a kart that never finishes. For a line of 600 m at 20 m/s, the bound is 45 s
    // a lap and the limit 180 s, one lap more than the three need.
    while (counted < 3 && time < 4 * bound)
    {
        Frame({kart}, {});
        const Vector3d* at = Vehicle_GetPosition(kart);
        const AiState* ai = Ai(kart);
        ASSERT_TRUE(std::isfinite(at->x) && std::isfinite(at->y) && std::isfinite(at->z)) << time;
        ASSERT_TRUE(std::isfinite(Ai_GetSteer(ai)) && std::isfinite(Ai_GetThrottle(ai))) << time;
        path.push_back({*at, Vehicle_GetSpeed(kart)});
        float halfWidth = 0.0f;
        const float off = OffLine(*at, &halfWidth);
        // Starts from zero, so a kart that stays within the half width all the way reports 0.
        worst = std::max(worst, off - halfWidth);
        // Going too wide fails the test without ending the run, so the laps go on and the path is
        // still drawn.
        EXPECT_LE(off, halfWidth + 3.0f) << "at " << time << " s";
        fastest = std::max(fastest, Vehicle_GetSpeed(kart));
        // The last lap time is read in the frame the count rises, before a later lap can replace
        // it.
        if (VehicleOf(kart)->lapsCompleted > counted)
        {
            counted = VehicleOf(kart)->lapsCompleted;
            laps.push_back(Vehicle_GetLastLapTime(kart));
        }
    }
    // Drawn before the lap count is asserted, so a run that falls short still leaves its picture.
    DrawPath(KILN_AI_PATH_PNG, Vehicle_GetTopSpeed(kart));
    ASSERT_EQ(laps.size(), 3u) << "after " << time << " s";
    for (float lap : laps)
    {
        EXPECT_GT(lap, lineLength / top) << "no faster than the line at top speed";
        EXPECT_LT(lap, bound) << "the line takes " << lineLength / top << " s at top speed";
    }
    EXPECT_GT(fastest, 0.85f * Vehicle_GetTopSpeed(kart));
    EXPECT_TRUE(rescues.empty() || rescues.back().timer < 1.5f) << "never stuck";
    std::printf("laps %.2f %.2f %.2f s, the line %.0f m (%.2f s at top speed), furthest %.2f m beyond the half width\n",
                laps[0], laps[1], laps[2], lineLength, lineLength / top, worst);
}

// Parked on the main straight 120 m on from the grid, on a waypoint and
// between two, right on the line: the kart goes round it each time, clear
// of it alongside, and never pushes it.
TEST_F(AiTrackTest, TheDriverPassesAKartParkedOnTheLine)
{
    GameObject* kart = AddRacer(1);
    GameObject* parked = AddRacer(1);
    ASSERT_TRUE(kart && parked);
    Waypoint* on = Waypoint_GetFirst();
    // Takes the first waypoint at least 120 m from the grid in a straight line. The circuit must
    // have one, as the closed path never ends the walk.
    while (Vec3_Distance(Waypoint_GetPosition(on), &grid) < 120.0f)
        on = Waypoint_GetNext(on);
    for (float past : {0.0f, 4.0f, 8.0f})
    {
        SCOPED_TRACE(std::to_string(past) + " m past a waypoint");
        // A new AI state heads for the first waypoint again, not for the one beyond the parked
        // kart that the last pass ended on.
        Vehicle_CreateAi(kart);
        Stand(kart, grid, gridFacing);
        Stand(parked, Near(on, past), *Waypoint_GetTravelDirection(on));
        // 25 frames are one second. The resting place is read only afterwards, so the drop from
        // 0.3 is not taken for a push.
        for (int i = 0; i < 25; ++i)
            Frame({}, {parked}); // settled on its wheels
        const Vector3d rest = *Vehicle_GetPosition(parked);
        const Vector3d* along = Waypoint_GetTravelDirection(on);
        const Vector3d* side = Waypoint_GetSide(on);
        float alongside = 1e30f;
        // Settling and the pass before have added to the time, so each pass gets its own 30 s.
        time = 0.0f;
        bool passed = false;
        while (!passed && time < 30.0f)
        {
            Frame({kart}, {parked});
            const Vector3d* at = Vehicle_GetPosition(kart);
            Vector3d from;
            // Split into parts along the travel and across it. At 60 mph a frame covers about 1.07
            // m, so the kart cannot jump over the 3.6 m window in which the gap is measured.
            Vec3_Sub(&from, at, &rest);
            // Within a kart's length either way: side by side.
            if (std::fabs(Vec3_Dot(&from, along)) < 1.8f)
                alongside = std::min(alongside, std::fabs(Vec3_Dot(&from, side)));
            passed = Vec3_Dot(&from, along) > 20.0f;
        }
        ASSERT_TRUE(passed) << "after " << time << " s";
        // The gap is between the centres: side by side, two karts touch at 1.24, so 1.4 leaves
        // 0.16 m between them.
        EXPECT_GT(alongside, 1.4f) << "the karts are 1.24 m wide";
        EXPECT_LT(Vec3_Distance(&rest, Vehicle_GetPosition(parked)), 0.05f) << "the parked kart was pushed";
        std::printf("passed %.2f m beside the parked kart\n", alongside);
    }
}
} // namespace
} // namespace test
