// The start-up's readers of plain lists and configuration, without a window.
#include "../GameFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Data/ListFile.h"
#include "Engine/Data/Wad.h"
#include "Game/App/Logos.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/ListSizes.h"
#include "Game/Setup/StartupVideos.h"
#include "Game/Setup/VehicleList.h"
#include "Tools/WadPack.h"

#include <cstring>

namespace
{
using SetupDataTest = test::GameSettingsTest;

// Gives a fresh table filled with the defaults, one entry for each capacity, so a test can change
// a few entries and compare the rest in one go.
std::vector<uint32_t> DefaultSizes()
{
    std::vector<uint32_t> sizes(kGameListSizeCount);
    GameData_SetDefaultListSizes(sizes.data());
    return sizes;
}

TEST_F(SetupDataTest, ListSizesTakeOnlyPositiveCountsOfTheirExactNames)
{
    // Loading writes over a table that already holds the defaults, so an entry that no valid line
    // names keeps its default.
    std::vector<uint32_t> sizes = DefaultSizes();
    EXPECT_EQ(sizes[kListFrame], 15360u);
    EXPECT_EQ(sizes[kListMeshShared], 513u);
    EXPECT_EQ(sizes[kListKhVehicle], 16u);
    // Two lines take effect: fontList with 33, and viewportList with 7, its third field being
    // ignored. Zero, a negative count, a word and a missing count leave the default, and FrameList
    // differs in case from the real name.
    test::WriteFile("DATA/configs/listSizes.cfg", "frameList,0\n"
                                                  "configList,-5\n"
                                                  "lwsList,abc\n"
                                                  "FrameList,99\n"
                                                  "fontList,33\n"
                                                  "viewportList,7,more\n"
                                                  "particleList\n");
    GameData_LoadListSizes(sizes.data());
    std::vector<uint32_t> expected = DefaultSizes();
    expected[kListFont] = 33;
    expected[kListViewport] = 7;
    EXPECT_EQ(sizes, expected);
}

TEST_F(SetupDataTest, TheSampleListSizesNameEveryCapacity)
{
    std::filesystem::create_directories("DATA/Configs");
    std::filesystem::copy_file(KILN_DATA_SOURCE_DIR "/DATA/Configs/listSizes.cfg", "DATA/Configs/listSizes.cfg");
    // Each capacity from a value no default has, so a line that did not apply shows.
    std::vector<uint32_t> sizes(kGameListSizeCount, 1);
    GameData_LoadListSizes(sizes.data());
    for (uint32_t i = 0; i < kGameListSizeCount; ++i)
        EXPECT_GT(sizes[i], 1u) << GameData_GetListSizeName(i);
    // The name table has to keep the order of the enumeration. The index one past the end gives an
    // empty string, not null.
    EXPECT_STREQ(GameData_GetListSizeName(kListAnimTriggerShare), "animTriggerShareList");
    EXPECT_STREQ(GameData_GetListSizeName(kGameListSizeCount), "");
}

TEST_F(SetupDataTest, LaterClassesListNoMoreVehiclesThanTheFirst)
{
    std::string source;
    // The first class sets the count for all of them. The second has two vehicles more, which are
    // dropped, and the third has fewer, which leaves its remaining names empty.
    const int counts[] = {10, 12, 3};
    for (int k = 0; k < 3; ++k)
    {
        source += "Class" + std::to_string(k + 1) + " {\n";
        for (int i = 0; i < counts[k]; ++i)
            source += " Vehicle" + std::to_string(i) + " = Configs\\Vehicles\\C" + std::to_string(k) + "V" +
                      std::to_string(i) + ".cfg\n";
        source += "}\n";
    }
    test::WriteConfigFile("Configs\\Vehicles.cfg", source);
    // The engine count limits how many classes are read, so it is 3 here to reach all three.
    LoadGameData("Unlocking {\n EngineCount = 3\n}");
    GameData_LoadVehicleList();
    EXPECT_EQ(data->vehicleCount, 10u);
    EXPECT_STREQ(data->vehicleNames[0][9], "Configs\\Vehicles\\C0V9.cfg");
    EXPECT_STREQ(data->vehicleNames[1][9], "Configs\\Vehicles\\C1V9.cfg");
    EXPECT_STREQ(data->vehicleNames[1][10], ""); // the eleventh of class 2 is not read
    EXPECT_STREQ(data->vehicleNames[2][2], "Configs\\Vehicles\\C2V2.cfg");
    EXPECT_STREQ(data->vehicleNames[2][3], "");

    // Classes past the engine count are not read; without the file there are no vehicles.
    LoadGameData("Unlocking {\n EngineCount = 1\n}");
    // A marker in the second class: reading that class would replace it with the path of its first
    // vehicle, so finding it unchanged shows the class was skipped.
    std::strcpy(data->vehicleNames[1][0], "kept");
    GameData_LoadVehicleList();
    EXPECT_STREQ(data->vehicleNames[1][0], "kept");
    // The vehicle file written above goes with this folder, so the next call finds none and has to
    // bring the count down from 10 to 0.
    std::filesystem::remove_all("DATA/[Cache]");
    GameData_LoadVehicleList();
    EXPECT_EQ(data->vehicleCount, 0u);
}

TEST_F(SetupDataTest, GroupArchivesAreNamedByTheirHashAndTheSingleArchiveStays)
{
    char path[32];
    Game_MakeWadPath("FrontEnd", path, sizeof path);
    char expected[32];
    // Padding to eight digits keeps leading zeros. The first digit also names the folder: a hash
    // of 0x1a2b3c4d gives Resource\1\1a2b3c4d.wad.
    std::snprintf(expected, sizeof expected, "%.8x", Hash_String("FrontEnd", 1, 1));
    EXPECT_EQ(std::string(path), std::string("Resource\\") + expected[0] + "\\" + expected + ".wad");
    char spaced[32];
    Game_MakeWadPath("front end", spaced, sizeof spaced);
    EXPECT_STREQ(spaced, path); // white space skipped, case ignored

    // A group's archive serves the files it holds; without one the data folder does.
    Wad_Init();
    test::WriteFile("pack/DATA/Configs/Only.txt", "from the archive\n");
    Game_MakeWadPath("FrontEnd", path, sizeof path);
    std::string disk = path;
    // The game's path uses backslashes. They become forward slashes so that the folder can be
    // created and the archive written where the mount will look.
    for (char& c : disk)
        c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(disk).parent_path());
    std::string error;
    ASSERT_TRUE(WadPack_Write("pack", disk.c_str(), false, &error, nullptr)) << error;
    // No archive was written for this group, so the mount reports 0 and leaves nothing open.
    EXPECT_EQ(Game_MountWad("TruckMain", 0), 0u);
    EXPECT_EQ(Wad_IsOpen(), 0);
    EXPECT_EQ(Game_MountWad("FrontEnd", 0), 1u);
    EXPECT_EQ(File_Exists("Configs\\Only.txt"), 1);

