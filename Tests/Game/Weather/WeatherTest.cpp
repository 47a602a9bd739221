// The weather over the sample "Configs\Weather.cfg": its types as read, the
// first choice and the cross-fades, the master and its followers, the drops
// round a moving camera and the mist along a waypoint path.
#include "../Ai/RaceFixture.h"

#include "Game/Weather/WeatherInternal.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Sprite/Sprite.h"

#include <cstring>

namespace test
{
namespace
{
// Holds the camera node and every weather a test makes. The weathers are destroyed before the
// camera they were updated with.
class WeatherTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        camera = Node_Create(nullptr);
    }

    void TearDown() override
    {
        // Taken by reference because Weather_Destroy works on the pointer itself. A test may
        // already have destroyed an entry and left it in the list, so this relies on such an entry
        // being accepted a second time.
        for (Weather*& w : made)
            Weather_Destroy(&w);
        // Particles are counted for the whole process and not for each weather, so mist left over
        // here would show up in the next test's count.
        Particle_DestroyAll();
        Node_Destroy(&camera);
        RaceTest::TearDown();
    }

    // The first weather made while there is no master becomes the master. The list owns the
    // result: a test that destroys one itself must do it through the list entry.
    Weather* Make()
    {
        Weather* w = Weather_Create();
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        return w;
    }

    // The level allows only these types, as the track loader sets them.
    static void Allow(Weather* w, std::initializer_list<const char*> names)
    {
        // Everything is switched off first, since the types read from the sample would otherwise
        // stay open to the first choice.
        for (int32_t type = 0; type < static_cast<int32_t>(kWeatherTypes); ++type)
            Weather_SetTypeEnabled(w, type, 0);
        for (const char* name : names)
            Weather_SetTypeEnabled(w, Weather_FindType(w, name), 1);
    }

    // Runs whole frames over ground at height 0. The default step of 0.04 s means that 25 frames
    // make one second.
    void Update(Weather* w, int frames, float dt = 0.04f)
    {
        const Vector3d ground = {0, 0, 0};
        for (int i = 0; i < frames; ++i)
            Weather_Update(w, camera, &ground, dt);
    }

    // Must come before Make, because the types are read from the file while the weather is
    // created.
    static void WriteWeather(const std::string& from, const std::string& to)
    {
        WriteConfigFile("Configs\\Weather.cfg", Replaced(KartSource("Configs/Weather.cfg"), from, to));
    }

    Node* camera = nullptr;
    std::vector<Weather*> made;
};

TEST_F(WeatherTest, TheSampleTypesAreReadWithTheirOverlaysAndSounds)
{
    Weather* w = Make();
    for (uint32_t type = 0; type < kWeatherTypes; ++type)
        ASSERT_NE(w->types[type], nullptr) << type;
    const WeatherType* heavy = w->types[kWeatherRainHeavy];
    EXPECT_EQ(heavy->overlayBlend, uint32_t(kSpriteBlendSubtractive));
    EXPECT_NE(heavy->overlay, nullptr);
    EXPECT_NE(heavy->ambience, nullptr);
    EXPECT_EQ(heavy->lightning, 1u);
    EXPECT_EQ(heavy->lightningSoundCount, 4u);
    EXPECT_EQ(heavy->trailCount, 4u);
    EXPECT_NE(heavy->sprite, nullptr);
    EXPECT_NE(heavy->hitSprite, nullptr);
    // Colours are written as 0 to 255 in the file and kept as fractions, so 70 becomes about
    // 0.275.
    EXPECT_FLOAT_EQ(heavy->overlayColour[0], 70.0f / 255.0f);
    EXPECT_EQ(w->types[kWeatherSnowBlizzard]->overlayBlend, uint32_t(kSpriteBlendAdditive));
    // Defaults: three trail segments, sprites of half a unit, splashes within half the generator.
    const WeatherType* drizzle = w->types[kWeatherRainDrizzle];
    EXPECT_EQ(drizzle->trailCount, 2u);
    EXPECT_FLOAT_EQ(drizzle->spriteSize[0], 0.5f);
    EXPECT_FLOAT_EQ(drizzle->hitRadius, drizzle->generatorSize * 0.5f);
    EXPECT_EQ(drizzle->overlay, nullptr);
    // No type is chosen at creation. That waits for the first update, so that the level can first
    // say which types it allows.
    EXPECT_EQ(Weather_GetType(w), -1);
    EXPECT_EQ(Weather_FindType(w, "rain_HEAVY"), kWeatherRainHeavy);
    EXPECT_EQ(Weather_FindType(w, "Fog"), -1);
}

