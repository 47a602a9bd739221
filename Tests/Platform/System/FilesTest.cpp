/*
 * Checks file access against a real disk, with each test starting in a new temporary folder that
 * is also the working directory, so relative names land there. The tests put files in place
 * through test::WriteFile or std::filesystem, then ask for them through the Fs calls in other case
 * and with backslashes. Changing the disk behind the Fs calls also shows that what they learned
 * from an earlier lookup does not outlive the change.
 */
#include "Platform/System/Files.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace
{
class FilesTest : public ::testing::Test
{
protected:
    // Must stay above cwd, whose initializer reads it. Members are destroyed in reverse order, so
    // cwd also ends before the folder does.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    // Returns the resolved text even when nothing exists under it, so the existence flag comes
    // back separately through found.
    std::string Resolve(const char* name, int* found = nullptr)
    {
        char out[512];
        const int exists = FsPath_Resolve(name, out, sizeof out);
        if (found)
            *found = exists;
        return out;
    }

    std::string ReadAll(const char* name, const char* mode, size_t chunk)
    {
        FsFile* file = FsFile_Open(name, mode);
        if (!file)
            return "<none>";
        std::string text;
        char buffer[64];
        size_t got;
        while ((got = FsFile_Read(buffer, 1, chunk, file)) > 0)
            text.append(buffer, got);
        FsFile_Close(file);
        return text;
    }
};

TEST_F(FilesTest, MixedCaseAndBackslashNamesFindTheFileOnDisk)
{
    test::WriteFile("DATA/Configs/Logos.cfg", "x");
    const char* names[] = {"DATA\\Configs\\Logos.cfg", "data\\configs\\LOGOS.CFG", "Data/CONFIGS/logos.cfg",
                           "DATA\\\\Configs\\Logos.cfg", "DATA/./Configs/../Configs/Logos.cfg"};
    for (const char* name : names)
    {
        // Starts as the opposite of the expected answer, as does the 1 used for the missing file
        // below, so a flag that is never written fails the test.
        int found = 0;
        const std::string path = Resolve(name, &found);
        EXPECT_EQ(found, 1) << name;
        // Compares canonical forms because a resolved path may be spelled differently and still
        // lead to the same file.
        EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical("DATA/Configs/Logos.cfg")) << name;
        EXPECT_EQ(FsFile_Exists(name), 1) << name;
    }
    int found = 1;
    // Parts that exist take their case from the disk, while the missing last part keeps the
    // caller's spelling.
    EXPECT_EQ(Resolve("data\\configs\\missing.cfg", &found), "DATA/Configs/missing.cfg");
    EXPECT_EQ(found, 0);
}

TEST_F(FilesTest, AFileMadeAfterItsFolderWasListedIsFound)
{
    test::WriteFile("DATA/a.txt", "a");
    EXPECT_EQ(FsFile_Exists("data\\A.TXT"), 1); // lists DATA
    EXPECT_EQ(FsFile_Exists("data\\B.TXT"), 0);
    // Made without the Fs calls, just after a lookup of the same name failed. The earlier miss
    // must not be remembered.
    test::WriteFile("DATA/b.txt", "b");
    EXPECT_EQ(FsFile_Exists("data\\B.TXT"), 1);
    std::filesystem::remove("DATA/a.txt");
    EXPECT_EQ(FsFile_Exists("data\\A.TXT"), 0);
}

TEST_F(FilesTest, NewFilesAndFoldersTakeTheCaseOfExistingParts)
{
    std::filesystem::create_directories("DATA/Configs");
    FsFile* file = FsFile_Open("data\\CONFIGS\\New.txt", "w");
    ASSERT_NE(file, nullptr);
    FsFile_Close(file);
    EXPECT_TRUE(std::filesystem::exists("DATA/Configs/New.txt"));

    EXPECT_EQ(FsDir_Create("Data\\[Cache]"), 1);
    EXPECT_TRUE(std::filesystem::is_directory("DATA/[Cache]"));
    // An existing folder counts as success, even when asked for in another case.
    EXPECT_EQ(FsDir_Create("data\\[cache]"), 1); // exists already
    EXPECT_EQ(FsDir_Create("Data\\configs\\new.txt"), 0); // a file is in the way
}

