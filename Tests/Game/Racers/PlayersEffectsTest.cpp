// What the racers' views do with the weather and the karts' effects on
// Circuit01: a single view's weather from the level, updated round its camera
// and drawn in its view; none with two or more views; the spark streaks
// drawn with the views.
#include "../RaceLevelFixture.h"

#include "Game/Effects/Effects.h"
#include "Game/Setup/Startup.h"
#include "Game/Weather/WeatherInternal.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Liquid/Liquid.h"
#include "Game/Vehicle/VehicleInternal.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <set>

namespace test
{
namespace
{
class PlayersEffectsTest : public RaceLevelTest
{
protected:
    PlayersEffectsTest()
    {
        width_ = 640;
        height_ = 480;
    }

    // Racers on Circuit01's grid, settled on their wheels, past the fly-over.
    void Race(uint32_t racers, uint32_t humans)
    {
        ASSERT_EQ(CreateRacers(racers, humans), racers);
        LoadLevel(kCircuit01);
        KhWorld_Step(world, 1000.0f);
        for (int frame = 0; frame < 25; ++frame)
            KhWorld_Step(world, 0.04f);
        Scene_SetTime(Track_GetGridCamera(), Scene_GetLength(Track_GetGridCamera()));
        Players_SkipFlyOver();
    }

    void NextRace()
    {
        Players_Shutdown();
        Objects_EmptyPool(pool);
        Players_Init();
    }

