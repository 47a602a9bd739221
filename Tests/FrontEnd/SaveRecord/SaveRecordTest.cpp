/*
 * Sets up a game's progress, packs it into a save record and checks the result against bytes and
 * hashes worked out here independently of the engine. PlayAWhile fills the progress through the
 * game's own setters and Packed turns it into a record, filling in the header's hash before the
 * checksum that covers it. The record is then compared byte for byte, unpacked over other values,
 * or damaged one byte at a time. Progress, volumes and the sound's master volume are shared state,
 * so the fixture sets them up and puts the master volume back. The date's text is tested apart,
 * from fixed times.
 */
#include "Game/GameFixture.h"

#include "Engine/Sound/Sound.h"
#include "FrontEnd/SaveRecord/SaveRecord.h"

#include <cstring>
#include <regex>
#include <string>

namespace
{
// The engine's name hash written out again: byte i (from 1) counts
// (b + 1) * i * 0x600937^i.
uint32_t ReferenceHash(const uint8_t* bytes, size_t begin, size_t end)
{
    // The sum wraps at 32 bits, as unsigned arithmetic does. Position and factor start afresh at
    // begin, so hashing two halves and adding them differs from hashing the whole. The + 1 makes
    // zero bytes count: a single 0 gives 0x600937.
    uint32_t hash = 0;
    uint32_t factor = 0x600937u;
    for (size_t i = begin; i < end; ++i, factor *= 0x600937u)
        hash += (uint32_t(bytes[i]) + 1u) * uint32_t(i - begin + 1) * factor;
    return hash;
}

// Writes a word lowest byte first, whatever the machine's own order: 1234 is 0x4D2 and becomes D2
// 04 00 00. The caller keeps offset + 4 within the vector.
void Put(std::vector<uint8_t>& bytes, size_t offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(word >> (8 * i));
}

class SaveRecordTest : public test::GameSettingsTest
{
protected:
    void SetUp() override
    {
        GameSettingsTest::SetUp();
        // Unpacking a record changes the master volume, which outlives the test, so it is kept
        // here and restored in TearDown.
        masterVolume_ = Sound_GetMasterVolume();
        // The totals are no lower than what PlayAWhile unlocks: 3 engine classes, 4 cups and 17 of
        // 40 levels. With 24 vehicles, number 23 is the last.
        LoadGameData("Unlocking {\n EngineCount = 3\n CupCount = 4\n LevelCount = 40\n}");
        data->vehicleCount = 24;
    }
    void TearDown() override
    {
        Sound_SetMasterVolume(masterVolume_);
        GameSettingsTest::TearDown();
    }

    // A game well under way: every kind of progress, no two values alike.
    void PlayAWhile()
    {
        Progress_SetStars(1234);
        Progress_SetCupsUnlocked(0, 4);
        Progress_SetCupsUnlocked(1, 2);
        Progress_SetCupsUnlocked(2, 1);
        Progress_SetEngineClassesUnlocked(3);
        Progress_SetLevelsUnlocked(17);
        // The first and last vehicles are among these, so both ends of the flags are tried. The
        // qualified ones differ, so that the two sets cannot be mistaken for each other.
        for (uint32_t vehicle : {0u, 2u, 23u})
            Progress_SetVehicleFlag(vehicle, 1);
        for (uint32_t vehicle : {1u, 5u})
            Progress_SetVehicleQualified(vehicle, 1);
        // The first, a middle and the last of the 128 levels, the middle one with 2 to show that
        // the value is kept and not just a yes or no.
        Progress_SetLevelBeaten(0, 1);
        Progress_SetLevelBeaten(64, 2);
        Progress_SetLevelBeaten(127, 1);
        data->soundVolume = 0.5f;
        data->musicVolume = 1.0f;
    }

    static SaveRecord Packed()
    {
        SaveRecord record;
        // Cleared first, so that bytes the packing does not write are zero, as the expected bytes
        // are.
        std::memset(&record, 0, sizeof record);
        Progress_Pack(&record.header, &record.progress, &record.settings);
        // The hash goes in before the checksum, since it lies among the bytes the checksum covers.
        // The other way round the checksum would no longer match.
        MemCardUi_SetHeaderHash(&record);
        MemCardUi_SetChecksum(&record);
        return record;
    }

