// The weapons settings over the sample "Configs\WeaponsData.cfg" and over
// variants with keys taken out.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Base/Hash.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Objects/Core/Object.h"

#include <algorithm>

namespace test
{
namespace
{
// Every test here starts from the sample settings with the game data changed to three engine
// classes. The weapons data itself is loaded by each test, after that test has set up its files.
class WeaponsDataTest : public VehicleTest
{
protected:
    // Three engine classes, so the speeds can be raised by each.
    void SetUp() override
    {
        VehicleTest::SetUp();
        WriteConfigFile("Configs\\GameData.cfg",
                        Replaced(KartSource("Configs/GameData.cfg"), "EngineCount = 1", "EngineCount = 3"));
        // Read again after the rewrite, or the engine classes 1 and 2 that the tests select would
        // not come from the changed file.
        GameData_Load();
    }

    void TearDown() override
    {
        // This also runs after tests that have already freed the data or whose last load failed,
        // so WeaponsData_Free has to accept having nothing loaded.
        WeaponsData_Free();
        VehicleTest::TearDown();
    }

    static const SoundListEntry* Sound(const char* name)
    {
        return SoundList_Find(Hash_String(name, 1, 1), 0, 0);
    }
};

TEST_F(WeaponsDataTest, TheSampleFileGivesTurboLevelsRaisedByTheEngineClass)
{
    WeaponsData_Load();
    ASSERT_TRUE(WeaponsData_IsLoaded());
    // Each engine class adds 100 to the speed: level 1 is 60 in class 0 and 60 + 2 * 100 = 260 in
    // class 2. Durations do not change with the class. Levels 0 and 4 are out of range and give a
    // plain 0, without the 100 that class 1 would add.
    const struct
    {
        uint32_t engineClass;
        uint32_t level;
        float duration;
        float speed;
    } cases[] = {
        {0, 1, 1.5f, 60.0f}, {0, 2, 2.5f, 75.0f},  {0, 3, 4.0f, 90.0f},
        {2, 1, 1.5f, 260.0f}, {2, 3, 4.0f, 290.0f}, {1, 0, 0.0f, 0.0f}, {1, 4, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The class changes after the load and the speeds must follow, so the raise belongs to the
        // getter and not to the stored values.
        Game_SetEngineClass(c.engineClass);
        EXPECT_FLOAT_EQ(WeaponsData_GetTurboDuration(c.level), c.duration) << c.engineClass << " " << c.level;
        EXPECT_FLOAT_EQ(WeaponsData_GetTurboSpeed(c.level), c.speed) << c.engineClass << " " << c.level;
        EXPECT_FLOAT_EQ(WeaponsData_GetDefaultTurboSpeed(), 100.0f * c.engineClass + 50.0f) << c.engineClass;
    }
    EXPECT_FLOAT_EQ(WeaponsData_GetShieldDuration(1), 3.0f);
    EXPECT_FLOAT_EQ(WeaponsData_GetShieldDuration(3), 8.0f);
    EXPECT_FLOAT_EQ(WeaponsData_GetShieldDuration(4), 0.0f);
}

TEST_F(WeaponsDataTest, EachModelKeyMakesASphereDefinitionThatBuildsItsObject)
{
    WeaponsData_Load();
    const struct
    {
        uint32_t weapon;
        const char* model;
        const char* body;
    } cases[] = {
        {kWeaponDefMine, "Objects\\Weapons\\Mine.lwo", "SPHERE 1.3"},
        {kWeaponDefMissile, "Objects\\Weapons\\Missile.lwo", "SPHERE 1.0"},
        {kWeaponDefHomingMissile, "Objects\\Weapons\\HomingMissile.lwo", "SPHERE 1.3"},
    };
    for (const auto& c : cases)
    {
        // The definition stays owned by the weapons data. Only the object built from it is
        // destroyed here, and that happens before WeaponsData_Free.
        ObjectDef* def = WeaponsData_GetWeaponDef(c.weapon);
        ASSERT_NE(def, nullptr) << c.model;
        EXPECT_STREQ(def->visualModel, c.model);
        EXPECT_STREQ(def->physicalModel, c.body);
        EXPECT_FLOAT_EQ(def->mass, 1.0f);
        EXPECT_FLOAT_EQ(def->friction, 1.0f);
        EXPECT_FLOAT_EQ(def->restitution, 0.0f);
        GameObject* object = Object_Create(pool, def);
        ASSERT_NE(object, nullptr) << c.model;
        EXPECT_NE(object->mesh, nullptr) << c.model;
        EXPECT_NE(object->body, nullptr) << c.model;
        Object_Destroy(object);
    }
    EXPECT_EQ(WeaponsData_GetWeaponDef(kWeaponDefCount), nullptr);
    WeaponsData_Free();
    EXPECT_FALSE(WeaponsData_IsLoaded());
    EXPECT_EQ(WeaponsData_GetWeaponDef(kWeaponDefMine), nullptr);
}

TEST_F(WeaponsDataTest, TheSoundsLoadInGroupZeroWithTheirLoops)
{
    WeaponsData_Load();
    const struct
    {
        const char* name;
        uint32_t looping;
    } cases[] = {{"explosion", 0}, {"MineFizzing", 1}, {"MissileFlying", 1}, {"HomingMissileFlying", 1}};
    for (const auto& c : cases)
    {
        const SoundListEntry* entry = Sound(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->group, 0u);
        // Both sides are reduced to a truth value, because the masked flag is some bit and need
        // not equal 1.
        EXPECT_EQ((entry->flags & kSoundListLooping) != 0, c.looping != 0) << c.name;
    }
}

TEST_F(WeaponsDataTest, MissingKeysLeaveZeroAndAMissingModelNoDefinition)
{
    // The speed keys count from 0 while the getters count from 1, so removing Level1Speed takes
    // away the speed of level 2.
    WriteConfigFile("Configs\\WeaponsData.cfg",
                    Replaced(Replaced(KartSource("Configs/WeaponsData.cfg"),
                                      "        MissileFile = Objects\\Weapons\\Missile.lwo\n", ""),
                             "        Level1Speed = 75\n", ""));
    Game_SetEngineClass(1);
    WeaponsData_Load();
    ASSERT_TRUE(WeaponsData_IsLoaded());
    EXPECT_EQ(WeaponsData_GetWeaponDef(kWeaponDefMissile), nullptr);
    EXPECT_NE(WeaponsData_GetWeaponDef(kWeaponDefMine), nullptr);
    // The missing speed reads as 0 and still gets the raise of class 1: 0 + 100. Level 3 keeps its
    // key and gives 90 + 100.
    EXPECT_FLOAT_EQ(WeaponsData_GetTurboSpeed(2), 100.0f);
    EXPECT_FLOAT_EQ(WeaponsData_GetTurboSpeed(3), 190.0f);
}

TEST_F(WeaponsDataTest, WithoutTheFileNothingLoadsAndALoadBeforeIsForgotten)
{
    // A good load comes first, so that there are definitions and levels for the failed load to
    // clear.
    WeaponsData_Load();
    ASSERT_TRUE(WeaponsData_IsLoaded());
    char path[64];
    Cache_PathForName(path, sizeof path, "Configs\\WeaponsData.cfg", 0, "cfb");
    // Config files are looked up under their cache name below DATA, so that compiled file is the
    // one to remove. The assertion stops the test if the path matched no file.
    std::string file = std::string("DATA/") + path;
    std::replace(file.begin(), file.end(), '\\', '/');
    ASSERT_TRUE(std::filesystem::remove(file)) << file;
    Game_SetEngineClass(2);
    WeaponsData_Load();
    EXPECT_FALSE(WeaponsData_IsLoaded());
    EXPECT_EQ(WeaponsData_GetWeaponDef(kWeaponDefMine), nullptr);
    EXPECT_FLOAT_EQ(WeaponsData_GetTurboDuration(1), 0.0f);
    // Level 1 is a valid level, so its cleared speed of 0 is still raised by 2 * 100. The default
    // speed loses its 50 in the same way.
    EXPECT_FLOAT_EQ(WeaponsData_GetTurboSpeed(1), 200.0f);
    EXPECT_FLOAT_EQ(WeaponsData_GetDefaultTurboSpeed(), 200.0f);
}
} // namespace
} // namespace test