    static void Render()
    {
        Camera_MainUpdate(1);
        Players_Render(Track_GetSkyDomeNode());
        Camera_MainUpdate(0);
        QuadBatch_Reset();
    }
};

bool Enabled(const Weather* w, int32_t type)
{
    return w->types[type] && w->types[type]->enabled;
}

TEST_F(PlayersEffectsTest, ASingleViewHasTheLevelsWeatherAndMoreViewsNone)
{
    for (const uint32_t humans : {1u, 2u, 3u})
    {
        SCOPED_TRACE(humans);
        Race(4, humans);
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            Weather* w = Player_GetWeather(Players_Get(slot));
            ASSERT_EQ(w != nullptr, slot < humans) << slot;
            if (!w)
                continue;
            // "Rain_Shower,Snow_Light": only those two, and the level's mist.
            for (int32_t type = 0; type < int32_t(kWeatherTypes); ++type)
                EXPECT_EQ(Enabled(w, type), type == kWeatherRainShower || type == kWeatherSnowLight) << type;
            EXPECT_NE(w->mistTexture, nullptr);
            EXPECT_GT(w->mistDensity, 0.0f);
        }
        // The first fade cut to a second, then showers over a tenth.
        Weather* w = Player_GetWeather(Players_Get(0));
        Players_Update(0.04f);
        Weather_SetType(w, kWeatherRainShower, 0.5f);
        uint32_t laid = 0, drawn = 0;
        for (int frame = 0; frame < 80; ++frame)
        {
            if (frame == 30)
                Weather_SetType(w, kWeatherRainShower, 0.1f);
            Players_Update(0.04f);
            laid = std::max(laid, w->lines->depthCount);
            Render();
            drawn += w->lines->depthCount == 0;
        }
        if (humans == 1)
        {
            const std::set<int32_t> allowed = {kWeatherRainShower, kWeatherSnowLight};
            EXPECT_TRUE(allowed.count(Weather_GetType(w))) << Weather_GetType(w);
            EXPECT_GT(w->liveDrops, 0u);
            EXPECT_TRUE(w->mistFilled);
            EXPECT_GT(laid, 0u);
            EXPECT_EQ(drawn, 80u) << "every frame's streaks drawn in the view";
            // Round the view's camera, over the ground under the kart.
            Vector3d ground;
            Vehicle_GetLiquidPoint(Player_GetVehicle(Players_Get(0)), &ground);
            EXPECT_FLOAT_EQ(w->reference.x, ground.x);
            EXPECT_FLOAT_EQ(w->reference.z, ground.z);
            for (const WeatherDrop& drop : w->drops)
            {
                if (drop.type)
                {
                    ASSERT_EQ(drop.camera, Game_GetFrame(0));
                }
            }
        }
        else
        {
            for (uint32_t slot = 0; slot < humans; ++slot)
            {
                const Weather* each = Player_GetWeather(Players_Get(slot));
                EXPECT_EQ(Weather_GetType(each), -1) << slot;
                EXPECT_EQ(each->liveDrops, 0u);
                EXPECT_FALSE(each->mistFilled);
            }
            EXPECT_EQ(laid, 0u);
        }
        NextRace();
    }
}

// Each view draws the frame's streaks: a bright line laid across the road
// ahead of each kart shows in every view that looks at it, the second view
// as well as the first, and the streaks stay for the next frame's views until
// their next update.
TEST_F(PlayersEffectsTest, EveryViewDrawsTheSparkStreaks)
{
    EffectsData_Load(pool);
    for (const uint32_t humans : {1u, 2u})
    {
        SCOPED_TRACE(humans);
        Race(2, humans);
        const auto drawn = [this] {
            Render();
            return Frame();
        };
        for (int frame = 0; frame < 50; ++frame) // the overlays' fades and fields of view settle
        {
            Players_Update(0.04f);
            Render();
        }
        const std::vector<RwRGBA> before = drawn();
        for (uint32_t slot = 0; slot < humans; ++slot)
        {
            Vector3d at, up, forward, side;
            Object_GetPosition(Player_GetVehicle(Players_Get(slot)), &at, &up, &forward);
            Vec3_Cross(&side, &forward, &up);
            for (float ahead = 3.0f; ahead < 8.0f; ahead += 0.1f)
            {
                const auto along = [](const Vector3d& p, const Vector3d& d, float k) {
                    return Vector3d{p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
                };
                const Vector3d centre = along(at, forward, ahead);
                const Vector3d from = along(centre, side, -3.0f), to = along(centre, side, 3.0f);
                ASSERT_EQ(Effects_AddStreak(0.1f, 1.0f, &from, &to), 1u);
            }
        }
        Effects_UpdateStreaks(0.0f);
        for (int frame = 0; frame < 2; ++frame)
        {
            const std::vector<RwRGBA> after = drawn();
            // The rows of each view: all of them, or the halves either side of the bar.
            for (uint32_t view = 0; view < humans; ++view)
            {
                const int top = humans == 1 ? 0 : int(view) * 241, rows = humans == 1 ? height_ : 239;
                int brighter = 0;
                for (int y = top; y < top + rows; ++y)
                    for (int x = 0; x < width_; ++x)
                    {
                        const RwRGBA& a = before[size_t(y) * width_ + x];
                        const RwRGBA& b = after[size_t(y) * width_ + x];
                        brighter += b.red + b.green > a.red + a.green + 150;
                    }
                EXPECT_GT(brighter, 1500) << "view " << view << ", frame " << frame;
            }
        }
        Effects_UpdateStreaks(1.0f);
        Effects_UpdateStreaks(1.0f);
        EXPECT_EQ(Effects_GetStreakBatch()->depthCount, 0u);
        NextRace();
    }
    EffectsData_Free();
}
// Every frame's water step leaves a kart on the road drawn where its physics
// is, frame after frame on the grid and again once it has left the water;
// a kart in Circuit01's ford sits in the water, never below the ford's bed,
// and takes the water's slope.
TEST_F(PlayersEffectsTest, AKartIsDrawnWhereItsPhysicsIsUnlessItRidesTheFord)
{
    VehicleRaceHooks hooks{};
    LevelObjects_FillRaceHooks(&hooks);
    Vehicles_SetRaceHooks(&hooks);
    Race(2, 1);
    GameObject* onRoad = Player_GetVehicle(Players_Get(0));
    GameObject* wading = Player_GetVehicle(Players_Get(1));
    const auto visualOf = [](GameObject* kart) {
        return KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(kart));
    };
    const auto expectDrawnAtItsPhysics = [&](GameObject* kart, int frame) {
        Vector3d drawn, at, drawnAt, drawnUp, bodyAt, bodyUp;
        Node_GetWorldPosition(visualOf(kart), &drawn);
        Node_GetWorldOrientation(visualOf(kart), &drawnAt, &drawnUp);
        Node* body = KhVehicle_GetRootNode(Vehicle_GetPhysicsVehicle(kart));
        Node_GetWorldPosition(body, &at);
        Node_GetWorldOrientation(body, &bodyAt, &bodyUp);
        EXPECT_LT(Vec3_Distance(&drawn, &at), 1e-3f) << "frame " << frame;
        EXPECT_GT(Vec3_Dot(&drawnUp, &bodyUp), 0.9999f) << "frame " << frame;
        EXPECT_GT(Vec3_Dot(&drawnAt, &bodyAt), 0.9999f) << "frame " << frame;
        EXPECT_EQ(VehicleOf(kart)->inWater, 0u) << "frame " << frame;
    };
    const auto step = [this] {
        KhWorld_Step(world, 0.04f);
        Liquid_AdvanceTime(0.04f);
        Players_Update(0.04f);
        QuadBatch_Reset();
    };

    // Into the middle of the ford, along the road.
    Vector3d ford = {};
    ASSERT_TRUE(Track_FindWater(91.37f, 60.0f, &ford.y));
    const Vector3d into = {91.37f, ford.y + 0.3f, 60.0f}, up = g_upAxis, along = {1, 0, 0};
    Object_SetPosition(wading, &into, &up, &along);
    float lowest = 1.0f, highest = -1.0f;
    for (int frame = 0; frame < 60; ++frame)
    {
        step();
        expectDrawnAtItsPhysics(onRoad, frame);
        if (frame < 20)
            continue; // settled on the bed
        const Vehicle* v = VehicleOf(wading);
        EXPECT_EQ(v->inWater, 1u) << frame;
        Vector3d drawn, at;
        Node_GetWorldPosition(visualOf(wading), &drawn);
        Node_GetWorldPosition(KhVehicle_GetRootNode(Vehicle_GetPhysicsVehicle(wading)), &at);
        lowest = std::min(lowest, drawn.y - at.y);
        highest = std::max(highest, drawn.y - at.y);
        EXPECT_GE(drawn.y, v->liquidPoint.y - 0.2f) << frame; // the bed, raised by the waves
        EXPECT_LT(Vec3_Distance(&v->floatUp, &v->waterUp), 0.05f) << frame;
    }
    EXPECT_LT(highest, -0.2f) << "sitting in the water";
    EXPECT_GT(lowest, -0.5f);

    // Back on the road it is drawn where it is from its first frame there.
    const Vector3d out = {121.37f, ford.y + 0.3f, 60.0f};
    Object_SetPosition(wading, &out, &up, &along);
    for (int frame = 0; frame < 20; ++frame)
    {
        step();
        if (frame > 0)
            expectDrawnAtItsPhysics(wading, frame);
    }
    Vehicles_SetRaceHooks(nullptr);
}
} // namespace
} // namespace test
