// The karts the build makes from the template, one a character of
// Data/Characters.txt, each loaded whole as a race loads a racer's; and the
// fixture kart without an animation set.
#include "VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Game/Camera/RaceCameraInternal.h"
#include "Game/Setup/VehicleList.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace test
{
namespace
{
// Checks the shipped kart data against the character list and the readers a race uses. The rows of
// the list are read into names, and row i is matched with vehicle i of the loaded vehicle list, so
// both must keep the same order. Game data, vehicle list and difficulty have to be in place before
// the loop, since the computer driver's values are picked by difficulty as they are read. Each
// round builds a racer, reads its configuration blocks into the record and a camera, checks both
// and destroys them before the next kart. The last test covers a kart that has a chassis mesh but
// no animation set.
struct Character
{
    std::string name, shortName;
};

// Skips empty lines and those starting with '#', splits the rest at '|' and trims spaces from both
// ends of each field. A file that cannot be opened gives an empty list, which the count check in
// the first test reports.
std::vector<Character> Characters()
{
    std::ifstream in(std::string(KILN_DATA_SOURCE_DIR) + "/Characters.txt");
    std::vector<Character> out;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '|');)
        {
            // For "  Ann " a is 2 and b is 4, so substr(2, 3) gives "Ann". A field of spaces alone
            // gives npos for both and must be caught first, as substr would throw on that start.
            const size_t a = field.find_first_not_of(' '), b = field.find_last_not_of(' ');
            fields.push_back(a == std::string::npos ? "" : field.substr(a, b - a + 1));
        }
        // Rows with another field count are dropped without a message. A row ending in '|' yields
        // no empty last field from getline, so it counts one field fewer than it seems to.
        if (fields.size() == 6)
            out.push_back({fields[0], fields[1]});
    }
    return out;
}

class KartDataTest : public VehicleTest
{
};

