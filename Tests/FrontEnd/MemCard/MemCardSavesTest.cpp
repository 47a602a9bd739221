// The save files of the memory-card screens on a scratch working folder:
// names, space, damage of any kind, and what reaches the progress.
#include "Game/GameFixture.h"

#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/MemCard/MemCardUi.h"

#include <filesystem>
#include <fstream>

namespace
{
// What FreeBytes reports, the same for each card. It counts only after a test has passed FreeBytes
// to the save device, and must be set before the write it is meant to affect.
uint32_t g_freeBytes = 0;

uint32_t FreeBytes(char)
{
    return g_freeBytes;
}

// Calls the save functions directly, without the shell or its screens, and compares their return
// value, the last result and the progress. Slot names are passed as text, so odd spellings and
// paths can be tried.
class MemCardSavesTest : public test::GameSettingsTest
{
protected:
    void SetUp() override
    {
        GameSettingsTest::SetUp();
        LoadGameData("Unlocking {\n EngineCount = 3\n CupCount = 4\n LevelCount = 40\n}");
        // The language file has to be on disk before it is loaded on the next line.
        test::WriteFile("DATA/language/English.txt", "LS_MEMCARD_FILENAME1=Save Slot 1\n");
        LocalText_LoadFile("language\\English.txt");
        SaveDevice_Init();
        MemCardUi_Init();
    }
    void TearDown() override
    {
        MemCardUi_Shutdown();
        // A test may leave its own free-space function in place, so the device is set up afresh
        // here rather than at the end of each test.
        SaveDevice_Init();
        GameSettingsTest::TearDown();
    }

    uint32_t Result() const { return MemCardUi_GetState()->lastResult; }

    // Card 'A' and "Save Slot 1" make the name "ASave Slot 1"; the device derives the folder from
    // that whole name, so the card's letter keeps equal slots apart.
    static std::string FileOf(char card, const std::string& slot)
    {
        const std::string name = card + slot;
        char folder[kSaveDevicePathSize];
        SaveDevice_FolderName(name.c_str(), folder);
        return std::string("SaveGame/") + folder + "/" + name;
    }

    // A save of stars whose bytes are then changed by edit.
    void SaveThenEdit(uint32_t stars, const std::function<void(std::string&)>& edit)
    {
        Progress_SetStars(stars);
        ASSERT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 1);
        std::string bytes = test::ReadFile(FileOf('A', "Save Slot 1"));
        // Checked before the edit, because the edits index fixed offsets up to 826.
        ASSERT_EQ(bytes.size(), 828u);
        edit(bytes);
        test::WriteFile(FileOf('A', "Save Slot 1"), bytes);
    }
};

TEST_F(MemCardSavesTest, ASaveWrittenIsReadBackWholeAndItsHeaderAlone)
{
    Progress_SetStars(321);
    Progress_SetLevelsUnlocked(7);
    Progress_SetVehicleQualified(3, 1);
    data->soundVolume = 0.25f;
    ASSERT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 1);
    EXPECT_EQ(Result(), MEMCARD_RESULT_DONE);
    EXPECT_EQ(MemCardUi_SaveExists('A', "Save Slot 1"), 1);

    // Wiped so that the values checked after the read can have come only from the file.
    Progress_Reset();
    data->soundVolume = 1.0f;
    SaveHeader header{};
    ASSERT_EQ(MemCardUi_ReadSaveHeader('A', "Save Slot 1", &header), 1);
    EXPECT_EQ(header.stars, 321u);
    EXPECT_EQ(header.levelsUnlocked, 7u);
    // One bit for each vehicle: vehicle 3 alone gives 8.
    EXPECT_EQ(header.qualified, 1u << 3);
    EXPECT_EQ(Progress_GetStars(), 0u); // the header alone restores nothing
    EXPECT_EQ(data->soundVolume, 1.0f);

    ASSERT_EQ(MemCardUi_ReadSave('A', "Save Slot 1"), 1);
    EXPECT_EQ(Progress_GetStars(), 321u);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 7u);
    EXPECT_EQ(Progress_IsVehicleQualified(3), 1u);
    // The volume comes back in steps of 1/255: 0.25 * 255 is 63.75, which is kept as 64, so about
    // 0.251 returns instead of 0.25.
    EXPECT_FLOAT_EQ(data->soundVolume, 64.0f / 255.0f);
}

TEST_F(MemCardSavesTest, ADamagedShortLongOrForeignFileNeverReachesTheProgress)
{
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> edit;
        // Whether the header can still be read alone. Damage up to offset 121 spoils it, damage
        // from 124 on spoils just the full read, and a wrong length spoils both.
        bool headerReads;
    };
    // Flipping one bit always changes the byte, whatever it held. The offset is captured by value
    // because the returned function outlives this call.
    const auto flip = [](size_t offset) { return [offset](std::string& b) { b[offset] = char(b[offset] ^ 0x10); }; };
    const Case cases[] = {
        {"a date byte", flip(3), false},
        {"the clock", flip(65), false},
        {"the header's stars", flip(80), false},
        {"the header hash", flip(121), false},
        {"the effects volume", flip(124), true},
        {"a spare settings byte", flip(140), true},
        {"the progress stars", flip(148), true},
        {"a spare progress byte", flip(400), true},
        {"a beaten level", flip(700), true},
        {"the checksum", flip(826), true},
        {"827 bytes", [](std::string& b) { b.pop_back(); }, false},
        {"829 bytes", [](std::string& b) { b.push_back('\0'); }, false},
        {"nothing", [](std::string& b) { b.clear(); }, false},
        {"another file", [](std::string& b) { b.assign(828, 'x'); }, false},
    };
    for (const Case& c : cases)
    {
        data->soundVolume = 0.5f;
        SaveThenEdit(900, c.edit);
        // The file was saved with 900 stars and volume 0.5; these other values would expose a load
        // that restored some fields before finding the damage.
        Progress_SetStars(5);
        data->soundVolume = 0.75f;
        EXPECT_EQ(MemCardUi_ReadSave('A', "Save Slot 1"), 0) << c.what;
        EXPECT_EQ(Result(), MEMCARD_RESULT_FAILED) << c.what;
        EXPECT_EQ(Progress_GetStars(), 5u) << c.what;
        EXPECT_EQ(data->soundVolume, 0.75f) << c.what;
        SaveHeader header{};
        EXPECT_EQ(MemCardUi_ReadSaveHeader('A', "Save Slot 1", &header), c.headerReads ? 1 : 0) << c.what;
    }
}