    float masterVolume_ = 0.0f;
};

TEST(SaveDate, TheDayOfTheMonthHasTwoDigitsAndTheNamesAreEnglish)
{
    struct Case
    {
        std::tm when;
        const char* text;
    };
    // A tm counts years from 1900 and months from 0, so 126 and 2 are March 2026. Day 1 tests the
    // leading zero.
    std::tm first{};
    first.tm_mday = 1;
    first.tm_year = 126;
    first.tm_mon = 2;
    first.tm_wday = 0;
    first.tm_hour = 9;
    first.tm_min = 5;
    std::tm last{};
    last.tm_mday = 31;
    last.tm_year = 99;
    last.tm_mon = 11;
    last.tm_wday = 5;
    last.tm_hour = 23;
    last.tm_min = 59;
    last.tm_sec = 59;
    const Case cases[] = {
        {first, "Sun Mar 01 09:05:00 2026\n"},
        {last, "Fri Dec 31 23:59:59 1999\n"},
    };
    for (const Case& c : cases)
    {
        char date[kSaveDateSize];
        // Filled with a letter, so that the zeros expected after the text must have been written
        // by the function.
        std::memset(date, 'x', sizeof date);
        SaveRecord_FormatDate(&c.when, date);
        EXPECT_STREQ(date, c.text);
        // Twenty-four characters and the line break; the rest of the field is zero.
        EXPECT_EQ(std::strlen(date), 25u);
        for (size_t i = 25; i < kSaveDateSize; ++i)
            EXPECT_EQ(date[i], '\0') << i;
    }
}

TEST_F(SaveRecordTest, ARecordLiesByteForByteAsTheFileHoldsIt)
{
    PlayAWhile();
    const SaveRecord record = Packed();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    // The date is at the very start of the record and ends at its first zero byte. It is the
    // current time, so only its form can be checked.
    const std::string date(reinterpret_cast<const char*>(bytes));
    EXPECT_TRUE(std::regex_match(date, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n")))
        << date;

    std::vector<uint8_t> expected(828, 0);
    std::memcpy(expected.data(), bytes, 68); // the date and the clock are the moment's
    const uint32_t flags = 1u << 0 | 1u << 2 | 1u << 23;
    const uint32_t qualified = 1u << 1 | 1u << 5;
    // The header at 80 and the progress at 148 hold these figures at the same distances. After +
    // 24 they part: the header has the count of unlocked vehicles at 108 before its flags, while
    // the progress has its flags at 176 at once.
    for (size_t part : {80u, 148u})
    {
        Put(expected, part, 1234);
        Put(expected, part + 8, 4);
        Put(expected, part + 12, 2);
        Put(expected, part + 16, 1);
        Put(expected, part + 20, 3);
        Put(expected, part + 24, 17);
    }
    Put(expected, 108, Progress_CountUnlockedVehicles());
    Put(expected, 112, flags);
    Put(expected, 116, qualified);
    Put(expected, 176, flags);
    Put(expected, 180, qualified);
    Put(expected, 124, 128); // 0.5 x 255 rounded up
    Put(expected, 128, 255);
    // One byte per level from 696 on, so level 127 is at 823, right before the checksum.
    expected[696] = 1;
    expected[696 + 64] = 2;
    expected[696 + 127] = 1;
    // The header's hash covers the 120 bytes before it. It must be in place before the next sum,
    // which takes in bytes 120 to 123.
    Put(expected, 120, ReferenceHash(expected.data(), 0, 120));
    // The checksum is the sum of three hashes, over header, settings and progress, and each counts
    // its positions from its own start. The checksum's own word is left out.
    Put(expected, 824,
        ReferenceHash(expected.data(), 0, 124) + ReferenceHash(expected.data(), 124, 148) +
            ReferenceHash(expected.data(), 148, 824));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 828), expected);
    EXPECT_EQ(MemCardUi_CheckHeader(&record.header), 1);
    EXPECT_EQ(MemCardUi_CheckChecksum(&record), 1);
}

TEST_F(SaveRecordTest, UnpackingRestoresEveryValueAndBothVolumes)
{
    PlayAWhile();
    const SaveRecord record = Packed();
    Progress_Reset();
    // These values are set after the reset to show that unpacking replaces the progress and does
    // not merge into it.
    Progress_SetVehicleFlag(7, 1); // cleared: not in the save
    Progress_SetLevelBeaten(3, 1);
    data->soundVolume = data->musicVolume = 0.1f;

    Progress_Unpack(&record.progress, &record.settings);
    EXPECT_EQ(Progress_GetStars(), 1234u);
    EXPECT_EQ(Progress_GetCupsUnlocked(0), 4u);
    EXPECT_EQ(Progress_GetCupsUnlocked(1), 2u);
    EXPECT_EQ(Progress_GetCupsUnlocked(2), 1u);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 3u);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 17u);
    for (uint32_t vehicle = 0; vehicle < 24; ++vehicle)
    {
        EXPECT_EQ(Progress_GetVehicleFlag(vehicle), vehicle == 0 || vehicle == 2 || vehicle == 23) << vehicle;
        EXPECT_EQ(Progress_IsVehicleQualified(vehicle), vehicle == 1 || vehicle == 5) << vehicle;
    }
    for (uint32_t level = 0; level < 128; ++level)
        EXPECT_EQ(Progress_IsLevelBeaten(level), level == 0 || level == 127 ? 1 : level == 64 ? 2 : 0) << level;
    // The volume was stored as 128 of 255, so 0.5 comes back as about 0.502. Full volume is 255 of
    // 255 and returns exactly.
    EXPECT_FLOAT_EQ(data->soundVolume, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(data->musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(Sound_GetMasterVolume(), 128.0f / 255.0f);
}

TEST_F(SaveRecordTest, AnyByteChangedBreaksTheChecksumAndAHeaderByteTheHeader)
{
    PlayAWhile();
    const SaveRecord record = Packed();
    struct Case
    {
        size_t offset;
        bool header;
    };
    // The offsets sit on both sides of the borders: 119 ends the hashed header, 120 to 123 are its
    // hash, 124 to 147 the settings, 148 to 823 the progress and 824 to 827 the checksum itself.
    const Case cases[] = {{0, true},    {24, true},   {63, true},   {64, true},   {80, true},  {119, true},
                          {120, true},  {123, true},  {124, false}, {130, false}, {147, false}, {148, false},
                          {500, false}, {696, false}, {823, false}, {824, false}, {827, false}};
    for (const Case& c : cases)
        for (uint8_t delta : {uint8_t(1), uint8_t(0x80), uint8_t(0xFF)})
        {
            SaveRecord damaged = record;
            // The byte wraps, so 0xFF lowers it by one. None of the three amounts leaves it
            // unchanged.
            reinterpret_cast<uint8_t*>(&damaged)[c.offset] += delta;
            EXPECT_EQ(MemCardUi_CheckChecksum(&damaged), 0) << c.offset;
            // From 124 on the header's hash does not cover the byte, so the header still passes
            // while the checksum fails.
            EXPECT_EQ(MemCardUi_CheckHeader(&damaged.header), c.header ? 0 : 1) << c.offset;
        }
}
} // namespace