TEST_F(KartDataTest, EveryBuiltKartLoadsWhole)
{
    const std::vector<Character> characters = Characters();
    ASSERT_EQ(characters.size(), 8u);
    GameData_Load();
    GameData_LoadVehicleList();
    FrontEndData* data = FrontEnd_GetData();
    ASSERT_EQ(data->vehicleCount, 8u);
    Game_SetDifficulty(3);

    // Every sound the vehicle plays: its takes, and whether it loops.
    const struct
    {
        const char* name;
        uint32_t takes;
        bool looping;
    } sounds[] = {{"idle", 1, true},      {"engine", 1, true},     {"engine2", 1, true},   {"engine3", 1, true},
                  {"skid", 1, true},      {"scrape", 1, true},     {"Horn", 1, true},      {"ignition", 1, false},
                  {"hitland", 3, false},  {"hittruck", 3, false},  {"hitground", 3, false}, {"hit", 1, false},
                  {"win", 1, false},      {"Grunt", 3, false},     {"fall", 3, false},     {"impact", 3, false},
                  {"success", 3, false},  {"takeover", 2, false}};
    // A set folds equal values together, so its size reaches eight only if no two karts share a
    // base pitch.
    std::set<float> pitches;
    for (uint32_t i = 0; i < 8; ++i)
    {
        char expected[64];
        // Index 3 must be named Kart03.cfg; the file number is the row of the character list,
        // counted from 0.
        std::snprintf(expected, sizeof expected, "Vehicles\\Config\\50cc\\Kart%02u.cfg", i);
        const char* name = data->vehicleNames[0][i];
        ASSERT_STREQ(name, expected);
        GameObject* racer = Racer(name);
        ASSERT_NE(racer, nullptr) << name;
        EXPECT_EQ(Vehicle_GetName(racer), characters[i].name);
        EXPECT_EQ(std::string(KhVehicle_GetShortName(Vehicle_GetPhysicsVehicle(racer))), characters[i].shortName);
        EXPECT_EQ(KhVehicle_GetWheelCount(Vehicle_GetPhysicsVehicle(racer)), 4u);

        // The chassis visual: the kart's animation set, at its idle clip.
        ASSERT_NE(racer->animSet, nullptr) << name;
        // Starts at a value that is not expected, so the 0 checked below can only come from the
        // search having written it.
        uint32_t clip = 99;
        EXPECT_NE(AnimSet_FindClip(racer->animSet, "IDLE0", &clip), nullptr);
        EXPECT_EQ(clip, 0u);
        EXPECT_EQ(racer->animSet->currentClip, 0);
        EXPECT_EQ(Scene_GetTime(racer->animSet->clips[0].scene), 1.0f); // the record's start

        ConfigEntry* config = Config_Load(name);
        ASSERT_NE(config, nullptr);
        // Group 0 has the reader make a new group, and the 1 asks for a human's sounds; without it
        // "fall" and "takeover" would have no takes.
        Vehicle_ReadEngineSoundConfig(racer, config, 0, 1);
        Vehicle_ReadStuntConfig(racer, config);
        Vehicle_ReadShadowWakeConfig(racer, config);
        Vehicle_ReadAIData(racer, config);
        Vehicle_ReadTargeting(racer, config);
        RaceCamera* camera = RaceCamera_Create(0);
        Vector3d fixed;
        RaceCamera_ReadConfig(camera, config, 1, &fixed);
        // Everything checked from here on is taken from the record and the camera, so the
        // configuration can go first.
        Config_Release(config);

        const Vehicle* v = VehicleOf(racer);
        for (const auto& s : sounds)
        {
            const uint32_t hash = Hash_String(s.name, 1, 1);
            EXPECT_EQ(SoundList_CountVariants(hash, v->soundGroup), s.takes) << name << " " << s.name;
            for (uint32_t take = 0; take < s.takes; ++take)
            {
                const SoundListEntry* entry = SoundList_Find(hash, v->soundGroup, take);
                // The count above already reports a missing take; this only keeps a null entry
                // from being read.
                if (entry)
                {
                    // The flags are compared as a whole, so an entry with the looping flag and
                    // another one would not count as looping.
                    EXPECT_EQ(entry->flags == kSoundListLooping, s.looping) << name << " " << s.name;
                }
            }
        }
        pitches.insert(v->engineBase[0]);
        EXPECT_NE(v->shadowTexture, nullptr);
        EXPECT_NE(v->wakeTexture, nullptr);
        EXPECT_GT(v->wakeColour[3], 0.5f);
        EXPECT_FLOAT_EQ(v->attackHumanChance, 0.6f);
        EXPECT_FLOAT_EQ(v->attackNearestLimit, 1.4f);
        EXPECT_FLOAT_EQ(v->attackFocusDuration, 4.0f);
        // The record holds the cosine of half the view angle, so 30 degrees here stands for a
        // whole angle of 60.
        EXPECT_NEAR(v->attackViewCosine, std::cos(30.0f * kPi / 180.0f), 1e-5f);
        EXPECT_EQ(v->stuntJumpPower, 3000);
        EXPECT_GT(v->targetOffset.y, 0.0f);
        // Every view used, the chase behind and above; no trackside camera takes over.
        for (uint32_t s = 0; s < kRaceCameraSlots; ++s)
            EXPECT_EQ(camera->useSlot[s], 1u) << s;
        EXPECT_LT(camera->offset[0].z, -1.0f);
        EXPECT_GT(camera->offset[0].y, 0.5f);
        EXPECT_EQ(camera->trackCamCurrent, nullptr);
        RaceCamera_Destroy(&camera);
        Object_Destroy(racer);
    }
    EXPECT_EQ(pitches.size(), 8u); // each kart's engine its own
}

TEST_F(KartDataTest, TheFixtureKartHasNoAnimationSet)
{
    GameObject* racer = Racer("Vehicles\\Config\\Fixtures\\KartNoSet.cfg");
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(racer->animSet, nullptr);
    // The mesh has to be there on its own account, since a kart without a set must still have
    // something to draw.
    EXPECT_NE(KhVehicle_GetChassisMesh(Vehicle_GetPhysicsVehicle(racer)), nullptr);
    EXPECT_EQ(Vehicle_GetName(racer), Characters()[0].name);
}
} // namespace
} // namespace test
