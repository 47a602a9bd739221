// The game's blocks of a vehicle configuration read into the record: the
// sound lists and engine tuning, the computer driver's data by difficulty,
// the shadow and wake, stunts, the aim, debris and the projectile set.
#include "VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Game/Effects/Effects.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Batch/QuadBatch.h"

#include <cmath>

namespace test
{
namespace
{
// Writes small kart configurations, runs the game's block readers on them and compares the vehicle
// record with values worked out by hand. Most tests go through Variant, which writes the file,
// builds a racer from it and keeps the loaded configuration for the readers; the fixture releases
// it at the end. The sample kart, which has none of these blocks, and a null configuration show
// which defaults apply when data is missing. Readers that depend on difficulty are run again after
// each change, because they store the chosen value in the record.
constexpr const char* kVariant = "Configs\\Vehicles\\Variant.cfg";

class VehicleConfigTest : public VehicleTest
{
protected:
    // The configuration goes first, while what the base fixture set up still stands. It is null in
    // a test that never called Variant.
    void TearDown() override
    {
        if (config)
            Config_Release(config);
        VehicleTest::TearDown();
    }

    // The sample kart with the blocks, as a vehicle object and its loaded configuration.
    GameObject* Variant(const std::string& blocks, const std::string& from = "", const std::string& to = "",
                        const std::string& after = "")
    {
        // The order differs from Variant's own parameters: the text to append comes before the
        // pair to replace.
        WriteKartVariant(kVariant, blocks, after, from, to);
        GameObject* racer = Racer(kVariant);
        // ASSERT_NE needs a function returning void, so a failure is only recorded here and the
        // callers assert on the returned racer.
        EXPECT_NE(racer, nullptr);
        // Call Variant once a test: the member holds one configuration, and only that one is
        // released at the end.
        config = Config_Load(kVariant);
        EXPECT_NE(config, nullptr);
        return racer;
    }

    // Hashes the name with the same arguments as the other lookups here, so that the keys agree.
    static uint32_t Variants(const char* name, uint32_t group)
    {
        return SoundList_CountVariants(Hash_String(name, 1, 1), group);
    }