TEST_F(WeatherTest, OverlayKeysWithoutAnOverlayColourDoNothingAndTrailsStopAtFour)
{
    // In the sample, drizzle has no overlay colour. The overlay style, sound and lightning keys
    // added here depend on that colour and must be ignored, while TrailCount stands on its own and
    // is cut from 9 to 4.
    WriteWeather("    Rain_Drizzle {\n", "    Rain_Drizzle {\n        OverlayStyle = Additive\n"
                                       "        Sound = SoundFX\\Weather\\Rain.wav\n        Lightning = TRUE\n"
                                       "        LightningSound = SoundFX\\Weather\\Thunder_%d.wav\n"
                                       "        TrailCount = 9\n");
    Weather* w = Make();
    const WeatherType* drizzle = w->types[kWeatherRainDrizzle];
    ASSERT_NE(drizzle, nullptr);
    EXPECT_EQ(drizzle->overlay, nullptr);
    EXPECT_EQ(drizzle->overlayBlend, 0u);
    EXPECT_EQ(drizzle->ambience, nullptr);
    EXPECT_EQ(drizzle->lightning, 0u);
    EXPECT_EQ(drizzle->lightningSoundCount, 0u);
    EXPECT_EQ(drizzle->trailCount, 4u);
}

// The name comes from a file and would be used as a printf format. Exactly one %d is accepted and
// gives the numbers 1 to 4. Any other text is kept as it is, as one name: %s and %n would treat
// the number as a pointer, a second %d would read an argument that was not passed, and a lone % is
// no complete conversion.
TEST_F(WeatherTest, ALightningSoundNameIsFormattedOnlyWithOneIntegerConversion)
{
    const struct
    {
        const char* text;
        uint32_t count;
        const char* first;
        const char* last;
    } cases[] = {{"Thunder_%d.wav", 4, "Thunder_1.wav", "Thunder_4.wav"},
                 {"Thunder.wav", 1, "Thunder.wav", "Thunder.wav"},
                 {"Thunder%s.wav", 1, "Thunder%s.wav", "Thunder%s.wav"},
                 {"T%d%d.wav", 1, "T%d%d.wav", "T%d%d.wav"},
                 {"T%n.wav", 1, "T%n.wav", "T%n.wav"},
                 {"100%", 1, "100%", "100%"}};
    for (const auto& c : cases)
    {
        char names[kWeatherLightningSounds][256];
        // Asserted, because the last name is read at count - 1 and an entry beyond the returned
        // count need not have been written.
        ASSERT_EQ(Weather_LightningNames(c.text, names), c.count) << c.text;
        EXPECT_STREQ(names[0], c.first);
        EXPECT_STREQ(names[c.count - 1], c.last);
    }
}

TEST_F(WeatherTest, ALevelOfOnlyHeavyRainFadesItInWithoutAmbience)
{
    Weather* w = Make();
    Allow(w, {"Rain_Heavy", "Blizzard"});
    // One update is enough for the first choice.
    Update(w, 1);
    EXPECT_EQ(Weather_GetType(w), kWeatherRainHeavy);
    EXPECT_EQ(w->previous, 0);
    // The length of the first fade varies, so the test checks its range, from 20 to below 60
    // seconds, and not one value.
    EXPECT_GE(w->fadeLength, 20.0f);
    EXPECT_LT(w->fadeLength, 60.0f);
    // Heavy rain does have an ambience, but the first choice must not start it.
    EXPECT_EQ(w->types[kWeatherRainHeavy]->ambienceInstance, nullptr);
    // A later change starts the ambience once the fade is over.
    w->fadeRemaining = 0.01f;
    // Two frames of 0.04 s use up the 0.01 s left. The end of the fade sets previous to current,
    // and from then on a new type is accepted again.
    Update(w, 2);
    EXPECT_EQ(w->previous, kWeatherRainHeavy);
    Weather_SetType(w, kWeatherSnowBlizzard, 5.0f);
    EXPECT_EQ(Weather_GetType(w), kWeatherSnowBlizzard);
    EXPECT_EQ(w->types[kWeatherSnowBlizzard]->ambienceInstance, nullptr); // none configured
    Weather_SetType(w, kWeatherRainHeavy, 5.0f); // during the fade: only cut to 1 s
    // The request for heavy rain is dropped and not queued: the blizzard stays current and its
    // fade of 5 s is shortened to 1 s.
    EXPECT_EQ(Weather_GetType(w), kWeatherSnowBlizzard);
    EXPECT_FLOAT_EQ(w->fadeLength, 1.0f);
}