TEST_F(MemCardSavesTest, ANewSaveNeedsAKilobyteFreeAndAnOverwriteNone)
{
    SaveDevice_SetFreeSpaceFn(FreeBytes);
    // One byte short of the kilobyte a new save needs, although the file itself takes 828. The
    // refusal comes before the SaveGame folder is made.
    g_freeBytes = 1023;
    EXPECT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 0);
    EXPECT_EQ(Result(), MEMCARD_RESULT_NO_SPACE);
    EXPECT_FALSE(std::filesystem::exists("SaveGame"));

    g_freeBytes = 1024;
    EXPECT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 1);
    g_freeBytes = 0;
    Progress_SetStars(42);
    // The last argument, 1, marks an overwrite, which goes through with no free space at all.
    EXPECT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 1), 1);
    EXPECT_EQ(Result(), MEMCARD_RESULT_DONE);
    SaveHeader header{};
    ASSERT_EQ(MemCardUi_ReadSaveHeader('A', "Save Slot 1", &header), 1);
    EXPECT_EQ(header.stars, 42u);
    EXPECT_EQ(MemCardUi_GetSaveSizeKb(), 1);
}

TEST_F(MemCardSavesTest, EachCardKeepsItsOwnSavesAndNamesMatchWithoutCase)
{
    Progress_SetStars(11);
    ASSERT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 1);
    Progress_SetStars(22);
    ASSERT_EQ(MemCardUi_WriteSave('B', "save slot 1", 0), 1);
    EXPECT_NE(FileOf('A', "Save Slot 1"), FileOf('B', "Save Slot 1"));
    // One folder for each save, so two entries although the slot names differ only in case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("SaveGame"), {}), 2);

    EXPECT_EQ(MemCardUi_SaveExists('B', "SAVE SLOT 1"), 1);
    EXPECT_EQ(MemCardUi_SaveExists('C', "Save Slot 1"), 0);
    ASSERT_EQ(MemCardUi_ReadSave('A', "SAVE slot 1"), 1);
    EXPECT_EQ(Progress_GetStars(), 11u);
    ASSERT_EQ(MemCardUi_ReadSave('B', "Save Slot 1"), 1);
    EXPECT_EQ(Progress_GetStars(), 22u);

    // A letter that is no card and a zero both give the no-card result; 'C' is a card without this
    // save, so reading it counts as failed.
    EXPECT_EQ(MemCardUi_WriteSave('Z', "Save Slot 1", 0), 0);
    EXPECT_EQ(Result(), MEMCARD_RESULT_NO_CARD);
    EXPECT_EQ(MemCardUi_ReadSave(0, "Save Slot 1"), 0);
    EXPECT_EQ(Result(), MEMCARD_RESULT_NO_CARD);
    EXPECT_EQ(MemCardUi_ReadSave('C', "Save Slot 1"), 0);
    EXPECT_EQ(Result(), MEMCARD_RESULT_FAILED);
}

TEST_F(MemCardSavesTest, ASlotTextThatWouldLeaveItsFolderNamesNoSave)
{
    // Made beforehand because is_empty below reports an error for a path that does not exist.
    std::filesystem::create_directories("SaveGame");
    // Separators, a drive prefix, two dots even inside a name, and an empty text are all refused,
    // by reads as well as writes.
    for (const char* text : {"..\\..\\Evil", "../Evil", "a/b", "C:\\Evil", "..", "x..y", ""})
    {
        EXPECT_EQ(MemCardUi_WriteSave('A', text, 0), 0) << text;
        EXPECT_EQ(Result(), MEMCARD_RESULT_FAILED) << text;
        EXPECT_EQ(MemCardUi_SaveExists('A', text), 0) << text;
        EXPECT_EQ(MemCardUi_ReadSave('A', text), 0) << text;
        SaveHeader header{};
        EXPECT_EQ(MemCardUi_ReadSaveHeader('A', text, &header), 0) << text;
    }
    EXPECT_TRUE(std::filesystem::is_empty("SaveGame"));
    // Counts the working folder's entries, to catch a file written outside SaveGame.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2); // DATA and SaveGame
}

TEST_F(MemCardSavesTest, AWriteThatFailsHalfwayKeepsTheOldSave)
{
    Progress_SetStars(100);
    ASSERT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 0), 1);
    Progress_SetStars(200);
    SaveDevice_SetFailures(kSaveDeviceFailWrite);
    EXPECT_EQ(MemCardUi_WriteSave('A', "Save Slot 1", 1), 0);
    EXPECT_EQ(Result(), MEMCARD_RESULT_FAILED);
    // Cleared before the read; the 100 stars it returns show that the failed overwrite left the
    // old file whole.
    SaveDevice_SetFailures(0);
    ASSERT_EQ(MemCardUi_ReadSave('A', "Save Slot 1"), 1);
    EXPECT_EQ(Progress_GetStars(), 100u);
}
} // namespace
