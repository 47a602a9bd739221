/*
 * Exercises the save store, which keeps each save as a folder under SaveGame in the working
 * folder, whatever drive letter is given. The usual path is to create a folder, which yields a
 * path ending in a backslash, and then to write, size, read or delete files through that path.
 * Listing turns the folder names back into save names. Free space and failures can be replaced by
 * test settings, which are shared state that SaveDevice_Init resets.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "Platform/System/Files.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace
{
class SaveDeviceTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        FileSys_Init();
        SaveDevice_Init();
    }
    void TearDown() override
    {
        // Clears a free space function or failure flags that a test left set, so they do not reach
        // the next test.
        SaveDevice_Init();
        FileSys_Shutdown();
    }

    static std::set<std::string> ListSaves()
    {
        std::set<std::string> names;
        char name[kSaveDevicePathSize];
        // FindFirst already fills in the first name, hence the do loop below. With no saves it
        // returns -1 and there is no search to close.
        const intptr_t search = SaveDevice_FindFirst('A', name);
        if (search == -1)
            return names;
        do
            names.insert(name);
        while (SaveDevice_FindNext(search, name));
        SaveDevice_FindClose(search);
        return names;
    }
};

TEST_F(SaveDeviceTest, FolderNamesHoldTheHashAndTheUpperCasedName)
{
    char folder[kSaveDevicePathSize];
    ASSERT_EQ(SaveDevice_FolderName("Race 1", folder), 1);
    char expected[64];
    // Eight upper-case hex digits, a dash and the name in upper case. The hash is taken with the
    // space counted.
    std::snprintf(expected, sizeof expected, "%.8X-RACE 1", Hash_String("Race 1", 0, 1));
    EXPECT_STREQ(folder, expected);
    EXPECT_NE(Hash_String("Race 1", 0, 1), Hash_String("Race 1", 1, 1)); // the space counts

    // A separator is refused, so a save is one folder directly under SaveGame.
    for (const char* bad : {"a\\b", "a/b", "..\\x"})
        EXPECT_EQ(SaveDevice_FolderName(bad, folder), 0) << bad;
    const std::string tooLong(300, 'n');
    EXPECT_EQ(SaveDevice_FolderName(tooLong.c_str(), folder), 0);
    // A refused name must leave the caller's path as it was and must not create SaveGame either.
    char path[kSaveDevicePathSize] = "untouched";
    EXPECT_EQ(SaveDevice_CreateFolder('A', "a/b", path, nullptr), 0);
    EXPECT_STREQ(path, "untouched");
    EXPECT_FALSE(std::filesystem::exists("SaveGame"));
}

TEST_F(SaveDeviceTest, SavesAreCreatedListedWrittenAndRead)
{
    EXPECT_EQ(SaveDevice_FindFirst('A', nullptr), -1); // no SaveGame folder
    std::filesystem::create_directory("SaveGame");
    EXPECT_EQ(SaveDevice_FindFirst('A', nullptr), -1); // an empty one

    char pathA[kSaveDevicePathSize], pathC[kSaveDevicePathSize], pathRace[kSaveDevicePathSize];
    ASSERT_EQ(SaveDevice_CreateFolder('A', "Game1", pathA, ""), 1);
    // The letters share one SaveGame folder, so this meets the folder made for A and still
    // succeeds.
    ASSERT_EQ(SaveDevice_CreateFolder('C', "Game1", pathC, ""), 1); // exists already
    ASSERT_EQ(SaveDevice_CreateFolder('A', "Race 1", pathRace, ""), 1);
    char folder[kSaveDevicePathSize];
    SaveDevice_FolderName("Game1", folder);
    EXPECT_EQ(std::string(pathA), std::string("A:\\SaveGame\\") + folder + "\\");

    // Not saves: a plain file, a renamed folder, a folder without a dash.
    test::WriteFile("SaveGame/" + std::string(folder) + ".txt", "");
    // The hash in front is not that of GAME1. Listing checks it against the name, so this folder
    // is skipped.
    std::filesystem::create_directory("SaveGame/00000000-GAME1");
    std::filesystem::create_directory("SaveGame/short");
    EXPECT_EQ(ListSaves(), (std::set<std::string>{"GAME1", "RACE 1"}));

    const std::string data = "progress bytes";
    ASSERT_EQ(SaveDevice_WriteFile(pathA, "slot0.sav", data.data(), uint32_t(data.size())), 1);
    char pathB[kSaveDevicePathSize];
    // Another letter and another case lead to the same folder, because the name is hashed and
    // stored without regard to case.
    SaveDevice_CreateFolder('B', "game1", pathB, "");
    EXPECT_EQ(SaveDevice_GetFileSize(pathB, "slot0.sav"), int32_t(data.size()));
    std::string back(data.size(), '\0');
    EXPECT_EQ(SaveDevice_ReadFile(pathB, "SLOT0.SAV", back.data(), uint32_t(back.size())), 1);
    EXPECT_EQ(back, data);
    // One byte more than the file holds: a read that cannot be filled fails.
    std::string more(data.size() + 1, '\0');
    EXPECT_EQ(SaveDevice_ReadFile(pathB, "slot0.sav", more.data(), uint32_t(more.size())), 0);
    EXPECT_EQ(SaveDevice_GetFileSize(pathB, "none.sav"), -1);
    EXPECT_EQ(SaveDevice_ReadFile(pathB, "none.sav", more.data(), 1), 0);

    // Writing replaces the whole file, so the size falls from 14 bytes to 3.
    ASSERT_EQ(SaveDevice_WriteFile(pathA, "slot0.sav", "new", 3), 1);
    EXPECT_EQ(SaveDevice_GetFileSize(pathA, "slot0.sav"), 3);
    // Writing does not create the folder; CreateFolder has to come first.
    EXPECT_EQ(SaveDevice_WriteFile("A:\\SaveGame\\NOFOLDER\\", "slot0.sav", "x", 1), 0);
}

TEST_F(SaveDeviceTest, SizesAndNames)
{
    // Sizes round up to whole kilobytes, with 1 as the least.
    EXPECT_EQ(SaveDevice_SizeInKb(0), 1);
    EXPECT_EQ(SaveDevice_SizeInKb(1024), 1);
    EXPECT_EQ(SaveDevice_SizeInKb(1025), 2);
    // Adding 1023 in 32 bits before dividing would wrap round and give 0 here.
    EXPECT_EQ(SaveDevice_SizeInKb(0xFFFFFFFFu), 4194304);
    // Zeroed, with a ninth byte, so the eight letters read as a string.
    char letters[9] = {};
    EXPECT_EQ(SaveDevice_GetDriveLetters(letters), 8);
    EXPECT_STREQ(letters, "ABCDEFGH");
    EXPECT_GT(SaveDevice_GetFreeSpace('A'), 0u);

    LocalText_Init();
    // The macro has to be defined before the file is loaded, since the text is expanded then.
    LocalText_DefineMacro("<X>", "Hard Disk");
    test::WriteFile("DATA/t.txt", "LS_CardNamePC=Card <X>\n");
    LocalText_LoadFile("t.txt");
    char name[8];
    EXPECT_EQ(SaveDevice_GetCardName('E', name, sizeof name), 1);
    // "Card Hard Disk" cut to seven characters and a terminator.
    EXPECT_STREQ(name, "Card Ha");
    LocalText_Shutdown();

    test::WriteFile("DATA/whole.bin", "abc");
    EXPECT_EQ(SaveDevice_FileExists("whole.bin"), 1);
    EXPECT_EQ(SaveDevice_FileExists("missing.bin"), 0);

    // Stands in for the card's format operation.
    int (*format)(char, const char*) = Stub_ReturnTrue;
    EXPECT_EQ(format('A', "x"), 1);
}

TEST_F(SaveDeviceTest, DeletingRemovesTheFileThenItsEmptyFolder)
{
    char path[kSaveDevicePathSize], folder[kSaveDevicePathSize];
    ASSERT_EQ(SaveDevice_CreateFolder('B', "BSlot 3", path, nullptr), 1);
    // DeleteSave removes the file that bears the save's own name, so the test writes one of that
    // name inside the folder.
    ASSERT_EQ(SaveDevice_WriteFile(path, "BSlot 3", "save", 4), 1);
    SaveDevice_FolderName("BSlot 3", folder);
    EXPECT_EQ(ListSaves(), std::set<std::string>{"BSLOT 3"});

    EXPECT_EQ(SaveDevice_DeleteSave('B', "bslot 3"), 1); // names match without case
    EXPECT_FALSE(std::filesystem::exists("SaveGame/" + std::string(folder)));
    EXPECT_TRUE(ListSaves().empty());
    EXPECT_EQ(SaveDevice_DeleteSave('B', "BSlot 3"), 0); // nothing left to remove
    EXPECT_EQ(SaveDevice_DeleteSave('B', "a/b"), 0);

    // A folder that holds more than the save stays.
    ASSERT_EQ(SaveDevice_CreateFolder('B', "BSlot 3", path, nullptr), 1);
    ASSERT_EQ(SaveDevice_WriteFile(path, "BSlot 3", "save", 4), 1);
    test::WriteFile("SaveGame/" + std::string(folder) + "/other", "");
    // The result tells of the file: it is 1 even though the folder has to stay.
    EXPECT_EQ(SaveDevice_DeleteSave('B', "BSlot 3"), 1);
    EXPECT_EQ(SaveDevice_GetFileSize(path, "BSlot 3"), -1);
    EXPECT_TRUE(std::filesystem::exists("SaveGame/" + std::string(folder) + "/other"));
}

// Has the form of a free space function and gives the same answer for each drive.
uint32_t TwoKilobytes(char)
{
    return 2048;
}

TEST_F(SaveDeviceTest, TestSourcesStandInForTheDiskAndPutThemselvesBack)
{
    SaveDevice_SetFreeSpaceFn(TwoKilobytes);
    EXPECT_EQ(SaveDevice_GetFreeSpace('C'), 2048u);

    char path[kSaveDevicePathSize];
    ASSERT_EQ(SaveDevice_CreateFolder('A', "ASlot 1", path, nullptr), 1);
    ASSERT_EQ(SaveDevice_WriteFile(path, "ASlot 1", "old save", 8), 1);
    // The flags combine, so both operations fail until they are set again.
    SaveDevice_SetFailures(kSaveDeviceFailWrite | kSaveDeviceFailDelete);
    const std::string fresh(828, 'n');
    EXPECT_EQ(SaveDevice_WriteFile(path, "ASlot 1", fresh.data(), uint32_t(fresh.size())), 0);
    EXPECT_EQ(SaveDevice_DeleteSave('A', "ASlot 1"), 0);
    std::string back(8, '\0');
    // The failed write must not have touched the old file: its eight bytes are still there, not
    // 828 new ones or an empty file.
    ASSERT_EQ(SaveDevice_ReadFile(path, "ASlot 1", back.data(), 8), 1);
    EXPECT_EQ(back, "old save");
    EXPECT_EQ(SaveDevice_GetFileSize(path, "ASlot 1"), 8);

    SaveDevice_SetFailures(0);
    EXPECT_EQ(SaveDevice_WriteFile(path, "ASlot 1", fresh.data(), uint32_t(fresh.size())), 1);
    EXPECT_EQ(SaveDevice_GetFileSize(path, "ASlot 1"), 828);
    SaveDevice_SetFailures(kSaveDeviceFailDelete);
    // Init drops both the failure flag set just above and TwoKilobytes, so the checks below meet
    // the real disk and a delete that works.
    SaveDevice_Init();
    EXPECT_GT(SaveDevice_GetFreeSpace('C'), 0u);
    EXPECT_NE(SaveDevice_GetFreeSpace('C'), 2048u);
    EXPECT_EQ(SaveDevice_DeleteSave('A', "ASlot 1"), 1);
}
} // namespace
