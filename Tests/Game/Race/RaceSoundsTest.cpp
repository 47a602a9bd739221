// The race's announcer and crowd sounds from the built game data, under the
// race's names and the racers' speech names.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Sound/SoundList.h"
#include "Game/Race/TruckMain.h"

namespace test
{
namespace
{
using RaceSoundsTest = VehicleTest;

// Looks the name up by its hash in group 0. Null means either no such entry or an entry without a
// sound.
Sound* SoundOf(const char* name, uint32_t variant)
{
    const SoundListEntry* entry = SoundList_Find(Hash_String(name, 1, 1), 0, variant);
    return entry ? entry->sound : nullptr;
}

TEST_F(RaceSoundsTest, TheSpeechNamesPlayTheAnnouncersFiles)
{
    // Fills the sound list that all the lookups below read, so it has to come first.
    TruckMain_AddRaceSounds();
    const struct
    {
        const char* name;
        uint32_t variants;
    } counts[] = {{"startEngines", 1}, {"321Go", 1},     {"Lap_2nd", 1},        {"Lap_Final", 1},
                  {"Place_1st", 3},    {"Place_2nd", 3}, {"Place_4th", 3},      {"crowd_Cheer", 3},
                  {"SpeechLapNum", 3}, {"SpeechFinalLap", 1}, {"SpeechPlaceSting", 12}, {"cheer", 3}};
    for (const auto& c : counts)
    {
        EXPECT_EQ(SoundList_CountVariants(Hash_String(c.name, 1, 1), 0), c.variants) << c.name;
        for (uint32_t v = 0; v < c.variants; ++v)
            EXPECT_NE(SoundOf(c.name, v), nullptr) << c.name << " " << v;
    }
    // Variant 0 belongs to the second lap. The loop above expects every SpeechLapNum variant to be
    // non-null, so a match here also shows that Lap_3rd and Lap_4th were found.
    const char* const laps[] = {"Lap_2nd", "Lap_3rd", "Lap_4th"};
    for (uint32_t lap = 0; lap < 3; ++lap)
        EXPECT_EQ(SoundOf("SpeechLapNum", lap), SoundOf(laps[lap], 0)) << lap;
    EXPECT_EQ(SoundOf("SpeechFinalLap", 0), SoundOf("Lap_Final", 0));
    const char* const places[] = {"Place_1st", "Place_2nd", "Place_3rd", "Place_4th"};
    for (uint32_t place = 0; place < 4; ++place)
        for (uint32_t line = 0; line < 3; ++line)
            EXPECT_EQ(SoundOf("SpeechPlaceSting", 3 * place + line), SoundOf(places[place], line)) << place << line;
    EXPECT_EQ(SoundOf("Place_2nd", 1), SoundOf("Place_2nd", 2)) << "the second place's second take, twice";
    // Guards against the takes of one place all sharing a sound, which the comparisons above would
    // not notice.
    EXPECT_NE(SoundOf("Place_1st", 0), SoundOf("Place_1st", 1));
    for (uint32_t take = 0; take < 3; ++take)
        EXPECT_EQ(SoundOf("cheer", take), SoundOf("crowd_Cheer", take)) << take;
    EXPECT_NE(SoundOf("321Go", 0), nullptr);
    // The racers' speech plays them from group 0.
    SoundList_PlayByName("SpeechPlaceSting", 0, 3 * 1 + 2, 1.0f, 0, 0.0f, nullptr);
    // The play must be recorded once, under the requested name, with variant 3 * 1 + 2 = 5 passed
    // through unchanged.
    ASSERT_EQ(Plays("SpeechPlaceSting").size(), 1u);
    EXPECT_EQ(Plays("SpeechPlaceSting")[0].variant, 5u);
}
} // namespace
} // namespace test
