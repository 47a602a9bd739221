/*
 * Loads small text files through the localized text store and compares what comes back, then
 * checks the search for stream files. The LocalText tests share a fixture that starts the file
 * layer before the text store and stops them in reverse, with language 0 set. Each test writes its
 * files under DATA in a temporary working folder, loads them, and reads texts by key and variant.
 * The Movie test builds its own folders.
 */
#include "Engine/Core/App.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Movie/Movie.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
class LocalTextTest : public ::testing::Test
{
protected:
    // cwd is built from this path, so dir must be declared first.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    // Get passes this one buffer each time, so compare a result before the next call.
    char text[kLocalTextSize];

    void SetUp() override
    {
        FileSys_Init();
        LocalText_Init();
        App_SetLanguage(0);
    }
    void TearDown() override
    {
        LocalText_Shutdown();
        FileSys_Shutdown();
    }
    const char* Get(const char* key, int variant = 0) { return LocalText_Get(key, variant, text, sizeof text); }
};

TEST_F(LocalTextTest, RepeatedKeysBecomeVariants)
{
    // "KEY" and "key " count as one key because case and spaces are ignored, so the second line
    // becomes variant 1.
    test::WriteFile("DATA/language/a.txt", "KEY=One\nkey = Two\nno equals sign\nEmpty=\n=nokey\nLs_Hello= hi there\n");
    LocalText_LoadFile("language\\a.txt");
    EXPECT_STREQ(Get("KEY"), "One");
    EXPECT_STREQ(Get("KEY", 1), " Two");
    EXPECT_STREQ(Get("KEY", 2), "");
    EXPECT_EQ(LocalText_CountVariants(LocalText_HashKey("key")), 2);
    EXPECT_EQ(LocalText_Exists("K E Y", 1), 1);
    EXPECT_EQ(LocalText_Exists("KEY", 2), 0);
    EXPECT_EQ(LocalText_Exists("Empty", 0), 0); // an empty text is not stored
    EXPECT_STREQ(Get("LS_HELLO"), " hi there");   // the leading space stays
    EXPECT_STREQ(Get("Missing"), "");
    EXPECT_EQ(LocalText_Get(nullptr, 0, text, sizeof text), nullptr);
    EXPECT_EQ(LocalText_Get("KEY", 0, nullptr, 0), nullptr);
    EXPECT_STREQ(LocalText_GetByHash(0, 0, text, sizeof text), "");
    EXPECT_EQ(LocalText_HashKey(nullptr), 0u);
    char small[4];
    // Four bytes hold three characters and the terminator, so " hi there" is cut to " hi".
    EXPECT_STREQ(LocalText_Get("Ls_Hello", 0, small, sizeof small), " hi");
}

TEST_F(LocalTextTest, MacrosApplyToTheLinesAfterThem)
{
    // Macro names keep their case, unlike keys, so <name> and <NAME> hold separate values.
    test::WriteFile("DATA/m.txt",
                    "Early=Hello <NAME>\r\n<NAME>=World\r\nLate=Hello <NAME>\r\nTwice=<NAME><NAME>!\r\n"
                    "<name>=lower\r\nCase=<name> <NAME>\r\n<NAME>=Again\r\nAfter=<NAME>\r\n");
    LocalText_DefineMacro("<SIZE>", "<SIZE>x2"); // a value holding its own name expands once
    LocalText_LoadFile("m.txt");
    EXPECT_STREQ(Get("Early"), "Hello <NAME>");
    // Still World although <NAME> ends as Again: macros are expanded while the file loads, not
    // when a text is read.
    EXPECT_STREQ(Get("Late"), "Hello World");
    EXPECT_STREQ(Get("Twice"), "WorldWorld!");
    EXPECT_STREQ(Get("Case"), "lower World");
    EXPECT_STREQ(Get("After"), "Again");
    char out[64];
    EXPECT_STREQ(LocalText_ExpandMacros(out, sizeof out, "[<SIZE>]"), "[<SIZE>x2]");
}