TEST_F(FilesTest, FolderCreationNeverMakesParents)
{
    EXPECT_EQ(FsDir_Create("Data\\[Cache]"), 0);
    EXPECT_EQ(FsDir_Create("Data\\[Cache]\\00"), 0);
    // The second call lacks two parents, so this also shows that no part of the chain was left
    // behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(FilesTest, AFolderIsNotAFile)
{
    std::filesystem::create_directories("DATA/Folder");
    // On Linux, fopen can open a folder for reading, so its success alone does not prove that the
    // name is a file.
    EXPECT_EQ(FsFile_Open("data\\folder", "r"), nullptr);
    EXPECT_EQ(FsFile_Open("data\\folder", "rb"), nullptr);
    EXPECT_EQ(FsFile_Exists("data\\folder"), 0);
    EXPECT_EQ(FsFile_Exists("data\\missing"), 0);
}

TEST_F(FilesTest, TextModeDropsTheCarriageReturnOfEachLineEnd)
{
    test::WriteFile("crlf.txt", "one\r\ntwo\r\n\rthree\r");
    // The small sizes split line ends between reads: at 4, the first four raw bytes are "one\r"
    // and the newline comes after them. A carriage return goes only when a newline follows
    // directly, so the one before "three" and the one at the end stay.
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(64)})
    {
        EXPECT_EQ(ReadAll("CRLF.TXT", "r", chunk), "one\ntwo\n\rthree\r") << chunk;
        EXPECT_EQ(ReadAll("CRLF.TXT", "rb", chunk), "one\r\ntwo\r\n\rthree\r") << chunk;
    }

    FsFile* file = FsFile_Open("crlf.txt", "r");
    // Room for four characters and the terminator: "one\n" just fits, while "\rthree\r" comes out
    // as "\rthr" and "ee\r".
    char line[5];
    std::string lines;
    while (FsFile_GetString(line, sizeof line, file))
        lines += std::string(line) + "|";
    FsFile_Close(file);
    EXPECT_EQ(lines, "one\n|two\n|\rthr|ee\r|");
}

TEST_F(FilesTest, WritingWholeReplacesTheFileOnlyWhenComplete)
{
    ASSERT_EQ(FsFile_WriteWhole("save.bin", "first", 5), 1);
    EXPECT_EQ(test::ReadFile("save.bin"), "first");
    ASSERT_EQ(FsFile_WriteWhole("SAVE.BIN", "second", 6), 1);
    EXPECT_EQ(test::ReadFile("save.bin"), "second");

    // A disk that fills up during the write leaves the old file whole.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an error
    // instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Eight bytes is less than the 100 to be written. The hard limit is kept, so the soft one can
    // be raised again afterwards.
    const rlimit limit{8, previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string big(100, 'x');
    const int written = FsFile_WriteWhole("save.bin", big.data(), big.size());
    // Restored before the checks, because the limit holds for the whole process and would also cut
    // other files it writes, such as a test log.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(test::ReadFile("save.bin"), "second");
    EXPECT_FALSE(std::filesystem::exists("save.bin.tmp"));
    EXPECT_EQ(FsFile_WriteWhole("nofolder\\save.bin", "x", 1), 0);

    // The same through the write limit tests use.
    FsFile_SetWriteLimit(3);
    EXPECT_EQ(FsFile_WriteWhole("save.bin", "third", 5), 0);
    // Three bytes under a limit of three pass, so the limit itself is still allowed.
    EXPECT_EQ(FsFile_WriteWhole("small.bin", "abc", 3), 1);
    FsFile_SetWriteLimit(SIZE_MAX);
    EXPECT_EQ(test::ReadFile("save.bin"), "second");
    EXPECT_FALSE(std::filesystem::exists("save.bin.tmp"));
    EXPECT_EQ(FsFile_WriteWhole("save.bin", "third", 5), 1);
}

TEST_F(FilesTest, RemovalTakesFilesAndEmptyFoldersOnly)
{
    test::WriteFile("SaveGame/Slot/File_01", "x");
    EXPECT_EQ(FsFile_Exists("savegame\\slot\\file_01"), 1); // listed before the removal
    EXPECT_EQ(FsDir_Remove("savegame\\SLOT"), 0);         // not empty
    EXPECT_EQ(FsFile_Remove("savegame\\slot"), 0);        // a folder
    EXPECT_EQ(FsFile_Remove("SAVEGAME\\slot\\FILE_01"), 1);
    EXPECT_EQ(FsFile_Exists("savegame\\slot\\file_01"), 0);
    EXPECT_EQ(FsFile_Remove("SaveGame/Slot/File_01"), 0); // gone already
    EXPECT_EQ(FsDir_Remove("savegame\\slot\\"), 1);
    EXPECT_FALSE(std::filesystem::exists("SaveGame/Slot"));
    EXPECT_EQ(FsDir_Remove("SaveGame/Slot"), 0);
    // The old "Slot" is gone, so the new folder takes the caller's lower case. A stale listing
    // would bring the old spelling back.
    EXPECT_EQ(FsDir_Create("savegame\\slot"), 1); // made again after its listing changed
    EXPECT_TRUE(std::filesystem::is_directory("SaveGame/slot"));
}

TEST_F(FilesTest, FolderListingsLeaveOutDotEntriesAndTellFolders)
{
    test::WriteFile("SaveGame/file", "");
    std::filesystem::create_directories("SaveGame/Folder");
    FsDir* list = FsDir_Open("savegame");
    ASSERT_NE(list, nullptr);
    FsDirEntry entry;
    std::string seen;
    while (FsDir_Next(list, &entry))
        seen += std::string(entry.name) + (entry.isDirectory ? "/" : "") + " ";
    FsDir_Close(list);
    // The order of entries in a folder is not fixed, so both are accepted.
    EXPECT_TRUE(seen == "file Folder/ " || seen == "Folder/ file ") << seen;
    EXPECT_EQ(FsDir_Open("nothere"), nullptr);
    EXPECT_GT(FsDisk_GetFreeBytes("."), 0u);
}
} // namespace
