/*
 * Checks the file layer: turning engine names into paths under the data folder, naming and
 * building the cache tree, reading text and binary files, reporting loading progress and storing
 * records in streams. Tests that touch the disk run in a temporary working folder between
 * FileSys_Init and FileSys_Shutdown, while those that only work on strings need neither. Engine
 * names use backslashes and match files whatever their case, so the tests often spell a name
 * differently from the file they wrote. Progress is driven by reads and a manual clock, which
 * keeps its timing exact.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// No data folder is made here, because some tests depend on its absence; the others create it
// themselves.
class FileSysTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override { FileSys_Init(); }
    void TearDown() override { FileSys_Shutdown(); }
};

TEST(FileSys, ResolvePathPutsTheNameUnderTheDataFolder)
{
    // Doubled backslashes shrink to one, and a leading one does not double the separator after the
    // folder.
    EXPECT_STREQ(File_ResolvePath("Configs\\\\Logos.cfg"), "DATA\\Configs\\Logos.cfg");
    EXPECT_STREQ(File_ResolvePath("Configs\\Logos.cfg"), "DATA\\Configs\\Logos.cfg");
    EXPECT_STREQ(File_ResolvePath("\\x"), "DATA\\x");
    const std::string tooLong(2000, 'a');
    // A name that does not fit gives an empty path, not a shortened one that could name another
    // file.
    EXPECT_STREQ(File_ResolvePath(tooLong.c_str()), "");
}

TEST(FileSys, CacheNamesComeFromTheSourceNameHash)
{
    char lower[64], upper[64], data[64], bare[64];
    Cache_PathForName(lower, sizeof lower, "configs\\gamedata.cfg", 0, "cfb");
    // The extension is a printf-style format with arguments, so "%s" with "cfb" gives the same
    // name as "cfb" alone.
    Cache_PathForName(upper, sizeof upper, "CONFIGS\\GameData.CFG", 0, "%s", "cfb");
    Cache_PathForName(data, sizeof data, "Configs\\GameData.cfg", 1, "cfb");
    Cache_PathForName(bare, sizeof bare, "Configs\\GameData.cfg", 0, nullptr);
    const uint32_t hash = Hash_String("Configs\\GameData.cfg", 0, 1);
    char expected[64];
    // The folder is the top six bits of the hash, 00 to 3f, and the file name is all 32 bits in
    // hex.
    std::snprintf(expected, sizeof expected, "[Cache]\\%.2x\\%.8x", hash >> 26, hash);
    EXPECT_STREQ(lower, (std::string(expected) + ".cfb").c_str());
    EXPECT_STREQ(upper, lower);
    EXPECT_STREQ(data, (std::string("Data\\") + expected + ".cfb").c_str());
    EXPECT_STREQ(bare, expected);

    char path[64];
    // 0xFC000001 >> 26 is 0x3f, the last folder. 0x03FFFFFF on the next line has its top six bits
    // clear and falls into 00.
    EXPECT_STREQ(Cache_MakePath(path, sizeof path, 0xFC000001u, 0, "lsf"), "[Cache]\\3f\\fc000001.lsf");
    EXPECT_STREQ(Cache_MakePath(path, sizeof path, 0x03FFFFFFu, 0, nullptr), "[Cache]\\00\\03ffffff");
    // White space counts in cache names.
    Cache_PathForName(path, sizeof path, "Configs\\Game Data.cfg", 0, "cfb");
    EXPECT_STRNE(path, lower);
}

TEST_F(FileSysTest, CacheInitMakesNothingWithoutADataFolder)
{
    Cache_Init(6);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_EQ(File_Exists("[Cache]\\cache.dir"), 0);
}

TEST_F(FileSysTest, CacheInitMakesTheTreeAndTheMarker)
{
    // Lower case on purpose: the data folder is found whatever its case.
    std::filesystem::create_directory("data");
    Cache_Init(6);
    EXPECT_EQ(File_Exists("[Cache]\\cache.dir"), 1);
    EXPECT_EQ(std::filesystem::file_size("data/[Cache]/cache.dir"), 0u);
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/[Cache]"))
    {
        // Passes over the marker file, which lies beside the folders.
        if (!entry.is_directory())
            continue;
        ++folders;
        for (const char* platform : {"pc", "ps2", "xbox", "ngc"})
            EXPECT_TRUE(std::filesystem::is_directory(entry.path() / platform)) << entry.path();
    }
    // Six bits of the hash pick the folder, so Cache_Init(6) makes 2^6 = 64 of them.
    EXPECT_EQ(folders, 64);
    EXPECT_TRUE(std::filesystem::is_directory("data/[Cache]/3f"));
    Cache_Init(6); // again over the existing tree
    EXPECT_EQ(File_Exists("[Cache]\\cache.dir"), 1);
}

TEST_F(FileSysTest, ExistsOpensFilesButNotFolders)
{
    test::WriteFile("DATA/Configs/a.cfg", "x");
    EXPECT_EQ(File_Exists("configs\\A.CFG"), 1);
    EXPECT_EQ(File_Exists("Configs"), 0);
    EXPECT_EQ(File_Exists("Configs\\b.cfg"), 0);
    EXPECT_EQ(File_GetSize("Configs\\a.cfg", 1), 1u);
    // Size 0 is also the answer for a file that does not exist, so it does not tell a missing file
    // from an empty one.
    EXPECT_EQ(File_GetSize("Configs\\b.cfg", 1), 0u);
}

TEST_F(FileSysTest, LinesInTextModeLoseTheirCarriageReturns)
{
    test::WriteFile("DATA/lines.txt", "first\r\nsecond\nlast");
    void* file = File_Open("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    // File_GetString keeps the line feed, while File_GetLine removes it. Both lose the carriage
    // return in text mode.
    EXPECT_STREQ(File_GetString(line, sizeof line, file), "first\n");
    EXPECT_STREQ(File_GetLine(line, sizeof line, file), "second");
    EXPECT_STREQ(File_GetLine(line, sizeof line, file), "last");
    // Null marks the end of the file; the last line was still returned although it has no line
    // feed.
    EXPECT_EQ(File_GetLine(line, sizeof line, file), nullptr);
    File_Close(file);

    uint32_t size = 0;
    char* whole = static_cast<char*>(File_LoadWhole("LINES.TXT", &size));
    ASSERT_NE(whole, nullptr);
    // Loading the whole file changes nothing, so the carriage return is still there, and the
    // caller frees the buffer.
    EXPECT_EQ(std::string(whole, size), "first\r\nsecond\nlast");
    Mem_Free(whole);
    EXPECT_EQ(File_LoadWhole("none.txt", &size), nullptr);
}

TEST_F(FileSysTest, PrintfCutsLongTexts)
{
    std::filesystem::create_directory("DATA");
    void* file = File_Open("out.txt", "w");
    ASSERT_NE(file, nullptr);
    const std::string text(2000, 'z');
    File_Printf(file, "%s|%d", text.c_str(), 7);
    File_Close(file);
    // The formatted text is cut at 1055 characters, so the "|7" after the long string is lost as
    // well.
    EXPECT_EQ(test::ReadFile("DATA/out.txt"), std::string(1055, 'z'));
}

TEST(FileSys, ExtensionIsTheTextAfterTheLastDot)
{
    EXPECT_STREQ(File_GetExtension("a.b\\c.lws"), "lws");
    EXPECT_STREQ(File_GetExtension("name."), "");
    EXPECT_EQ(File_GetExtension("name"), nullptr);
    EXPECT_EQ(File_GetExtension(""), nullptr);
}

// Sets access and modification time to a whole second, so the comparison does not depend on how
// fast the test writes its files.
void SetModified(const char* path, time_t seconds)
{
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST_F(FileSysTest, NewerComparesModificationTimes)
{
    test::WriteFile("DATA/scene.lws", "s");
    // With no cache file the source counts as newer, which makes a caller rebuild. A missing
    // source, checked next, does not.
    EXPECT_EQ(File_IsNewer("Scene.lws", "[Cache]\\00\\1.lsf"), 1); // no cache
    test::WriteFile("DATA/[Cache]/00/1.lsf", "c");
    EXPECT_EQ(File_IsNewer("missing.lws", "[Cache]\\00\\1.lsf"), 0);
    SetModified("DATA/scene.lws", 2000);
    SetModified("DATA/[Cache]/00/1.lsf", 1000);
    EXPECT_EQ(File_IsNewer("Scene.lws", "[cache]\\00\\1.LSF"), 1);
    SetModified("DATA/[Cache]/00/1.lsf", 2000);
    // Equal times do not count as newer.
    EXPECT_EQ(File_IsNewer("Scene.lws", "[Cache]\\00\\1.lsf"), 0);
}

// Keeps what the last progress call reported; -1 is replaced by the first call.
struct ProgressLog
{
    int calls = 0;
    uint32_t lastElapsed = 0;
    float lastProgress = -1;
};

void CountCall(uint32_t elapsed, float progress, void* data)
{
    ProgressLog* log = static_cast<ProgressLog*>(data);
    ++log->calls;
    log->lastElapsed = elapsed;
    log->lastProgress = progress;
}

// Goes back to the start before each read, so a three-byte file can be read any number of times
// without reaching its end.
void ReadOnce(void* file)
{
    char byte;
    File_Seek(file, 0, SEEK_SET);
    File_Read(&byte, 1, 1, file);
}

TEST_F(FileSysTest, ProgressIsReportedOnEveryEleventhReadAfter100Ms)
{
    test::WriteFile("DATA/a.bin", "abc");
    test::ManualClock_Install(1000);
    void* file = File_Open("a.bin", "rb");
    ASSERT_NE(file, nullptr);
    ProgressLog log;
    Loading_Begin(1, CountCall, &log);
    // The last of these reads comes 48 ms after the start, so the reads that are due for a check
    // still find too little time gone.
    for (int i = 0; i < 25; ++i)
    {
        ReadOnce(file);
        test::ManualClock_Advance(2); // 50 ms in all
    }
    EXPECT_EQ(log.calls, 0);

    // Beginning again restarts the elapsed time, which is why 101 is reported below and not 151.
    Loading_Begin(1, CountCall, &log);
    test::ManualClock_Advance(101);
    // Eleven reads in a row hold exactly one eleventh read, wherever the counting stood before.
    for (int i = 0; i < 11; ++i)
        ReadOnce(file);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.lastElapsed, 101u);
    EXPECT_EQ(log.lastProgress, 0.0f);

    // After this, neither the time nor the 30 reads lead to another call.
    Loading_End();
    test::ManualClock_Advance(500);
    for (int i = 0; i < 30; ++i)
        ReadOnce(file);
    EXPECT_EQ(log.calls, 1);
    File_Close(file);
    test::ManualClock_Remove();
}

// Gives the callback the open file to read from and counts how often it was entered.
struct Reentry
{
    void* file;
    int calls;
};

// Draws a loading screen that itself reads files.
void ReadFromCallback(uint32_t, float, void* data)
{
    Reentry* reentry = static_cast<Reentry*>(data);
    ++reentry->calls;
    // Both conditions for another report are met inside the callback: 200 ms pass and 30 reads
    // follow. Only a guard against re-entry keeps the count at 1.
    test::ManualClock_Advance(200);
    for (int i = 0; i < 30; ++i)
        ReadOnce(reentry->file);
}

TEST_F(FileSysTest, ProgressCallbackIsNotReenteredByItsOwnReads)
{
    test::WriteFile("DATA/a.bin", "abc");
    test::ManualClock_Install(1000);
    Reentry reentry{File_Open("a.bin", "rb"), 0};
    ASSERT_NE(reentry.file, nullptr);
    Loading_Begin(1, ReadFromCallback, &reentry);
    test::ManualClock_Advance(150);
    for (int i = 0; i < 11; ++i)
        ReadOnce(reentry.file);
    EXPECT_EQ(reentry.calls, 1);
    Loading_End();
    File_Close(reentry.file);
    test::ManualClock_Remove();
}

TEST_F(FileSysTest, StreamRecordsRoundTrip)
{
    std::filesystem::create_directory("DATA");
    struct Case
    {
        const char* text;
        // Padding leaves at least one zero: "abc" takes 4 + 8 = 12 bytes, and even an empty text
        // takes 8.
        size_t bytes; // length word and padded characters
    } texts[] = {{"", 8}, {"ab", 8}, {"abc", 12}, {"abcd", 12}, {"abcdefg", 16}, {"abcdefgh", 16}};

    RwStream* out = File_OpenStream("records.bin", "wb");
    ASSERT_NE(out, nullptr);
    const uint16_t shorts[3] = {1, 0xFFFF, 3};
    const uint32_t words[2] = {0xDEADBEEF, 7};
    const float vectors[6] = {1, 2, 3, -4, 5.5f, 6};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) * 0.5f;
    EXPECT_EQ(Stream_WriteU16s(out, shorts, 3), 1);
    EXPECT_EQ(Stream_WriteU32s(out, words, 2), 1);
    EXPECT_EQ(Stream_WriteVector3s(out, vectors, 2), 1);
    EXPECT_EQ(Stream_WriteMatrix(out, matrix), 1);
    EXPECT_EQ(Stream_WriteFloats(out, vectors, 1), 1);
    // Three shorts, two words, two vectors of three floats, a matrix of sixteen and one float: 106
    // bytes before the texts. The shorts are not padded.
    size_t expectedSize = 6 + 8 + 24 + 64 + 4;
    for (const Case& c : texts)
    {
        EXPECT_EQ(Stream_WriteString(out, c.text, uint32_t(std::strlen(c.text))), 1);
        expectedSize += c.bytes;
    }
    EXPECT_EQ(Stream_Close(out), 1);
    EXPECT_EQ(std::filesystem::file_size("DATA/records.bin"), expectedSize);

    RwStream* in = File_OpenStream("records.bin", "r");
    ASSERT_NE(in, nullptr);
    uint16_t shortsIn[3];
    uint32_t wordsIn[2];
    float vectorsIn[6], matrixIn[16], floatIn;
    EXPECT_EQ(Stream_ReadU16s(in, shortsIn, 3), 1);
    EXPECT_EQ(Stream_ReadU32s(in, wordsIn, 2), 1);
    EXPECT_EQ(Stream_ReadVector3s(in, vectorsIn, 2), 1);
    EXPECT_EQ(Stream_ReadMatrix(in, matrixIn), 1);
    // A count of 0 succeeds and consumes nothing, so the next read still finds the single float.
    EXPECT_EQ(Stream_ReadVector3s(in, &floatIn, 0), 1);
    EXPECT_EQ(RwStreamRead(in, &floatIn, 4), 4u);
    EXPECT_EQ(std::memcmp(shortsIn, shorts, sizeof shorts), 0);
    EXPECT_EQ(std::memcmp(wordsIn, words, sizeof words), 0);
    EXPECT_EQ(std::memcmp(vectorsIn, vectors, sizeof vectors), 0);
    EXPECT_EQ(std::memcmp(matrixIn, matrix, sizeof matrix), 0);
    for (const Case& c : texts)
    {
        uint32_t length = 0;
        char text[16] = {};
        // The reader takes the length word itself and passes it on. Stream_ReadString must also
        // consume the padding, or the next length would be read from the wrong place.
        ASSERT_EQ(Stream_ReadU32(in, &length), 1);
        ASSERT_EQ(length, std::strlen(c.text));
        EXPECT_EQ(Stream_ReadString(in, text, length), 1);
        EXPECT_STREQ(text, c.text);
    }
    uint32_t word;
    // Everything written has been read, so one more word fails.
    EXPECT_EQ(Stream_ReadU32(in, &word), 0);
    Stream_Close(in);
    EXPECT_EQ(File_OpenStream("records.bin", "x"), nullptr);
}

TEST_F(FileSysTest, ChunksAreFoundByType)
{
    std::filesystem::create_directory("DATA");
    RwStream* out = File_OpenStream("chunks.bin", "w");
    // A chunk header is type, body length and version. Both bodies are one word that repeats the
    // type, which shows whose body was read.
    const uint32_t first[3] = {1, 4, 0x31000}, second[3] = {2, 4, 0x31001};
    Stream_WriteU32s(out, first, 3);
    Stream_WriteU32s(out, &first[0], 1);
    Stream_WriteU32s(out, second, 3);
    Stream_WriteU32s(out, &second[0], 1);
    Stream_Close(out);

    RwStream* in = File_OpenStream("chunks.bin", "r");
    uint32_t length = 0, version = 0, body = 0;
    // The search skips chunk 1 with its body and stops at the body of chunk 2.
    ASSERT_EQ(RwStreamFindChunk(in, 2, &length, &version), TRUE);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(version, 0x31001u);
    EXPECT_EQ(Stream_ReadU32(in, &body), 1);
    EXPECT_EQ(body, 2u);
    // The search only goes forward, and chunk 1 lies behind the current position. Null is accepted
    // for results that are not wanted.
    EXPECT_EQ(RwStreamFindChunk(in, 1, nullptr, nullptr), FALSE);
    Stream_Close(in);
}
} // namespace