TEST_F(WeatherTest, RightAfterReadingTheMistATypeChangeOnlyCutsTheFade)
{
    WriteConfigFile("Configs\\Levels\\Misty.cfg", "TrackConfig {\nWeather = Rain_Heavy\n}\n");
    Weather* w = Make();
    // A fade set by hand, to show below that both its length and its remaining time are cut.
    w->fadeRemaining = w->fadeLength = 7.0f;
    ConfigEntry* level = Config_Load("Configs\\Levels\\Misty.cfg");
    ASSERT_NE(level, nullptr);
    Config_SetSection(level, "TrackConfig");
    Weather_ReadMist(w, level);
    // Weather_ReadMist looks in another section of the same file, so it has to put back the
    // section its caller had selected.
    EXPECT_STREQ(Config_GetSection(level), "TrackConfig");
    Config_Release(level);
    EXPECT_EQ(w->mistTexture, nullptr);
    // Refused although no type is chosen yet. The 30 s asked for are ignored and the running fade
    // of 7 s is cut to 1 s.
    Weather_SetType(w, kWeatherRainShower, 30.0f);
    EXPECT_EQ(Weather_GetType(w), -1);
    EXPECT_FLOAT_EQ(w->fadeLength, 1.0f);
    EXPECT_FLOAT_EQ(w->fadeRemaining, 1.0f);
    Allow(w, {"Rain_Shower"});
    // The first choice does not wait for that fade: after 0.04 s of the 1 s the type is set, with
    // a new fade of at least 20 s.
    Update(w, 1);
    EXPECT_EQ(Weather_GetType(w), kWeatherRainShower);
    EXPECT_GE(w->fadeLength, 20.0f);
}

TEST_F(WeatherTest, FollowersTakeTheMastersTypeAndKeepTheirsWithoutIt)
{
    Weather* master = Make();
    Weather* follower = Make();
    EXPECT_EQ(Weather_GetMaster(), master);
    Allow(master, {"Snow_Light"});
    Allow(follower, {"Rain_Drizzle"});
    // The master goes first, so that its choice is already made when the follower is updated.
    Update(master, 1);
    Update(follower, 1);
    ASSERT_EQ(Weather_GetType(master), kWeatherSnowLight);
    // The follower made its own first choice; it follows once its fade is over.
    follower->fadeRemaining = 0.0f;
    Update(follower, 2);
    EXPECT_EQ(Weather_GetType(follower), kWeatherSnowLight);
    // The follower fades for as long as the master has left, so both end together. The master is
    // not updated in these two frames, which keeps its remaining time fit for comparison.
    EXPECT_FLOAT_EQ(follower->fadeLength, master->fadeRemaining);
    // None asks the master; a follower without a master keeps its type.
    master->previous = master->current;
    Weather_SetType(nullptr, kWeatherNone, 2.0f);
    EXPECT_EQ(Weather_GetType(master), kWeatherNone);
    Weather_Destroy(&made[0]);
    // The follower is not promoted when the master goes.
    EXPECT_EQ(Weather_GetMaster(), nullptr);
    // Its fade is ended by hand, so that a kept type is due to the missing master and not to a
    // running fade.
    follower->previous = follower->current;
    Update(follower, 3);
    EXPECT_EQ(Weather_GetType(follower), kWeatherSnowLight);
    Weather_SetType(nullptr, kWeatherRainHeavy, 2.0f); // no master: nothing
    EXPECT_EQ(Weather_GetType(follower), kWeatherSnowLight);
}