    ConfigEntry* config = nullptr;
};

// Each engine's base is 24,000 plus its tweak, taken at the minimum percentage, and its slope
// spreads the distance from minimum to maximum over the engine speed span. Engine 0 runs from 80 %
// to 120 %: the base is 24,000 * 0.8 = 19,200 and the rise 24,000 * 0.4 = 9,600 over 5,500.
TEST_F(VehicleConfigTest, EngineTuningSpansTheEnginesRange)
{
    const std::string tuning = "Engine0Min = -20\nEngine0Max = 20\n"
                               "Engine1Min = -10\nEngine1Max = 30\nEngine1Tweak = 1000\n";
    // Optimum 5,000 + 1,500 - minimum 1,000: a span of 5,500.
    GameObject* racer = Variant(TestSoundBlock(tuning), "OptimumRPM = 4000", "OptimumRPM = 5000");
    ASSERT_NE(racer, nullptr);
    Vehicle_ReadEngineSoundConfig(racer, config, 0, 0);
    const Vehicle* v = VehicleOf(racer);
    EXPECT_EQ(v->engineBase[0], 19200.0f);
    EXPECT_FLOAT_EQ(v->engineSlope[0], 9600.0f / 5500.0f);
    EXPECT_EQ(v->engineBase[1], 22500.0f); // 24,000 + 1,000, from 90 % to 130 %
    // The tweak scales the rise as well: 25,000 * 0.4 = 10,000.
    EXPECT_FLOAT_EQ(v->engineSlope[1], 10000.0f / 5500.0f);
    EXPECT_EQ(v->engineBase[2], 19200.0f); // no keys: the defaults again
    EXPECT_FLOAT_EQ(v->engineSlope[2], 9600.0f / 5500.0f);
    // Group 0 was passed in, so the reader had to make a group of its own.
    EXPECT_NE(v->soundGroup, 0u);

    // The sample kart itself: 4,000 + 1,500 - 1,000.
    GameObject* sample = Racer();
    ConfigEntry* own = Config_Load(kSampleKart);
    ASSERT_NE(own, nullptr);
    Vehicle_ReadEngineSoundConfig(sample, own, 7, 0);
    Config_Release(own);
    EXPECT_EQ(VehicleOf(sample)->soundGroup, 7u); // a group given is taken
    // The base does not depend on the engine speed range; only the slope changes, with 4,500 in
    // place of 5,500.
    EXPECT_EQ(VehicleOf(sample)->engineBase[0], 19200.0f);
    EXPECT_FLOAT_EQ(VehicleOf(sample)->engineSlope[0], 9600.0f / 4500.0f);
    // Seven is just a number, with no sounds loaded under it, so the record is put back to no
    // group before the teardown.
    VehicleOf(sample)->soundGroup = 0;
}

// The same configuration is read once for a computer driver and once for a human. Effects such as
// "hitland" are in both groups, while the voices "fall" and "takeover" are only in the human's.
TEST_F(VehicleConfigTest, SoundListsOfAHumanHoldTheDriversVoices)
{
    GameObject* racer = Variant(TestSoundBlock());
    ASSERT_NE(racer, nullptr);
    // Prefixes that match no sound block: the reader has to move away from them to find its keys,
    // which makes the restoring checked below visible.
    Config_SetSection(config, "Elsewhere");
    Config_SetSubSection(config, "Inside");
    for (uint32_t human : {0u, 1u})
    {
        uint32_t group = Vehicle_ReadSoundConfig(config, human);
        ASSERT_NE(group, 0u) << human;
        EXPECT_EQ(Variants("hitland", group), 3u);
        EXPECT_EQ(Variants("ignition", group), 1u);
        EXPECT_EQ(SoundList_Find(Hash_String("idle", 1, 1), group, 0)->flags, uint32_t(kSoundListLooping));
        EXPECT_EQ(SoundList_Find(Hash_String("hit", 1, 1), group, 0)->flags, 0u);
        EXPECT_EQ(Variants("fall", group), human ? 3u : 0u);
        EXPECT_EQ(Variants("takeover", group), human ? 2u : 0u);
        // Each round frees its group, so the second one cannot find sounds left by the first.
        SoundList_FreeGroup(&group);
    }
    // The reader puts back the prefixes it found.
    EXPECT_STREQ(Config_GetSection(config), "Elsewhere");
    EXPECT_STREQ(Config_GetSubSection(config), "Inside");
    EXPECT_EQ(Vehicle_ReadSoundConfig(nullptr, 1), 0u);
    Config_SetSection(config, nullptr);
    Config_SetSubSection(config, nullptr);
    // A configuration without sounds loads nothing.
    ConfigEntry* sample = Config_Load(kSampleKart);
    EXPECT_EQ(Vehicle_ReadSoundConfig(sample, 1), 0u);
    Config_Release(sample);
}

// The lists have three values for four difficulties: 0 and 1 share the first, 2 takes the second
// and 3 the third. The human chance is the percentage over 100, and the nearest limit adds the
// second percentage to it: 0.2 + 0.6 = 0.8, 0.4 + 0.7 = 1.1, 0.6 + 0.8 = 1.4.
TEST_F(VehicleConfigTest, ComputerDriverDataByDifficulty)
{
    GameObject* racer = Variant("AIData {\nAttackHuman = 20|40|60\nAttackNearest = 60|70|80\n"
                                "AttackFocusDuration = 4\nAttackViewAngle = 90\nBestAttackRadius = 30\n}\n");
    ASSERT_NE(racer, nullptr);
    const struct
    {
        uint32_t difficulty;
        float human;
        float nearest;
    } cases[] = {{0, 0.2f, 0.8f}, {1, 0.2f, 0.8f}, {2, 0.4f, 1.1f}, {3, 0.6f, 1.4f}};
    for (const auto& c : cases)
    {
        Game_SetDifficulty(c.difficulty);
        // The value is chosen during the read, so a change of difficulty shows only after the
        // block is read again.
        Vehicle_ReadAIData(racer, config);
        EXPECT_FLOAT_EQ(Vehicle_GetAttackHumanChance(racer), c.human) << c.difficulty;
        EXPECT_FLOAT_EQ(Vehicle_GetAttackNearestLimit(racer), c.nearest) << c.difficulty;
    }
    // Half of the 90 degrees is used: cos 45 = 0.7071.
    EXPECT_NEAR(Vehicle_GetAttackViewCosine(racer), 0.7071f, 1e-4f);
    EXPECT_EQ(Vehicle_GetAttackFocusDuration(racer), 4.0f);
    EXPECT_EQ(Vehicle_GetBestAttackRadius(racer), 30.0f);
    EXPECT_EQ(Vehicle_GetTurnSharpness(racer), 1.0f); // missing: its default
}

TEST_F(VehicleConfigTest, OneValueListsHoldAtEveryDifficultyAndAMissingBlockKeepsDefaults)
{
    GameObject* racer = Variant("AIData {\nAttackHuman = 35\nturnSharpness = 2.5\n}\n");
    ASSERT_NE(racer, nullptr);
    for (uint32_t difficulty = 0; difficulty <= 3; ++difficulty)
    {
        Game_SetDifficulty(difficulty);
        Vehicle_ReadAIData(racer, config);
        EXPECT_FLOAT_EQ(Vehicle_GetAttackHumanChance(racer), 0.35f) << difficulty;
        // With no AttackNearest key the limit is 0, not the human chance of 0.35 on its own.
        EXPECT_EQ(Vehicle_GetAttackNearestLimit(racer), 0.0f) << difficulty;
    }
    EXPECT_EQ(Vehicle_GetTurnSharpness(racer), 2.5f);

    // The sample kart has none of the game's blocks.
    GameObject* sample = Racer();
    ConfigEntry* own = Config_Load(kSampleKart);
    ASSERT_NE(own, nullptr);
    Vehicle_ReadAIData(sample, own);
    Vehicle_ReadStuntConfig(sample, own);
    Vehicle_ReadShadowWakeConfig(sample, own);
    Vehicle_ReadTargeting(sample, own);
    Vehicle_ReadDebrisConfig(sample, own);
    Config_Release(own);
    const Vehicle* v = VehicleOf(sample);
    // A configuration without the block still sets this default of 1, unlike the null
    // configuration further down, which leaves the 0 the record had.
    EXPECT_EQ(v->turnSharpness, 1.0f);
    EXPECT_EQ(v->attackHumanChance, 0.0f);
    EXPECT_EQ(v->attackViewCosine, 0.0f);
    EXPECT_EQ(v->stuntJumpPower, 3000);
    EXPECT_EQ(v->shadowTexture, nullptr);
    EXPECT_EQ(v->wakeColour[3], 0.0f);
    ExpectNear(v->targetOffset, {0, 0, 0}, 0.0f);
    for (GameObject* debris : v->debrisObjects)
        EXPECT_EQ(debris, nullptr);

    // No configuration: only the stunts take their defaults.
    GameObject* bare = Racer();
    Vehicle_ReadAIData(bare, nullptr);
    Vehicle_ReadStuntConfig(bare, nullptr);
    // The computer driver's reader leaves the record alone on a null configuration, so not even
    // the sharpness default is set.
    EXPECT_EQ(VehicleOf(bare)->turnSharpness, 0.0f);
    EXPECT_EQ(VehicleOf(bare)->stuntProneTime, 0.35f);
    EXPECT_EQ(VehicleOf(bare)->stuntWheelieBoost, 40000);
}

TEST_F(VehicleConfigTest, ShadowAndWake)
{
    GameObject* racer = Variant("Shadow {\nShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 1\n"
                                "ShadowWorldWidth = 1.4\nShadowWorldHeight = 2.1\nShadowLightDir = 0.5, -1\n}\n"
                                "Wake {\nWakeFile = Textures\\Loading\\Loading02.png\nWakeAlpha = 2\n"
                                "WakeWidth = 1.5\nWakeLength = 3\nWakeRGB = 255:128:0:64\n}\n");
    ASSERT_NE(racer, nullptr);
    Vehicle_ReadShadowWakeConfig(racer, config);
    const Vehicle* v = VehicleOf(racer);
    ASSERT_NE(v->shadowTexture, nullptr);
    // ShadowAlpha is a selector and not the blend mode itself: 1 selects mode 2, and 2, as for the
    // wake below, selects mode 0.
    EXPECT_EQ(v->shadowTexture->blendMode, 2); // alpha
    ASSERT_NE(v->wakeTexture, nullptr);
    EXPECT_EQ(v->wakeTexture->blendMode, 0); // additive
    EXPECT_EQ(v->shadowWorldWidth, 1.4f);
    EXPECT_EQ(v->shadowWorldHeight, 2.1f);
    EXPECT_EQ(v->shadowLightDir[0], 0.5f);
    EXPECT_EQ(v->shadowLightDir[1], -1.0f);
    EXPECT_EQ(v->wakeWidth, 1.5f);
    EXPECT_EQ(v->wakeLength, 3.0f);
    // The four numbers are bytes in the order red, green, blue, alpha, divided by 255: 128 gives
    // 0.502 and 64 gives 0.251.
    const float expected[4] = {1.0f, 0.502f, 0.0f, 0.251f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v->wakeColour[i], expected[i], 1e-3f) << i;
}

// Selectors 3, 7 and 4 are translated to modes 1, 6 and 3. A value without a translation, such as
// 9, is passed through as the mode, and a missing key counts as 0. A missing file or file name
// gives no texture, whatever the selector.
TEST_F(VehicleConfigTest, EffectSpriteSelectorsAndMissingFiles)
{
    const struct
    {
        const char* lines;
        int blend; // -1: no texture
    } cases[] = {
        {"ShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 3\n", 1},
        {"ShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 7\n", 6},
        {"ShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 4\n", 3},
        {"ShadowFile = Textures\\Loading\\Loading01.png\n", 0},                  // no selector: as it is
        {"ShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 9\n", 9}, // likewise
        {"ShadowFile = Textures\\Loading\\Missing.png\nShadowAlpha = 1\n", -1},
        {"ShadowAlpha = 1\n", -1},
    };
    for (const auto& c : cases)
    {
        WriteConfigFile("Configs\\Sprite.cfg", std::string("Shadow {\n") + c.lines + "}\n");
        ConfigEntry* sprite = Config_Load("Configs\\Sprite.cfg");
        ASSERT_NE(sprite, nullptr);
        // The file keys stand inside the block, so the sub-section is set before the loader is
        // called.
        Config_SetSubSection(sprite, "Shadow");
        // Starts null, so the rows without a texture also show that the loader leaves no stray
        // pointer behind.
        BatchTexture* texture = nullptr;
        BatchTexture* made = Effects_LoadSprite(sprite, "Shadow", &texture);
        Config_Release(sprite);
        // The loader hands the texture back twice, as result and through the pointer; both must
        // agree, also when they are null.
        EXPECT_EQ(made, texture) << c.lines;
        EXPECT_EQ(texture != nullptr, c.blend >= 0) << c.lines;
        if (texture && c.blend >= 0)
        {
            EXPECT_EQ(texture->blendMode, c.blend) << c.lines;
        }
        // Also runs for the rows that made no texture, with the pointer still null.
        QuadBatch_ReleaseTexture(&texture);
    }
}

TEST_F(VehicleConfigTest, StuntsAimDebrisAndProjectiles)
{
    // Has to exist before the debris block is read; Missing.cfg is never written, which makes
    // Debris2 the failing case.
    WriteDefinitionFile("Objects\\Bolt.cfg", "Name = Bolt\nPhysicalModel = SPHERE 0.1\nMass = 1\n");
    // Collision listeners, projectile manager and projectile types are set up before the racer
    // loads its own projectile set.
    ObjectCollision_RegisterListeners();
    Projectiles_Init();
    Projectile_Register();
    Projectiles_LoadTypes("configs\\projectiles\\projectileDefs.cfg");
    GameObject* racer = Variant("ManualStunts {\nStuntProneTime = 0.5\nStuntJumpPower = 2500.9\n}\n"
                                "Targeting {\nTargetOffset = 0, 0.5, 3\n}\n"
                                "Debris {\nDebris0 = Objects\\Bolt.cfg\nDebris2 = Objects\\Missing.cfg\n"
                                "Debris5 = Objects\\Bolt.cfg\n}\n",
                                "", "", KartSource("Configs/Projectiles/SampleSet.cfg"));
    ASSERT_NE(racer, nullptr);
    Vehicle_ReadStuntConfig(racer, config);
    Vehicle_ReadTargeting(racer, config);
    // Counted once the racer exists, so that the difference later is the debris alone.
    const int32_t objects = Pool_GetCount(pool);
    Vehicle_ReadDebrisConfig(racer, config);
    Vehicle_LoadProjectiles(racer, kVariant);
    const Vehicle* v = VehicleOf(racer);
    EXPECT_EQ(v->stuntProneTime, 0.5f);
    // StuntPronePowerTime and the drag are not in the block, so they keep their defaults beside
    // the keys that are.
    EXPECT_EQ(v->stuntPronePowerTime, 1.0f);
    // The fraction is cut off: 2500.9 becomes 2500, where rounding would give 2501.
    EXPECT_EQ(v->stuntJumpPower, 2500);
    EXPECT_EQ(v->stuntProneDrag, -30000);
    ExpectNear(*Vehicle_GetTargetOffset(racer), {0, 0.5f, 3}, 0.0f);

    // Three slots are named, but the missing file adds no object, which leaves slots 0 and 5.
    EXPECT_EQ(Pool_GetCount(pool), objects + 2); // in the racer's pool
    for (uint32_t i : {0u, 5u})
    {
        ASSERT_NE(v->debrisObjects[i], nullptr) << i;
        EXPECT_EQ(v->debrisObjects[i]->pool, pool);
    }
    // Slot 2 is empty because its file is missing, the others because no key names them.
    for (uint32_t i : {1u, 2u, 3u, 4u})
        EXPECT_EQ(v->debrisObjects[i], nullptr) << i;

    // The kart's own "projectiles" block, laid out as a projectile set.
    ProjectileSet* set = Vehicle_GetProjectileSet(racer);
    ASSERT_NE(set, nullptr);
    ProjectileGroup* front = ProjectileSet_FindGroup(set, Hash_String("Front", 1, 1));
    ASSERT_NE(front, nullptr);
    EXPECT_NE(ProjectileGroup_FindEntry(front, Hash_String("Rocket", 1, 1)), nullptr);
    EXPECT_NE(ProjectileSet_FindGroup(set, Hash_String("Back", 1, 1)), nullptr);
    // The racer holds a projectile set, so it goes before the projectiles are shut down.
    Object_Destroy(racer);
    Projectiles_Shutdown();
}
} // namespace
} // namespace test