    // Once the single archive is in use, group mounts without force do nothing.
    Game_SetSingleWad(1);
    // The result is 0 as before, but the archive opened for FrontEnd stays open, because the call
    // returns without closing it.
    EXPECT_EQ(Game_MountWad("TruckMain", 0), 0u);
    EXPECT_EQ(Wad_IsOpen(), 1);
    EXPECT_EQ(Game_MountWad("TruckMain", 1), 0u); // forced: closed, and none to open
    EXPECT_EQ(Wad_IsOpen(), 0);
    // The flag and the open archive are shared by the whole program, so both are put back for the
    // tests that follow.
    Game_SetSingleWad(0);
    Wad_Close();
}

TEST(LogoList, AFieldMissingTakesItsDefault)
{
    // A missing field and an unreadable one differ for the fade: left out it is on, but "maybe"
    // turns it off. A time that is no number reads as 0 seconds. TRUE, yes, 1 and ON all count as
    // true, fields past the fourth are ignored, and a line without an image is refused.
    const struct
    {
        const char* line;
        int ok;
        float seconds;
        int fadeOut;
        int skippable;
    } cases[] = {
        {"Logos\\A.bmp", 1, 0.0f, 1, 0},       {"Logos\\A.bmp,2.5", 1, 2.5f, 1, 0},
        {"Logos\\A.bmp,0.1,no,yes", 1, 0.1f, 0, 1}, {"Logos\\A.bmp,3,TRUE,1,extra", 1, 3.0f, 1, 1},
        {"Logos\\A.bmp,x,maybe,ON", 1, 0.0f, 0, 1}, {",2,TRUE,TRUE", 0, 0.0f, 0, 0},
        {"", 0, 0.0f, 0, 0},
    };
    for (const auto& c : cases)
    {
        // The splitter takes a writable line, so the constant text is copied into a buffer first.
        char line[64];
        std::snprintf(line, sizeof line, "%s", c.line);
        char* fields[8];
        const int count = ListFile_SplitLine(line, fields, 8);
        LogoCard card{};
        ASSERT_EQ(Logos_ParseFields(fields, count, &card), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_STREQ(card.image, "Logos\\A.bmp");
        EXPECT_FLOAT_EQ(card.seconds, c.seconds) << c.line;
        EXPECT_EQ(card.fadeOut, c.fadeOut) << c.line;
        EXPECT_EQ(card.skippable, c.skippable) << c.line;
    }
}

TEST(StartupVideoList, MarkedLinesPlayOnlyForTheirTelevisionSystem)
{
    // The third field holds the mark, compared without case. PAL and pal50 need a PAL system and
    // NTSC needs the other; a mark that is neither, such as NTS, or an empty one restricts
    // nothing. An empty line plays on neither system.
    const struct
    {
        const char* line;
        int withPal;
        int withoutPal;
    } cases[] = {
        {"Intro", 1, 1},          {"Intro,YES", 1, 1},       {"Intro,NO,PAL", 1, 0},   {"Intro,NO,pal50", 1, 0},
        {"Intro,NO,NTSC", 0, 1},  {"Intro,NO,ntsc", 0, 1},   {"Intro,NO,NTS", 1, 1},   {"Intro,NO,Other", 1, 1},
        {"Intro,NO,", 1, 1},      {"", 0, 0},
    };
    for (const auto& c : cases)
        for (const int pal : {1, 0})
        {
            char line[64];
            std::snprintf(line, sizeof line, "%s", c.line);
            char* fields[100];
            const int count = ListFile_SplitLine(line, fields, 100);
            EXPECT_EQ(StartupVideos_ShouldPlay(fields, count, pal), pal ? c.withPal : c.withoutPal)
                << c.line << " pal " << pal;
        }
}
} // namespace
