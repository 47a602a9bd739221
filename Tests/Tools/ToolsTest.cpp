/*
 * Runs the command-line tools as separate processes on small sources written to a temporary
 * folder, then reads the results back through the engine's loaders, the image library or FreeType.
 * The ToolsTest fixture makes that folder the working folder, so the engine finds DATA and
 * game.wad inside it. Exit code 0 means success, 1 an input that was refused and 2 a wrong command
 * line, and refusals are also checked by their message. FileSys and the Rw engine keep
 * process-wide state, so the tests that start them also stop them before they end.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/Wad.h"
#include "Engine/Sound/Wave.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"
#include "Tools/LwoText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Flattens a parse into one string, so that a single comparison covers order, depth, keys and
// values. A block shows up as an entry whose value is "{", and its contents follow one level
// deeper: "A {\n B = 1\n}" gives "0:A={;1:B=1;". The closing brace makes no entry.
std::string Describe(const std::vector<ConfigSourceEntry>& entries)
{
    std::string text;
    for (const ConfigSourceEntry& e : entries)
        text += std::to_string(e.depth) + ":" + e.key + "=" + e.value + ";";
    return text;
}

TEST(ConfigSource, ReadableLinesBecomeEntries)
{
    struct Case
    {
        const char* source;
        const char* entries; // or the error
        bool ok;
    } cases[] = {
        {"Key = value\n", "0:Key=value;", true},
        {"  Key=  spaced value  # comment\n", "0:Key=spaced value;", true},
        {"Key = \"  keeps # and spaces \"  # comment\n", "0:Key=  keeps # and spaces ;", true},
        {"Empty =\n", "0:Empty=;", true},
        {"# only a comment\n\n   \n", "", true},
        {"A {\n B = 1\n C { # inner\n  D = 2\n }\n}\nA = again\n", "0:A={;1:B=1;1:C={;2:D=2;0:A=again;", true},
        {"Key = x\r\nOther = y\r\n", "0:Key=x;0:Other=y;", true},
        {"Path = a::b|c,d\n", "0:Path=a::b|c,d;", true},
        {"A {\n", "1: a block is not closed", false},
        {"}\n", "1: \"}\" without a block", false},
        {"x\nJust words\n", "1: expected \"Key = value\", \"Name {\" or \"}\"", false},
        {"= value\n", "1: a value without a key", false},
        {"Key = \"open\n", "1: the quoted value is not closed", false},
        {"Key = \"a\" b\n", "1: text after the quoted value", false},
        {"A = 1\n\"Key\" = value\n", "2: a quoted key (the engine finds keys by their bare text)", false},
        {"\"Block\" {\n}\n", "1: a quoted block name (the engine finds keys by their bare text)", false},
    };
    for (const Case& c : cases)
    {
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        EXPECT_EQ(ConfigSource_Parse(c.source, &entries, &error), c.ok) << c.source;
        // The middle column holds the flattened entries when the parse should succeed and the
        // exact error, line number first, when it should not. A wrong result therefore prints what
        // the parser really said.
        EXPECT_EQ(c.ok ? Describe(entries) : error, c.entries) << c.source;
    }
}

// Members are built in the order they are declared, so dir must stay above cwd, which takes its
// path. They are destroyed in reverse, so cwd is gone before the folder it points at.
class ToolsTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    static test::ProcessResult Run(const char* tool, const std::vector<std::string>& args)
    {
        return test::RunProgram(tool, args, {}, "");
    }
};

TEST_F(ToolsTest, EachToolExplainsItself)
{
    // Asking for help is a success and prints to standard output, while a call without arguments
    // is a usage error: exit code 2, with the text on standard error.
    for (const char* tool : {KILN_ATF, KILN_BWL, KILN_CFGC, KILN_CFGDUMP, KILN_WADPACK, KILN_FONTGEN, KILN_IMAGEGEN, KILN_SOUNDGEN, KILN_SPLASHGEN,
                             KILN_TRACKGEN})
    {
        const test::ProcessResult help = Run(tool, {"--help"});
        EXPECT_EQ(help.exitCode, 0) << tool;
        // rfind with position 0 can only match at the very start, so this checks that the output
        // begins with the text. The same idiom is used further down.
        EXPECT_EQ(help.out.rfind("usage: ", 0), 0u) << tool;
        const test::ProcessResult wrong = Run(tool, {});
        EXPECT_EQ(wrong.exitCode, 2) << tool;
        EXPECT_NE(wrong.err.find("usage: "), std::string::npos) << tool;
    }
}

TEST_F(ToolsTest, CompiledFilesGoWhereTheEngineLoadsThemAndDumpAsRead)
{
    // The title is quoted because a bare # would start a comment and cut the value to "Kiln".
    test::WriteFile(dir / "GameData.cfg", "Game {\n  Laps = 3\n  Title = \"Kiln # 1\"\n}\n");
    const test::ProcessResult compiled =
        Run(KILN_CFGC, {dir / "GameData.cfg", "--name", "Configs\\GameData.cfg", "--data", dir / "DATA"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;

    // The file system comes up before the configs that load through it, and goes down last.
    // Nothing tells the engine where the compiled file is: it looks under DATA in the working
    // folder, which is the folder given to --data above.
    FileSys_Init();
    Config_Init();
    // The case differs from the name given to the compiler on purpose, since both spellings must
    // lead to the same compiled file.
    ConfigEntry* handle = Config_Load("CONFIGS\\gamedata.cfg");
    ASSERT_NE(handle, nullptr);
    int32_t laps = 0;
    EXPECT_EQ(Config_GetInt(handle, "Game::Laps", &laps), 1);
    EXPECT_EQ(laps, 3);
    EXPECT_STREQ(Config_GetValue(handle, "Game::Title"), "Kiln # 1");
    // A block is an entry of its own, and its value is the opening brace.
    EXPECT_STREQ(Config_GetValue(handle, "Game"), "{");
    Config_Release(handle);
    FileSys_Shutdown();

    // With -o the compiler writes to exactly the path given, in place of the one derived from
    // --name and --data.
    ASSERT_EQ(Run(KILN_CFGC, {dir / "GameData.cfg", "-o", dir / "out.cfb"}).exitCode, 0);
    const test::ProcessResult dump = Run(KILN_CFGDUMP, {dir / "out.cfb"});
    EXPECT_EQ(dump.exitCode, 0);
    char expected[256];
    // The columns are depth, key hash and the text, indented two spaces for each level. The hash
    // covers only the upper-case key, so Laps inside Game is hashed as "LAPS" and not as
    // "GAME::LAPS".
    std::snprintf(expected, sizeof expected, "0\t%08x\tGame = {\n1\t%08x\t  Laps = 3\n1\t%08x\t  Title = Kiln # 1\n",
                  Hash_String("GAME", 1, 1), Hash_String("LAPS", 1, 1), Hash_String("TITLE", 1, 1));
    EXPECT_EQ(dump.out, expected);

    test::WriteFile(dir / "Bad.cfg", "Game {\n  Laps 3\n}\n");
    const test::ProcessResult bad = Run(KILN_CFGC, {dir / "Bad.cfg", "-o", dir / "bad.cfb"});
    EXPECT_EQ(bad.exitCode, 1);
    // "Laps 3" has no equals sign and stands on the second line, so the message must carry the
    // file's name and 2.
    EXPECT_NE(bad.err.find("Bad.cfg:2: "), std::string::npos) << bad.err;
    EXPECT_EQ(Run(KILN_CFGDUMP, {dir / "none.cfb"}).exitCode, 1);
}

TEST_F(ToolsTest, BoneWeightsFollowTheMeshsVerticesSortedBySurface)
{
    // Two triangles of surface B before one of surface A; "Up" weighs the top point only.
    LwoSource source;
    std::string error;
    // A weight line belongs to the point before it. Point 0 has Down 1, point 1 has half of each
    // map and point 2 has Up 1. The triangles of B come first in the source, so a tool that kept
    // the source order would fail below.
    ASSERT_TRUE(LwoText_Parse("surface A\nsurface B\npoint 0 0 0\nweight Down 1\npoint 1 0 0\nweight Down 0.5\n"
                              "weight Up 0.5\npoint 0 1 0\nweight Up 1\ntri 0 1 2 B\ntri 2 1 0 B\ntri 1 2 0 A\n",
                              &source, &error))
        << error;
    ASSERT_TRUE(LwoWrite_File(source.object, dir / "Rig.lwo", &error)) << error;
    const test::ProcessResult made = Run(KILN_BWL, {dir / "Rig.lwo", "--maps", "Up,Down", "-o", dir / "Rig.bwl"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string bytes = test::ReadFile(dir / "Rig.bwl");
    // Two 32-bit counts make 8 bytes. Then come 9 corners (3 triangles of 3) with 2 maps of 4-byte
    // floats, 72 bytes, for 80 in all. Corners are not shared between triangles, although there
    // are only 3 points.
    ASSERT_EQ(bytes.size(), 8u + 9 * 2 * 4);
    // The whole file is copied into floats for easy comparison, but its first two words are
    // integers. They are read again into counts and skipped when the weights are compared.
    std::vector<float> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    uint32_t counts[2];
    std::memcpy(counts, bytes.data(), 8);
    EXPECT_EQ(counts[0], 9u);
    EXPECT_EQ(counts[1], 2u);
    // Up, Down of each corner: A's triangle (points 1 2 0) first, then B's two.
    const std::vector<float> expected = {0.5f, 0.5f, 1, 0, 0, 1, 0, 1, 0.5f, 0.5f, 1, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    // A's corners 1, 2, 0 give the pairs (0.5, 0.5), (1, 0) and (0, 1). The order within a pair is
    // that of --maps, Up before Down, and a point that a map does not mention weighs 0.
    EXPECT_EQ(std::vector<float>(words.begin() + 2, words.end()), expected);

    ASSERT_EQ(Run(KILN_BWL, {dir / "Rig.lwo", "--maps", "Down", "--name", "Objects\\Rig", "--data", dir / "DATA"})
                  .exitCode,
              0);
    // The name was given as "Objects\\Rig" without an extension, and is asked for here in other
    // case and with .lwo. Both must come to the same cache file.
    char cache[64];
    Cache_PathForName(cache, sizeof cache, "OBJECTS\\rig.lwo", 0, "bwl");
    std::string path = dir / "DATA/";
    // The engine's path uses backslashes, which have to become slashes before the test can open
    // the file itself.
    for (const char* c = cache; *c; ++c)
        path += *c == '\\' ? '/' : *c;
    // With one map there is one float a corner: 8 + 36 = 44 bytes.
    EXPECT_EQ(test::ReadFile(path).size(), 8u + 9 * 4);

    test::WriteFile(dir / "Text.lwo", "FORM of no object\n");
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
        // The first three are files or maps that do not fit, exit code 1. The last two are wrong
        // command lines, exit code 2: no --maps at all, and a trailing comma that leaves an empty
        // map name.
        const char* says;
    } bad[] = {
        {{dir / "Rig.lwo", "--maps", "Up,Side", "-o", dir / "bad.bwl"}, 1, "no weight map \"Side\""},
        {{dir / "none.lwo", "--maps", "Up", "-o", dir / "bad.bwl"}, 1, "cannot read"},
        {{dir / "Text.lwo", "--maps", "Up", "-o", dir / "bad.bwl"}, 1, "not a LightWave object"},
        {{dir / "Rig.lwo", "-o", dir / "bad.bwl"}, 2, "usage: "},
        {{dir / "Rig.lwo", "--maps", "Up,", "-o", dir / "bad.bwl"}, 2, "usage: "},
    };
    for (const auto& c : bad)
    {
        const test::ProcessResult result = Run(KILN_BWL, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // All the cases name the same output, so one check shows that no refused run left a file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.bwl"));
}

TEST_F(ToolsTest, AnimationSetsGoWhereTheEngineLoadsThem)
{
    test::WriteFile(dir / "Wave.anim", "clip Wave Wave.lws\ntrigger Horn\nevent Wave Horn 0 0 1\n");
    ASSERT_EQ(Run(KILN_ATF, {dir / "Wave.anim", "--name", "Anims\\Wave", "--data", dir / "DATA"}).exitCode, 0);
    char cache[64];
    // As with the weights, the set is looked up by the engine's own naming and in other case than
    // it was written.
    Cache_PathForName(cache, sizeof cache, "ANIMS\\wave", 0, "atf");
    std::string path = dir / "DATA/";
    for (const char* c = cache; *c; ++c)
        path += *c == '\\' ? '/' : *c;
    // The terms add up to 84 bytes. Only the size is checked here, not the contents.
    EXPECT_EQ(test::ReadFile(path).size(), 4u + 8 + 16 + 12 + 8 + 4 + 12 + 20);

    // The event uses Horn, but no trigger line declares it, so the event's line, the second, is
    // the one to be reported.
    test::WriteFile(dir / "Bad.anim", "clip Wave Wave.lws\nevent Wave Horn 0 0 1\n");
    const test::ProcessResult bad = Run(KILN_ATF, {dir / "Bad.anim", "-o", dir / "bad.atf"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("Bad.anim, line 2: no trigger 'Horn'"), std::string::npos) << bad.err;
}

TEST_F(ToolsTest, DumpSaysWhenAFileIsEmptyOrARecordIsCutShort)
{
    test::WriteFile(dir / "Two.cfg", "Laps = 3\nTitle = Kiln\n");
    ASSERT_EQ(Run(KILN_CFGC, {dir / "Two.cfg", "-o", dir / "two.cfb"}).exitCode, 0);
    // The cuts below are prefixes of this valid file. Its second record starts at byte 28, which
    // is where the messages must point.
    const std::string whole = test::ReadFile(dir / "two.cfb");
    struct Case
    {
        const char* what;
        size_t keep;
        const char* message;
    } cases[] = {
        {"empty", 0, "is empty"},
        {"three bytes", 3, "record 1 (at byte 0) is cut short"},
        {"second record without its depth", whole.size() - 2, "record 2 (at byte 28) is cut short"},
        {"second record cut in its key", 31, "record 2 (at byte 28) is cut short"},
    };
    for (const Case& c : cases)
    {
        test::WriteFile(dir / "cut.cfb", whole.substr(0, c.keep));
        const test::ProcessResult dump = Run(KILN_CFGDUMP, {dir / "cut.cfb"});
        EXPECT_EQ(dump.exitCode, 1) << c.what;
        EXPECT_NE(dump.err.find(c.message), std::string::npos) << c.what << ": " << dump.err;
    }
    // What the engine still reads is listed before the complaint.
    test::WriteFile(dir / "cut.cfb", whole.substr(0, whole.size() - 2));
    // The first record is whole, so its line, starting with depth 0 and a tab, must still reach
    // standard output although the run fails.
    EXPECT_EQ(Run(KILN_CFGDUMP, {dir / "cut.cfb"}).out.rfind("0\t", 0), 0u);
}

TEST_F(ToolsTest, PackedArchivesMount)
{
    test::WriteFile(dir / "tree/DATA/Configs/Logos.cfg", "Splash.png 2.0\r\n");
    // 4100 bytes made of two long runs shrink to very little. The whole archive, with the other
    // file and its own tables, must come out smaller than this one file, which cannot happen if it
    // is stored as it is.
    test::WriteFile(dir / "tree/DATA/Textures/a.bin", std::string(4000, 'a') + std::string(100, 'b'));
    const test::ProcessResult packed = Run(KILN_WADPACK, {dir / "tree", "-o", dir / "game.wad", "--compress"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_LT(std::filesystem::file_size(dir / "game.wad"), 4100u);

    FileSys_Init();
    Wad_Init();
    // The relative name works because the fixture's folder is the working folder. The loose files
    // lie under tree, not under DATA here, so the opens below have to be served by the archive.
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    void* file = File_Open("configs\\logos.cfg", "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    // The source line ends in CR LF, and text mode hands it back with a plain newline.
    EXPECT_STREQ(File_GetString(line, sizeof line, file), "Splash.png 2.0\n");
    File_Close(file);
    // The size is that of the unpacked data, 4000 + 100, not the space it takes in the archive.
    EXPECT_EQ(File_GetSize("Textures\\a.bin", 1), 4100u);
    Wad_Close();
    FileSys_Shutdown();
}

TEST_F(ToolsTest, PackingEndsWithAMessageOnALoopOrAnUnreadableEntry)
{
    test::WriteFile(dir / "loop/DATA/a.txt", "a");
    // The link leads back to the folder that contains it, so a walk that follows links would go
    // down again, again, again without end.
    std::filesystem::create_directory_symlink(dir / "loop/DATA", dir / "loop/DATA/again");
    test::WriteFile(dir / "dangling/DATA/a.txt", "a");
    // This link's target does not exist: the entry is listed in its folder but cannot be opened.
    std::filesystem::create_symlink(dir / "dangling/nowhere", dir / "dangling/DATA/gone.bin");
    test::WriteFile(dir / "twisted/DATA/a.txt", "a");
    // Two links that name each other never resolve to a file. Unlike the first tree, the loop is
    // in the links themselves and not in the folders.
    std::filesystem::create_symlink(dir / "twisted/DATA/y", dir / "twisted/DATA/x");
    std::filesystem::create_symlink(dir / "twisted/DATA/x", dir / "twisted/DATA/y");
    const struct
    {
        const char* tree;
        const char* message;
    } cases[] = {
        {"loop", "kiln-wadpack: folder loop: "},
        {"dangling", "kiln-wadpack: cannot read "},
        {"twisted", "kiln-wadpack: cannot read "},
        {"missing", "kiln-wadpack: "},
    };
    for (const auto& c : cases)
    {
        const test::ProcessResult packed = Run(KILN_WADPACK, {dir / c.tree, "-o", dir / "game.wad"});
        EXPECT_EQ(packed.exitCode, 1) << c.tree << ": " << packed.err;
        // The message has to be the very first thing on standard error, which also rules out a run
        // that ends in an uncaught exception.
        EXPECT_EQ(packed.err.rfind(c.message, 0), 0u) << c.tree << ": " << packed.err;
    }
}

TEST_F(ToolsTest, PackingWarnsOfNamesThatDifferOnlyInCaseAndStoresTextWhateverItsExtension)
{
    // The two names differ only in case, so this needs a file system that keeps them apart. On one
    // that does not, the second write would replace the first and there would be nothing to warn
    // about.
    test::WriteFile(dir / "tree/DATA/Sounds/Horn.wav", "RIFF\x04\0\0\0WAVE");
    test::WriteFile(dir / "tree/DATA/Sounds/HORN.WAV", "RIFF\x04\0\0\0WAVE");
    // The two-byte sequences are valid UTF-8, so this counts as text although it is not plain
    // ASCII and has no .cfg or .txt extension.
    test::WriteFile(dir / "tree/DATA/Notes.ini", "first = 1\r\nsecond = \xc3\xa9t\xc3\xa9\r\n");
    // The control bytes at the end make this binary, even though it starts with an ordinary line.
    test::WriteFile(dir / "tree/DATA/Control.dat", std::string("line\r\n\x01\x02", 8));
    // A lone E9 byte followed by CR is not valid UTF-8, so this file must not be treated as text.
    test::WriteFile(dir / "tree/DATA/Latin1.dat", "caf\xe9\r\n");
    const test::ProcessResult packed = Run(KILN_WADPACK, {dir / "tree", "-o", dir / "game.wad"});
    // A name clash is only a warning: the archive is still written and the exit code stays 0.
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_NE(packed.err.find("kiln-wadpack: warning: "), std::string::npos) << packed.err;
    EXPECT_NE(packed.err.find("HORN.WAV and Horn.wav have one name hash"), std::string::npos) << packed.err;

    FileSys_Init();
    Wad_Init();
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    const struct
    {
        const char* name;
        bool text;
    } cases[] = {{"Notes.ini", true}, {"Control.dat", false}, {"Latin1.dat", false}, {"Sounds\\horn.wav", false}};
    for (const auto& c : cases)
    {
        // Text mode opens only entries that were stored as text and gives null for the others,
        // which shows how the packer classified each file. Binary mode must open all four.
        void* text = File_Open(c.name, "r");
        EXPECT_EQ(text != nullptr, c.text) << c.name;
        if (text)
        {
            char line[64];
            EXPECT_STREQ(File_GetString(line, sizeof line, text), "first = 1\n");
            File_Close(text);
        }
        void* bytes = File_Open(c.name, "rb");
        EXPECT_NE(bytes, nullptr) << c.name;
        if (bytes)
            File_Close(bytes);
    }
    Wad_Close();
    FileSys_Shutdown();
}

TEST_F(ToolsTest, FontsAreRenderedIntoMetricsAndImages)
{
    const std::string met = dir / "Fonts/Mono.met";
    const test::ProcessResult made =
        Run(KILN_FONTGEN, {KILN_FONT_DIR "/DejaVuSansMono.ttf", "-o", met, "--pixels", "16"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(std::filesystem::file_size(dir / "Fonts/Mono.png") > 0);
    // The tool writes a second picture beside the first, with an m in front of its name.
    EXPECT_TRUE(std::filesystem::file_size(dir / "Fonts/mMono.png") > 0);

    FILE* text = std::fopen(met.c_str(), "r");
    ASSERT_NE(text, nullptr);
    char variant[32] = {}, image[64] = {};
    int baseline = 0;
    // The header holds the variant, the picture's file name and the baseline. The widths 31 and 63
    // leave room for the terminating zero in each buffer.
    ASSERT_EQ(std::fscanf(text, "%31s %63s %d", variant, image, &baseline), 3);
    EXPECT_STREQ(variant, "METRICS1");
    EXPECT_STREQ(image, "Mono.png");
    int code, l, t, r, b, count = 0, expectedCode = 32, width = -1, height = -1;
    // The loop stops at the first line that does not give five numbers, normally the end of the
    // file. The count below catches a table that breaks off early.
    while (std::fscanf(text, "%d %d %d %d %d", &code, &l, &t, &r, &b) == 5)
    {
        // Codes must rise by one from 32 without a gap or a repeat.
        EXPECT_EQ(code, expectedCode++);
        EXPECT_GE(l, 0);
        EXPECT_LE(r, 512);
        // A monospaced font: every cell as wide and as high as the first.
        width = width < 0 ? r - l : width;
        height = height < 0 ? b - t : height;
        EXPECT_EQ(r - l, width) << code;
        EXPECT_EQ(b - t, height) << code;
        ++count;
    }
    std::fclose(text);
    // 32 to 126, the printable ASCII characters, are 126 - 32 + 1 = 95.
    EXPECT_EQ(count, 95);
    EXPECT_GT(baseline, 0);
    EXPECT_LT(baseline, height);

    // A font that cannot be read is a bad input, exit code 1, while a last character of 200 is a
    // bad command line, exit code 2.
    EXPECT_EQ(Run(KILN_FONTGEN, {dir / "none.ttf", "-o", met}).exitCode, 1);
    EXPECT_EQ(Run(KILN_FONTGEN, {KILN_FONT_DIR "/DejaVuSansMono.ttf", "-o", met, "--last", "200"}).exitCode, 2);
}

// The ink FreeType draws for a character at that size: the sum of its coverage.
uint64_t InkOf(FT_Face face, int code)
{
    // FreeType returns nonzero on failure. The character then counts as having no ink, so a cell
    // with any ink would not match.
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER))
        return 0;
    // The bitmap belongs to the face's glyph slot and is overwritten by the next load, so it is
    // summed up before returning.
    const FT_Bitmap& bm = face->glyph->bitmap;
    uint64_t ink = 0;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
            ink += bm.buffer[static_cast<size_t>(row) * bm.pitch + col];
    return ink;
}

TEST_F(ToolsTest, EveryGlyphCellHoldsAllOfItsInk)
{
    // Faces and sizes where letters such as "J", "j", "f", "r" and "K" reach
    // past their advance or below the descent.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The engine must be running before an image format is registered, and the format must be
    // registered before RwImageRead can load a PNG.
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    const struct
    {
        const char* ttf;
        int pixels;
    } faces[] = {{"DejaVuSans-Bold.ttf", 28}, {"DejaVuSans.ttf", 18}, {"DejaVuSansMono.ttf", 14}, {"DejaVuSerif.ttf", 40}};
    for (const auto& f : faces)
    {
        SCOPED_TRACE(f.ttf);
        const std::string font = std::string(KILN_FONT_DIR) + "/" + f.ttf;
        const std::string met = dir / "Ink/Face.met";
        ASSERT_EQ(Run(KILN_FONTGEN, {font, "-o", met, "--pixels", std::to_string(f.pixels)}).exitCode, 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, font.c_str(), 0, &face), 0);
        // A width of 0 means the same as the height. The size must equal the one passed to
        // --pixels, or the two sums would belong to different glyphs.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(f.pixels)), 0);
        RwImage* image = RwImageRead((dir / "Ink/Face.png").c_str());
        ASSERT_NE(image, nullptr);
        const int width = RwImageGetWidth(image), height = RwImageGetHeight(image);
        const RwUInt8* pixels = RwImageGetPixels(image);

        FILE* text = std::fopen(met.c_str(), "r");
        ASSERT_NE(text, nullptr);
        char variant[32] = {}, imageName[64] = {};
        int baseline = 0;
        ASSERT_EQ(std::fscanf(text, "%31s %63s %d", variant, imageName, &baseline), 3);
        int code, l, t, r, b, cells = 0, lineHeight = -1;
        while (std::fscanf(text, "%d %d %d %d %d", &code, &l, &t, &r, &b) == 5)
        {
            ++cells;
            // This is an assertion rather than an expectation because the loops below index the
            // pixels with these bounds, and a cell outside the picture would read past its end.
            ASSERT_TRUE(l >= 0 && t >= 0 && r <= width && b <= height && l < r && t < b) << code;
            lineHeight = lineHeight < 0 ? b - t : lineHeight;
            EXPECT_EQ(b - t, lineHeight) << char(code);
            uint64_t inCell = 0;
            for (int y = t; y < b; ++y)
                for (int x = l; x < r; ++x)
                    inCell += pixels[(static_cast<size_t>(y) * width + x) * 4 + 3];
            // Equality catches errors both ways. A tail of "J" that is cut off makes the cell's
            // sum too small, and one that spills into the next cell makes that cell's sum too
            // large.
            EXPECT_EQ(inCell, InkOf(face, code)) << "'" << char(code) << "'";
        }
        std::fclose(text);
        EXPECT_EQ(cells, 95);
        // The pixels pointer refers to memory of this image, so the image is released only after
        // the last cell has been read.
        RwImageDestroy(image);
        FT_Done_Face(face);
    }
    RwEngineTerm();
    // The faces were released inside the loop, before the library that they came from.
    FT_Done_FreeType(library);
}

TEST(GameData, SourcesAreCompiledIntoTheWorkingFolder)
{
    // No tool is run here. The folder must already hold the compiled game data when the test
    // starts.
    test::ScopedWorkingDir cwd(KILN_TEST_GAME_DIR);
    FileSys_Init();
    Config_Init();
    ConfigEntry* handle = Config_Load("Configs\\Sample.cfg");
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(Config_GetValue(handle, "Vehicle::Name"), "Kart # 1");
    float radius = 0;
    // Nested blocks are reached by joining their keys with "::", here two levels down.
    EXPECT_EQ(Config_GetFloat(handle, "Vehicle::Wheel::Radius", &radius), 1);
    EXPECT_FLOAT_EQ(radius, 0.35f);
    Config_Release(handle);

    // Plain text is copied as it is and read in text mode.
    void* sizes = File_Open("configs\\listSizes.cfg", "r");
    ASSERT_NE(sizes, nullptr);
    char line[64];
    EXPECT_STREQ(File_GetString(line, sizeof line, sizes), "Nodes 512\n");
    File_Close(sizes);
    EXPECT_TRUE(std::filesystem::exists("Streams/Flags.txt"));
    // The readable source was not copied along, so the values above came from the compiled form.
    EXPECT_FALSE(std::filesystem::exists("DATA/Configs/Sample.cfg"));
    FileSys_Shutdown();
}
} // namespace

TEST_F(ToolsTest, TonesBecomeAWaveTheEngineReads)
{
    // At 8000 samples a second the three parts take 4000, 2000 and 2000 samples, so the rest
    // covers 4000 to 5999 and the second tone starts at 6000.
    test::WriteFile(dir / "Blip.tones", "# two notes and a rest\nrate 8000\ntone 1000 0.5\nrest 0.25\ntone 500 0.25 1\n");
    ASSERT_EQ(Run(KILN_SOUNDGEN, {dir / "Blip.tones", "-o", dir / "Blip.wav"}).exitCode, 0);
    const std::string bytes = test::ReadFile(dir / "Blip.wav");
    AudioFormat format{};
    WaveChunk riff{}, data{};
    WaveFile* file = Wave_OpenMemory(bytes.data(), bytes.size(), &format, &riff);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 8000u);
    EXPECT_EQ(format.bitsPerSample, 16);
    ASSERT_EQ(Wave_FindData(file, &riff, &data), 1);
    ASSERT_EQ(data.size, 8000u * 2);
    std::vector<int16_t> samples(8000);
    uint32_t read = 0;
    ASSERT_EQ(Wave_Read(file, &data, data.size, samples.data(), &read), 1);
    Wave_Close(file);

    // Rising zero crossings count each tone's cycles; the rest is silent.
    auto cycles = [&](size_t from, size_t to) {
        // Counting starts one past from, so that the sample before it still belongs to the stretch
        // being measured.
        int count = 0;
        for (size_t i = from + 1; i < to; ++i)
            count += samples[i - 1] < 0 && samples[i] >= 0;
        return count;
    };
    // 1000 Hz for 0.5 s makes 500 cycles, and 500 Hz for 0.25 s makes 125. One is allowed either
    // way because the first cycle starts at zero, with no negative sample before it to count as a
    // crossing.
    EXPECT_NEAR(cycles(0, 4000), 500, 1);
    EXPECT_NEAR(cycles(6000, 8000), 125, 1);
    for (size_t i = 4000; i < 6000; ++i)
        ASSERT_EQ(samples[i], 0) << i;
    // Each tone rises from and falls to silence, so notes join without clicks.
    EXPECT_LT(std::abs(samples[0]) + std::abs(samples[3999]) + std::abs(samples[6000]), 300);
    // The second tone ends in a 1, which must bring its peak close to the 16-bit limit of 32767.
    EXPECT_GT(*std::max_element(samples.begin() + 6000, samples.end()), 32000);

    // In turn: a tone without a length, a negative rest, a last value above 1, an unknown word, a
    // rate given after a tone, and a source with nothing to play.
    for (const char* source : {"tone 440\n", "rest -1\n", "tone 440 1 2\n", "noise 1\n", "tone 440 1\nrate 8000\n", "# empty\n"})
    {
        test::WriteFile(dir / "Bad.tones", source);
        const test::ProcessResult bad = Run(KILN_SOUNDGEN, {dir / "Bad.tones", "-o", dir / "Bad.wav"});
        EXPECT_EQ(bad.exitCode, 1) << source;
        EXPECT_NE(bad.err.find("Bad.tones"), std::string::npos) << source;
    }
}

TEST_F(ToolsTest, PicturesBlendBetweenTheirCorners)
{
    // The corners run top left, top right, bottom left, bottom right, as the checks below show:
    // red 200 at the top right, green 100 at the bottom left, alpha 0 at the bottom right.
    test::WriteFile(dir / "Panel.image", "size 5 3 # small\ncorners 0,0,0,255 200,0,0,255 0,100,0,255 200,100,0,0\n");
    ASSERT_EQ(Run(KILN_IMAGEGEN, {dir / "Panel.image", "-o", dir / "Panel.png"}).exitCode, 0);
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImage* image = RwImageRead((dir / "Panel.png").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetWidth(image), 5);
    EXPECT_EQ(RwImageGetHeight(image), 3);
    const RwUInt8* p = RwImageGetPixels(image);
    auto at = [&](int x, int y) { return p + (y * 5 + x) * 4; };
    EXPECT_EQ(at(4, 0)[0], 200);                 // a corner holds its colour
    EXPECT_EQ(at(2, 0)[0], 100);                 // halfway across
    // Row 1 of 3 is halfway between green 0 and 100.
    EXPECT_EQ(at(0, 1)[1], 50);                  // halfway down
    EXPECT_EQ(at(4, 2)[3], 0);                   // alpha blends too
    // Halfway between alpha 255 and 0 is 127.5, which rounds up.
    EXPECT_EQ(at(4, 1)[3], 128);
    RwImageDestroy(image);
    RwEngineTerm();

    // A round picture fades to nothing at its edge and keeps its middle.
    test::WriteFile(dir / "Puff.image", "size 9 9\ncorners 200,100,50,255 200,100,50,255 200,100,50,255 200,100,50,255\nround\n");
    ASSERT_EQ(Run(KILN_IMAGEGEN, {dir / "Puff.image", "-o", dir / "Puff.png"}).exitCode, 0);
    // The engine was shut down above, so the PNG format has to be registered again after this
    // start.
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    image = RwImageRead((dir / "Puff.png").c_str());
    ASSERT_NE(image, nullptr);
    p = RwImageGetPixels(image);
    // p is captured by reference and now points at the second picture. The pixel offset 3 picks
    // alpha.
    auto puff = [&](int x, int y) { return int((p + (y * 9 + x) * 4)[3]); };
    EXPECT_EQ(puff(4, 4), 255);
    EXPECT_EQ(puff(0, 0), 0);
    EXPECT_EQ(puff(0, 4), 0);
    EXPECT_GT(puff(2, 4), 0);
    EXPECT_LT(puff(2, 4), 255);
    // In a picture 9 wide the centre is column 4, so columns 2 and 6 lie equally far from it.
    EXPECT_EQ(puff(2, 4), puff(6, 4));
    EXPECT_EQ((p + (2 * 9 + 2) * 4)[0], 200); // the colour stays
    RwImageDestroy(image);
    RwEngineTerm();

    // In turn: a width of zero, no corners, a colour with three parts, an unknown word, and round
    // with an argument it does not take.
    for (const char* source : {"size 0 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n", "size 4 4\n",
                               "size 4 4\ncorners 0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n", "colour 1\n",
                               "size 4 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\nround 2\n"})
    {
        test::WriteFile(dir / "Bad.image", source);
        const test::ProcessResult bad = Run(KILN_IMAGEGEN, {dir / "Bad.image", "-o", dir / "Bad.png"});
        EXPECT_EQ(bad.exitCode, 1) << source;
        EXPECT_NE(bad.err.find("Bad.image"), std::string::npos) << source;
    }
}

// Reads a written picture back as 32-bit pixels, rows top down.
std::vector<RwRGBA> ReadPicture(const std::string& path, int* width, int* height)
{
    // The engine is started and stopped within the call, so tests use this outside any
    // RwEngineInit and RwEngineTerm pair of their own.
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    // A picture that cannot be read gives an empty vector and leaves width and height untouched,
    // so callers set them first and check the size.
    std::vector<RwRGBA> pixels;
    if (RwImage* image = RwImageRead(path.c_str()))
    {
        *width = RwImageGetWidth(image);
        *height = RwImageGetHeight(image);
        for (int y = 0; y < *height; ++y)
        {
            // Rows are found by the image's stride, which need not be exactly four bytes times the
            // width.
            const RwUInt8* row = RwImageGetPixels(image) + y * RwImageGetStride(image);
            for (int x = 0; x < *width; ++x)
                pixels.push_back(RwRGBA{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
        }
        RwImageDestroy(image);
    }
    RwEngineTerm();
    return pixels;
}

TEST_F(ToolsTest, AMaskedPictureIsWrittenOpaqueWithItsAlphaAsAGreyPictureBesideIt)
{
    // The background is fully clear and the rectangle covers columns and rows 2 to 5, so the mask
    // should be black except for a white 4 by 4 square.
    test::WriteFile(dir / "Token.image", "size 8 8\n"
                                         "corners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n"
                                         "rect 2 2 4 4 255,200,50,255\n"
                                         "format bmp\n"
                                         "mask Token_Mask.bmp\n");
    const test::ProcessResult made = Run(KILN_IMAGEGEN, {dir / "Token.image", "-o", dir / "Token.bmp"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    int w = 0, h = 0;
    const std::vector<RwRGBA> picture = ReadPicture(dir / "Token.bmp", &w, &h);
    const std::vector<RwRGBA> mask = ReadPicture(dir / "Token_Mask.bmp", &w, &h);
    ASSERT_EQ(picture.size(), 64u);
    ASSERT_EQ(mask.size(), 64u);
    // Pixels 0, 7 and 63 are the top left, top right and bottom right corners, all outside the
    // square.
    for (int i : {0, 7, 63})
    {
        EXPECT_EQ(mask[i].red, 0) << i; // clear outside the square
        EXPECT_EQ(picture[i].alpha, 255) << i;
    }
    // Row 3, column 3 lies inside the square. Its alpha of 255 becomes equal red and green in the
    // mask, while the picture keeps its own colour.
    const RwRGBA inside = mask[3 * 8 + 3];
    EXPECT_EQ(inside.red, 255);
    EXPECT_EQ(inside.green, 255);
    EXPECT_EQ(picture[3 * 8 + 3].red, 255);

    // A mask line that names no BMP beside the picture, or a mask of a PNG, is refused.
    for (const char* line : {"mask\n", "mask Token_Mask.png\n", "mask ../Token_Mask.bmp\n", "mask a.bmp b.bmp\n"})
    {
        test::WriteFile(dir / "Bad.image", std::string("size 4 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n") + line);
        const test::ProcessResult bad = Run(KILN_IMAGEGEN, {dir / "Bad.image", "-o", dir / "Bad.bmp"});
        EXPECT_EQ(bad.exitCode, 1) << line;
        EXPECT_NE(bad.err.find("Bad.image"), std::string::npos) << line;
    }
    test::WriteFile(dir / "Png.image", "size 4 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\nmask P_Mask.bmp\n");
    const test::ProcessResult png = Run(KILN_IMAGEGEN, {dir / "Png.image", "-o", dir / "Png.png"});
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_NE(png.err.find("mask"), std::string::npos);
}

TEST_F(ToolsTest, PicturesPaintShapesAndTextOverTheirCorners)
{
    // The rectangle runs from x 2 to 12.5 and y 2 to 6, so column 12 is half covered. The # inside
    // the quoted text must be drawn, while the one after the rectangle starts a comment.
    test::WriteFile(dir / "Card.image", "size 40 30\n"
                                        "format bmp\n"
                                        "corners 0,0,0,255 0,0,0,255 0,0,0,255 0,0,0,255\n"
                                        "rect 2 2 10.5 4 255,0,0,255   # half a pixel at the right edge\n"
                                        "circle 30 8 5 0,255,0,255\n"
                                        "line 2 20 38 20 2 0,0,255,128\n"
                                        "text centre 20 22 8 255,255,255,255 DejaVuSans-Bold.ttf \"# I #\"\n");
    const test::ProcessResult made =
        Run(KILN_IMAGEGEN, {dir / "Card.image", "-o", dir / "Card.bmp", "--font-dir", KILN_FONT_DIR});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    int width = 0, height = 0;
    const std::vector<RwRGBA> p = ReadPicture(dir / "Card.bmp", &width, &height);
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 30);
    auto at = [&](int x, int y) { return p[static_cast<size_t>(y) * width + x]; };
    // Half of 255 gives the 128 at (12, 3). The line, 2 thick around y 20, fills rows 19 and 20,
    // and its alpha of 128 over black gives blue 128. With radius 5 around (30, 8), the circle
    // reaches row 4 but not row 2 or column 36.
    const struct
    {
        int x, y;
        int r, g, b;
    } cases[] = {
        {2, 2, 255, 0, 0},  {11, 5, 255, 0, 0}, {12, 3, 128, 0, 0}, {13, 3, 0, 0, 0},   {1, 3, 0, 0, 0},
        {2, 6, 0, 0, 0},    {30, 8, 0, 255, 0}, {30, 4, 0, 255, 0}, {30, 2, 0, 0, 0},   {36, 8, 0, 0, 0},
        {20, 19, 0, 0, 128}, {20, 20, 0, 0, 128}, {20, 17, 0, 0, 0}, {0, 20, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const RwRGBA q = at(c.x, c.y);
        EXPECT_NEAR(q.red, c.r, 2) << c.x << "," << c.y;
        EXPECT_NEAR(q.green, c.g, 2) << c.x << "," << c.y;
        EXPECT_NEAR(q.blue, c.b, 2) << c.x << "," << c.y;
    }
    // The text lands in its line below y 22, centred on x 20, white where it is solid.
    int lit = 0, left = width, right = 0;
    // The shapes are pure red, green and blue, so each has a channel far below 200 and only the
    // white text can pass this test. Left starts at the width and right at 0 so that the first lit
    // pixel sets both.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y).red > 200 && at(x, y).green > 200 && at(x, y).blue > 200)
            {
                ++lit;
                EXPECT_GE(y, 22);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(lit, 10);
    EXPECT_NEAR((left + right) / 2.0, 20.0, 2.0);

    // The source's format must agree with the file's name; bad lines name the source.
    EXPECT_EQ(Run(KILN_IMAGEGEN, {dir / "Card.image", "-o", dir / "Card.png"}).exitCode, 1);
    // In turn: a missing number, a word in place of a number, a colour part above 255, an unknown
    // alignment, unquoted text, something after the text, an unknown format and a font that does
    // not exist.
    for (const char* line : {"rect 1 1 2 255,0,0,255", "circle 1 1 x 255,0,0,255", "line 1 1 2 2 1 300,0,0,255",
                             "text middle 1 1 8 255,255,255,255 DejaVuSans.ttf \"A\"",
                             "text left 1 1 8 255,255,255,255 DejaVuSans.ttf A",
                             "text left 1 1 8 255,255,255,255 DejaVuSans.ttf \"A\" B", "format gif",
                             "text left 1 1 8 255,255,255,255 Missing.ttf \"A\""})
    {
        test::WriteFile(dir / "Bad.image", std::string("size 4 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n") + line);
        const test::ProcessResult bad = Run(KILN_IMAGEGEN, {dir / "Bad.image", "-o", dir / "Bad.png"});
        EXPECT_EQ(bad.exitCode, 1) << line;
        EXPECT_FALSE(bad.err.empty()) << line;
    }
}

TEST_F(ToolsTest, ARoundGlowFadesFromItsCentreToNothing)
{
    // With 16 pixels a side, the centre falls between columns 7 and 8, so four pixels share the
    // middle.
    test::WriteFile(dir / "Glow.image", "size 16 16\ncorners 200,100,50,255 200,100,50,255 200,100,50,255 200,100,50,255\n"
                                        "glow\n");
    ASSERT_EQ(Run(KILN_IMAGEGEN, {dir / "Glow.image", "-o", dir / "Glow.png"}).exitCode, 0);
    RwEngineInit(nullptr, 0, 0);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImage* image = RwImageRead((dir / "Glow.png").c_str());
    ASSERT_NE(image, nullptr);
    const RwUInt8* p = RwImageGetPixels(image);
    auto at = [&](int x, int y) { return p + (y * 16 + x) * 4; };
    // Bright at the centre, dimmer out along each axis, nothing at the corners.
    EXPECT_GT(at(8, 8)[0], 150);
    EXPECT_GT(at(8, 8)[3], 190);
    // Column 8 + step mirrors column 7 - step: at step 1, columns 9 and 6 both have their middle
    // 1.5 from the centre. Alpha must drop at each step right up to the edge, with no flat part.
    for (int step = 1; step < 8; ++step)
    {
        EXPECT_LT(at(8 + step, 8)[3], at(8 + step - 1, 8)[3]) << step;
        EXPECT_EQ(at(8 + step, 8)[3], at(7 - step, 8)[3]) << step; // the same each way
        EXPECT_EQ(at(8, 8 + step)[0], at(8 + step, 8)[0]) << step;
    }
    // The sum is zero only if colour and alpha are all zero. Pixel (2, 1) is not a corner, but its
    // middle is 5.5 and 6.5 from the centre, about 8.5 in all, and so beyond a radius of 8.
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {2, 1}})
        EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2] + at(x, y)[3], 0) << x << "," << y;
    RwImageDestroy(image);
    RwEngineTerm();

    // Like round, glow takes no argument.
    test::WriteFile(dir / "Bad.image", "size 4 4\ncorners 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\nglow 2\n");
    EXPECT_EQ(Run(KILN_IMAGEGEN, {dir / "Bad.image", "-o", dir / "Bad.png"}).exitCode, 1);
}
