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

#include <set>

namespace test
{
namespace
{
class PlayersEffectsTest : public RaceLevelTest
{
protected:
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

TEST_F(PlayersEffectsTest, TheSparkStreaksAreDrawnWithTheViews)
{
    EffectsData_Load(pool);
    for (const uint32_t humans : {1u, 2u})
    {
        SCOPED_TRACE(humans);
        Race(2, humans);
        const Vector3d from = {0, 1, 0}, to = {0, 2, 0};
        ASSERT_EQ(Effects_AddStreak(0.1f, 0.35f, &from, &to), 1u);
        Effects_UpdateStreaks(0.02f);
        LineBatch* batch = Effects_GetStreakBatch();
        ASSERT_GT(batch->depthCount, 0u);
        Render();
        EXPECT_EQ(batch->depthCount, 0u);
        Effects_UpdateStreaks(1.0f);
        NextRace();
    }
    EffectsData_Free();
}
} // namespace
} // namespace test