TEST_F(WeatherTest, DropsAreBornToTheTargetAndKeepTheirOffsetToAMovingCamera)
{
    Weather* w = Make();
    Allow(w, {"Rain_Heavy"});
    Update(w, 1, 0.0f); // the choice, without time passing
    // Straight to full rain: no fade, no wind.
    w->previous = w->current = kWeatherRainHeavy;
    WeatherType* heavy = w->types[kWeatherRainHeavy];
    // Without forces or random speed, and with a life far beyond the 0.03 s simulated, no drop
    // drifts or dies and the count can only grow to its target.
    heavy->windForceExtents = {};
    heavy->randomForceExtents = {};
    heavy->randomSpeed = 0.0f;
    heavy->particleLife = 100.0f;
    // High above the ground at 0, so that no drop lands during the test.
    const Vector3d high = {0, 200, 0};
    Node_SetWorldPosition(camera, &high);
    // The product is cut to a whole number, and the live drops must reach exactly that number
    // without passing it.
    const uint32_t target = static_cast<uint32_t>(heavy->birthFactor * kWeatherDrops);
    uint32_t most = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        Update(w, 1, 0.001f);
        most = std::max(most, w->liveDrops);
        EXPECT_LE(w->liveDrops, target);
    }
    EXPECT_EQ(most, target);

    // Moving the camera sideways carries every drop with it.
    std::vector<Vector3d> offsets;
    for (const WeatherDrop& d : w->drops)
        if (d.type)
            offsets.push_back({d.position.x - high.x, d.position.y, d.position.z - high.z});
    const Vector3d moved = {25, 200, -40};
    Node_SetWorldPosition(camera, &moved);
    const Vector3d ground = {0, 0, 0};
    // With no time passing the drops do not fall, so any change in position comes from the
    // camera's move.
    w->dt = 0.0f;
    // Counts live drops in the same order as the first pass, so offset i belongs to the i-th live
    // drop.
    size_t i = 0;
    for (WeatherDrop& d : w->drops)
        if (d.type)
        {
            Weather_UpdateDrop(w, &d);
            ASSERT_LT(i, offsets.size());
            EXPECT_NEAR(d.position.x - moved.x, offsets[i].x, 1e-3f);
            EXPECT_NEAR(d.position.z - moved.z, offsets[i].z, 1e-3f);
            EXPECT_NEAR(d.position.y, offsets[i].y, 1e-3f);
            ++i;
        }
    (void)ground;
}

TEST_F(WeatherTest, ADropsTrailShiftsEveryTwentiethOfASecond)
{
    Weather* w = Make();
    WeatherType* heavy = w->types[kWeatherRainHeavy];
    heavy->particleLife = 100.0f;
    const Vector3d high = {0, 200, 0};
    Node_SetWorldPosition(camera, &high);
    // Spawned directly, without an update, so the single drop takes the first slot.
    Weather_SpawnDrop(w, camera, heavy);
    WeatherDrop* d = &w->drops[0];
    ASSERT_EQ(d->type, heavy);
    w->wind = {};
    d->randomForce = d->randomTarget = {};
    heavy->randomSpeed = 0.0f;
    // Five steps of 0.01 s make one interval of 0.05 s, so 20 frames hold four shifts: at frames
    // 0, 5, 10 and 15.
    w->dt = 0.01f;
    std::vector<float> heights;
    for (int frame = 0; frame < 20; ++frame)
    {
        Weather_UpdateDrop(w, d);
        // An exact comparison works because a shift sets the timer to this value; in the frames
        // between it has counted down below it.
        if (d->trailTimer == 0.05f)
            heights.push_back(d->trail[0].y);
    }
    // A shift at the first frame and every five frames after it.
    ASSERT_EQ(heights.size(), 4u);
    for (size_t k = 1; k < heights.size(); ++k)
        EXPECT_LT(heights[k], heights[k - 1]);
    // The newest position is also the first trail point; older ones follow.
    EXPECT_FLOAT_EQ(d->trail[0].y, heights[3]);
    EXPECT_FLOAT_EQ(d->trail[1].y, heights[3]);
    EXPECT_FLOAT_EQ(d->trail[2].y, heights[2]);
    EXPECT_FLOAT_EQ(d->trail[3].y, heights[1]);
    // The streak starts at the drop itself, which has fallen for four more frames since the last
    // shift.
    EXPECT_EQ(d->streak[0].y, d->position.y);
}