TEST_F(LocalTextTest, ExpansionIsCutAt1023Characters)
{
    const std::string longValue(600, 'v');
    LocalText_DefineMacro("<L>", longValue.c_str());
    char out[kLocalTextSize + 64];
    std::memset(out, 'x', sizeof out);
    // Three values would make 1800 characters. The x filling means strlen gives 1023 only if the
    // terminator is written.
    LocalText_ExpandMacros(out, sizeof out, "<L><L><L>");
    EXPECT_EQ(std::strlen(out), 1023u);
    char small[8];
    EXPECT_STREQ(LocalText_ExpandMacros(small, sizeof small, "<L>"), "vvvvvvv");
}

TEST_F(LocalTextTest, TheLanguageFileNamesTheLanguage)
{
    test::WriteFile("DATA/language/language.txt", "german\n");
    test::WriteFile("DATA/language/German_PC.txt", "Greeting=Hallo PC\n");
    test::WriteFile("DATA/language/German.txt", "Greeting=Hallo\nOther=Ja\n");
    // -1 takes the language from language.txt, where "german" matches without regard to case.
    LocalText_LoadLanguage("language", -1);
    EXPECT_EQ(App_GetLanguage(), 2);
    // The _PC text is variant 0, so it wins over the plain file, which still supplies Other.
    EXPECT_STREQ(Get("Greeting"), "Hallo PC");
    EXPECT_STREQ(Get("Greeting", 1), "Hallo");
    EXPECT_STREQ(Get("Other"), "Ja");
    EXPECT_STREQ(LocalText_GetLanguageName(16), "Slovak");
    EXPECT_EQ(LocalText_GetLanguageName(17), nullptr);
}

TEST_F(LocalTextTest, MissingLanguageFilesFallBackOrKeepTheLanguage)
{
    App_SetLanguage(5);
    LocalText_LoadLanguage("language", -1); // no language.txt: English
    EXPECT_EQ(App_GetLanguage(), 0);
    test::WriteFile("DATA/language/language.txt", "Klingon\n");
    App_SetLanguage(3);
    LocalText_LoadLanguage("language", -1); // unknown name keeps the language
    EXPECT_EQ(App_GetLanguage(), 3);
    // A given number is used as it is, though language.txt still holds the unknown name.
    LocalText_LoadLanguage("language", 6);
    EXPECT_EQ(App_GetLanguage(), 6);
    LocalText_LoadLanguage("language", 40);
    EXPECT_EQ(App_GetLanguage(), 40);
    EXPECT_STREQ(Get("Anything"), "");
}

TEST(Movie, StreamsAreFoundInTheWorkingFolderOrItsParent)
{
    test::TempDir dir;
    test::WriteFile(dir / "Streams/song.wav", "w");
    test::WriteFile(dir / "game/Streams/Video/intro.mpg", "m");
    std::filesystem::create_directories(dir / "game/DATA");
    test::ScopedWorkingDir cwd(dir / "game");
    char path[64];
    EXPECT_EQ(Movie_FindStream(0, "song", "wav", path, sizeof path), 0);
    EXPECT_EQ(Movie_FindStream(1, "song", "wav", path, sizeof path), 1);
    EXPECT_STREQ(path, "..\\Streams\\song.wav");
    EXPECT_EQ(Movie_FindStream(0, "Video\\INTRO", "mpg", path, sizeof path), 1);
    // The file is found without regard to case, but the path keeps the caller's spelling.
    EXPECT_STREQ(path, "Streams\\Video\\INTRO.mpg");
    char tiny[8];
    // The path needs 23 characters, so a buffer of 8 bytes makes the search fail.
    EXPECT_EQ(Movie_FindStream(0, "Video\\intro", "mpg", tiny, sizeof tiny), 0);
}
} // namespace