TEST_F(WeatherTest, MistFillsAlongTheWaypointsAndNeedsDensityAndWaypoints)
{
    const struct
    {
        const char* density;
        bool waypoints;
        bool mist;
    } cases[] = {{"2", true, true}, {"0", true, false}, {"2", false, false}};
    for (const auto& c : cases)
    {
        // Waypoints are shared by the process, so those of the case before must go before this one
        // adds its own or none.
        Waypoint_FreeAll();
        uint32_t count = 0;
        if (c.waypoints)
            count = AddSceneWaypoints("Scenes\\Waypoints", "Loop");
        WriteConfigFile("Configs\\Levels\\Misty.cfg", std::string("Weather {\nMistSprite = Textures\\Effects\\Mist.png\n"
                                                                 "MistColour = 200:210:220:100|240:240:250\n"
                                                                 "MistDensity = ") +
                                                         c.density + "\n}\n");
        Weather* w = Make();
        ConfigEntry* level = Config_Load("Configs\\Levels\\Misty.cfg");
        Weather_ReadMist(w, level);
        Config_Release(level);
        // The texture loads in all three cases, so what stops the mist in the last two is the
        // density or the missing waypoints.
        ASSERT_NE(w->mistTexture, nullptr);
        EXPECT_EQ(w->mistColours[0][3], 100);
        // The second colour is written with three parts, and its missing alpha becomes 255.
        EXPECT_EQ(w->mistColours[1][3], 255);
        Particle_DestroyAll();
        // A step of 0 fills the path without ageing any particle, so the full count can be
        // checked.
        Update(w, 1, 0.0f);
        // The density is a number of particles for each waypoint, so 2 gives twice the waypoint
        // count.
        const int32_t expected = c.mist ? static_cast<int32_t>(count * 2) : 0;
        EXPECT_EQ(Particle_GetCount(), expected) << c.density;
        EXPECT_EQ(w->mistFilled, c.mist ? 1u : 0u);
        // Spread over their ages at the first fill; all die and the next fill ages again.
        if (c.mist)
        {
            // Stepped a second at a time, because the particles start at different ages and die at
            // different times. The limit of 40 steps ends the loop if some never die.
            for (int i = 0; i < 40 && Particle_GetCount() > 0; ++i)
                Particle_UpdateAll(1.0f);
            // The weather is not updated here, so its count falls through the deaths of the
            // particles alone. The filled mark clears with them, which lets a later update fill
            // the path again.
            EXPECT_EQ(w->mistCount, 0u);
            EXPECT_EQ(w->mistFilled, 0u);
        }
        Weather_Destroy(&made.back());
        // The entry is removed as well as destroyed, so the next case again finds its own weather
        // at the back.
        made.pop_back();
        Particle_DestroyAll();
    }
}

TEST_F(WeatherTest, Circuit01AllowsShowersAndLightSnowUnderALowMist)
{
    Weather* w = Make();
    ConfigEntry* level = Config_Load("Configs\\Levels\\L01_Hell_01.cfg");
    ASSERT_NE(level, nullptr);
    char list[256] = {};
    // Read by its full path, without selecting the section first. The list stays one text with
    // commas; taking it apart is not part of this test.
    ASSERT_TRUE(Config_GetString(level, "TrackConfig::Weather", list, sizeof list));
    EXPECT_STREQ(list, "Rain_Shower,Snow_Light");
    Weather_ReadMist(w, level);
    Config_Release(level);
    EXPECT_NE(w->mistTexture, nullptr);
    EXPECT_FLOAT_EQ(w->mistDensity, 1.5f);
    EXPECT_EQ(w->mistColours[0][0], 220);
    EXPECT_EQ(w->mistColours[1][3], 60);
}

TEST_F(WeatherTest, AFadeOfNoLengthWeighsNothing)
{
    Weather* w = Make();
    w->current = kWeatherRainHeavy;
    w->previous = kWeatherNone;
    // The weight is the remaining time divided by the length. A length of 0 would divide by zero
    // and -1 would give -0.5, so both must weigh 0.
    for (float length : {0.0f, -1.0f})
    {
        w->fadeLength = length;
        w->fadeRemaining = 0.5f;
        EXPECT_EQ(Weather_FadeWeight(w), 0.0f);
    }
    w->fadeLength = 2.0f;
    // 0.5 s left of 2 s.
    EXPECT_FLOAT_EQ(Weather_FadeWeight(w), 0.25f);
}
} // namespace
} // namespace test
