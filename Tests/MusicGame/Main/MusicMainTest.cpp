// The music game's process on the sample level's highway and screens: the
// frame time, the players' views, the level's start, the song's end, the
// pause menu and its results, and its shutdown.
#include "../MusicGameFixture.h"

#include "Engine/Core/Process.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Camera.h"

#include <filesystem>

namespace
{
using test::kKeyDown;
using test::kKeyEscape;
using test::kKeyReturn;

class MusicMainTest : public test::MusicGameTest
{
protected:
    // A level of a one-second song with a note a quarter of a second in.
    void OneSecondSong()
    {
        WriteSong("Second", 1.0);
        test::WriteFile("DATA/MusicGame/Second.txt", "2\n250:1:0\n600:2:300\n");
        WriteLevel("musicFilename = Songs\\Second\nnotesFile = MusicGame\\Second.txt");
    }
};

TEST_F(MusicMainTest, TheFrameTimeIsClampedAndPublished)
{
    OneSecondSong();
    Start();
    for (const auto& [given, used] : {std::pair<float, float>{0.1f, 0.04f}, {0.04f, 0.04f}, {0.016f, 0.016f},
                                      {1.0f, 0.04f}, {0.0f, 0.0f}})
    {
        Frame(given);
        EXPECT_FLOAT_EQ(Game_GetFrameTime(), used) << given;
    }
}

TEST_F(MusicMainTest, PlayersShareTheScreenTopAndBottomAndAThirdHasItAll)
{
    OneSecondSong();
    const struct
    {
        uint32_t players;
        // Each player's view: which rows of the 480 it clears.
        std::vector<std::pair<int, int>> rows;
    } cases[] = {{1, {{0, 480}}}, {2, {{0, 240}, {240, 480}}}, {3, {{0, 240}, {240, 480}, {0, 480}}}};
    for (const auto& c : cases)
    {
        Start(c.players);
        ASSERT_EQ(state_->playerCount, c.players);
        EXPECT_FLOAT_EQ(state_->nearClip, 0.1f);
        EXPECT_FLOAT_EQ(state_->farClip, 350.0f);
        for (uint32_t i = 0; i < c.players; ++i)
        {
            Viewport* view = Player(i).camera;
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->width, 640);
            EXPECT_EQ(view->height, c.rows[i].second - c.rows[i].first) << c.players << " players, " << i;
            EXPECT_FLOAT_EQ(view->nearPlane, 0.1f);
            EXPECT_FLOAT_EQ(view->farPlane, 350.0f);
            // Cleared alone in a colour of its own, it fills just its rows.
            Camera_Clear(Player(c.players - 1).camera, 1, 1);
            view->clearColour = RwRGBA{uint8_t(40 + 60 * i), 200, 7, 255};
            Camera_MainUpdate(1);
            Camera_Clear(view, 1, 0);
            Camera_MainUpdate(0);
            for (int y : {c.rows[i].first + 2, c.rows[i].second - 3})
                EXPECT_TRUE(test::Near(Pixel(320, y), 40 + 60 * i, 200, 7)) << c.players << " players, " << i;
            if (c.rows[i].second - c.rows[i].first == 240)
            {
                const int outside = c.rows[i].first == 0 ? 400 : 60;
                EXPECT_FALSE(test::Near(Pixel(320, outside), 40 + 60 * i, 200, 7));
            }
        }
        Stop();
    }
}

TEST_F(MusicMainTest, TheLevelStartsFromItsScreenAndTheSongEndsFiftyMillisecondsEarly)
{
    OneSecondSong();
    Start();
    EXPECT_TRUE(KiFrontEnd_IsActive(state_->screens));
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(state_->screens), KiFrontEnd_FindPageByName(state_->screens, "levelStartScreen"));
    EXPECT_EQ(state_->song, nullptr);
    EXPECT_EQ(state_->flags, 0u);
    EXPECT_EQ(state_->levelHudPage, Hash_String("levelHud", 1, 1));
    PressPlay();
    ASSERT_EQ(state_->flags, uint32_t(kMusicLevelStarted));
    EXPECT_FALSE(KiFrontEnd_IsActive(state_->screens));
    ASSERT_NE(state_->song, nullptr);
    EXPECT_NEAR(state_->songLength, 1000, 5);
    EXPECT_TRUE(KiFrontEnd_IsActive(Player().hud));
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(Player().hud)->nameHash, state_->levelHudPage);

    // The song's own clock: finished once its length is below the position + 50 ms.
    const int32_t length = state_->songLength;
    int frames = 0;
    while (!(state_->flags & kMusicSongFinished) && frames++ < 400)
    {
        Frame(0.003f);
        if (!(state_->flags & kMusicSongFinished))
            ASSERT_LE(state_->songPosition + 50, length) << "not finished at " << state_->songPosition;
        else
            EXPECT_GT(state_->songPosition + 50, length) << "finished at " << state_->songPosition;
    }
    EXPECT_LT(state_->songPosition + 50, length + 5);
    ASSERT_TRUE(state_->flags & kMusicSongFinished);
    Frame();
    EXPECT_TRUE(state_->flags & kMusicResultsShown);
    EXPECT_TRUE(KiFrontEnd_IsActive(state_->screens));
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(Player().hud)->nameHash, state_->resultsHudPage);
    Frames(20);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(state_->screens)->nameHash, state_->resultsPage);
    // The highways keep going under the results: the notes were all judged.
    for (uint32_t i = 0; i < Player().noteCount; ++i)
        EXPECT_TRUE(Player().notes[i].flags & kNoteMissed) << i;
}

TEST_F(MusicMainTest, WithoutASongOrASoundDeviceTheLevelNeverFinishes)
{
    for (const char* song : {"musicFilename = Songs\\Missing", "musicFilename = \"\""})
    {
        WriteLevel(song);
        Start();
        PressPlay();
        EXPECT_EQ(state_->song, nullptr);
        Frames(120, 0.04f);
        EXPECT_EQ(state_->flags, uint32_t(kMusicLevelStarted)) << song;
        EXPECT_EQ(state_->songPosition, 0);
        Stop();
    }
    // Without a sound device: no length, no position.
    OneSecondSong();
    Sound_GetModule().device = 0;
    Start();
    PressPlay();
    EXPECT_EQ(state_->songLength, -1);
    Frames(90, 0.04f);
    EXPECT_EQ(state_->flags, uint32_t(kMusicLevelStarted));
    EXPECT_EQ(state_->songPosition, 0);
    Sound_GetModule().device = 1;
}

TEST_F(MusicMainTest, StartOpensThePauseMenuOnlyOnceTheLevelHasStarted)
{
    OneSecondSong();
    Start();
    Frames(5);
    PressKey(kKeyEscape);
    Frame();
    EXPECT_EQ(InGameMenu_IsActive(state_->pauseMenu), 0);
    PressPlay();
    Pause();
    InGameMenuPage* page = InGameMenu_GetCurrentPage(state_->pauseMenu);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nameHash, InGameMenu_HashName("pauseMenuMain"));
}

TEST_F(MusicMainTest, TheSongStandsStillUnderThePauseMenuAndTheScreens)
{
    OneSecondSong();
    Start();
    PressPlay();
    Frames(10);
    Pause();
    const int32_t paused = Position();
    const int32_t highway = state_->songPosition; // read before the frame that paused it
    Frames(20);
    EXPECT_EQ(Position(), paused);
    EXPECT_EQ(state_->songPosition, highway);
    // The highway moves on without taking the strums: the note due now stays unjudged.
    Player().notes[0].time = highway;
    PressKey(57); // Space
    Frame();
    EXPECT_EQ(Player().notes[0].flags & (kNoteHit | kNoteMissed), 0u);
    EXPECT_EQ(Choose("Continue"), process_);
    EXPECT_EQ(InGameMenu_IsActive(state_->pauseMenu), 0);
    Frames(5);
    EXPECT_GT(Position(), paused);

    KiFrontEnd_SetActive(state_->screens, 1);
    Frames(2);
    const int32_t screened = Position();
    Frames(10);
    EXPECT_EQ(Position(), screened);
}

TEST_F(MusicMainTest, ReplayStartsTheLevelAgainWithItsNotesAndSlotsCleared)
{
    OneSecondSong();
    Start();
    PressPlay();
    while (!(state_->flags & kMusicResultsShown))
        Frame();
    ASSERT_TRUE(Player().notes[0].flags & kNoteMissed);
    Pause();
    EXPECT_EQ(Choose("Replay"), process_);
    EXPECT_EQ(state_->flags, uint32_t(kMusicLevelStarted));
    EXPECT_EQ(InGameMenu_IsActive(state_->pauseMenu), 0);
    EXPECT_EQ(state_->songPosition, 0);
    for (uint32_t i = 0; i < Player().noteCount; ++i)
        EXPECT_EQ(Player().notes[i].flags, 0u) << i;
    for (const auto& string : Player().slots)
        for (const MusicNoteSlot& slot : string)
            EXPECT_EQ(slot.note, nullptr);
    EXPECT_EQ(Player().lastHitString, -1);
    EXPECT_EQ(KiFrontEnd_GetCurrentPage(Player().hud)->nameHash, state_->levelHudPage);
    Frames(5);
    EXPECT_GT(Position(), 0);
    EXPECT_LT(Position(), 200);
}

TEST_F(MusicMainTest, QuitEndsTheProcessThatFrameForTheFrontEnd)
{
    OneSecondSong();
    Start();
    PressPlay();
    Game_SetState(GAME_STATE_GAME_TYPE);
    Pause();
    EXPECT_EQ(Choose("Quit"), nullptr);
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
}

TEST_F(MusicMainTest, SafeAreasKeepToTheScreenAndEachPlayersHalf)
{
    OneSecondSong();
    const struct
    {
        uint32_t players;
        float rects[2][4];
    } cases[] = {{1, {{64, 48, 512, 384}}}, {2, {{64, 48, 512, 144}, {64, 240, 512, 144}}}};
    for (const auto& c : cases)
    {
        Start(c.players);
        PressPlay();
        Frames(30); // the HUD's elements come to their places
        for (uint32_t i = 0; i < c.players; ++i)
        {
            KiElement* area = KiPage_FindElement(KiFrontEnd_GetCurrentPage(Player(i).hud), Hash_String("Area", 1, 1));
            ASSERT_NE(area, nullptr);
            float r[4];
            KiElement_GetBounds(area, r, 0);
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(r[k], c.rects[i][k]) << c.players << " players, " << i << ", " << k;
        }
        Stop();
    }
    Start();
    Frames(30);
    KiElement* frame = KiPage_FindElement(KiFrontEnd_GetCurrentPage(state_->screens), Hash_String("Frame", 1, 1));
    ASSERT_NE(frame, nullptr);
    float r[4];
    KiElement_GetBounds(frame, r, 0);
    EXPECT_FLOAT_EQ(r[0], 64.0f);
    EXPECT_FLOAT_EQ(r[3], 384.0f);
}

TEST_F(MusicMainTest, AMissingLevelLeavesNothingToPlay)
{
    Start(1, "Configs\\Levels\\Missing.cfg");
    EXPECT_EQ(state_->screens, nullptr);
    EXPECT_EQ(state_->pauseMenu, nullptr);
    EXPECT_EQ(Player().levelAnim, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Frame(0.04f), process_);
    MusicMain_StartLevel_InterfaceCallback(nullptr, nullptr, nullptr);
    Frames(10);
    EXPECT_EQ(state_->flags, uint32_t(kMusicLevelStarted));
}

TEST_F(MusicMainTest, ShutdownReleasesTheLevelAndBeginsTheLoadingScreen)
{
    OneSecondSong();
    Start(2);
    PressPlay();
    Frames(5);
    Stop();
    EXPECT_EQ(MusicMain_GetState(), nullptr);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
    EXPECT_EQ(NamedCallbacks_FindFn("InGameMenu_Callbacks_PauseMenuMainInit"), nullptr);
    MusicMain_SetMusicVolume(0.5f); // without a game: nothing
    // A second game starts as the first did.
    Start();
    PressPlay();
    EXPECT_NE(state_->song, nullptr);
}
} // namespace

namespace
{
// The screens as a player sees them, written beside the test binary for a
// look: the level start, the highway as the song plays, the pause menu, the
// results, and two players' views.
class MusicLookTest : public test::MusicGameTest
{
protected:
    void SetUp() override
    {
        MusicGameTest::SetUp();
        std::filesystem::create_directories(KILN_FRONTEND_LOOK_DIR);
        WriteSong("Look", 3.0);
        test::WriteFile("DATA/MusicGame/Look.txt",
                        "8\n1300:1:0\n1500:2:0\n1700:4:600\n1900:8:0\n2100:16:0:1\n2300:1:0\n2300:8:0\n2600:2:0\n");
        WriteLevel("musicFilename = Songs\\Look\nnotesFile = MusicGame\\Look.txt");
    }
    // The pixels of row y from x0 to x1 (not included) that pass the test.
    template <typename Test>
    int CountRow(int y, int x0, int x1, Test test)
    {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            count += test(Pixel(x, y)) ? 1 : 0;
        return count;
    }
    static bool Amber(const RwRGBA& p) { return p.red > 200 && p.green > 120 && p.green < 210 && p.blue < 110; }
    static bool Violet(const RwRGBA& p) { return p.blue > p.red && p.red > p.green && p.blue > 50; }
    static bool Gold(const RwRGBA& p) { return p.red > 230 && p.green > 190 && p.blue > 120 && p.blue < 180; }
    static bool Green(const RwRGBA& p) { return p.green > 120 && p.green > 2 * p.red && p.green > 2 * p.blue; }
};

TEST_F(MusicLookTest, LevelStartHighwayPauseAndResults)
{
    Start();
    Frames(40);
    SaveFrame("music-level-start");
    // The Play button: a violet panel with its amber word across the middle.
    EXPECT_GT(CountRow(362, 222, 280, Violet), 40);
    EXPECT_GT(CountRow(362, 290, 350, Amber), 8);
    EXPECT_EQ(CountRow(362, 222, 280, Amber), 0);
    PressPlay();
    while (state_->songPosition < 1100)
        Frame();
    SaveFrame("music-highway");
    Pause();
    SaveFrame("music-pause");
    // The panel's amber edge between the stage and its violet inside; the
    // cursor's Continue in amber, Play Again below it not.
    EXPECT_GT(CountRow(240, 156, 166, Amber), 0);
    EXPECT_EQ(CountRow(240, 130, 150, Amber), 0);
    EXPECT_GT(CountRow(193, 263, 377, Amber), 20);
    EXPECT_EQ(CountRow(228, 257, 383, Amber), 0);
    EXPECT_EQ(Choose("Continue"), process_);
    while (!(state_->flags & kMusicResultsShown))
        Frame();
    Frames(30);
    SaveFrame("music-results");
    EXPECT_GT(CountRow(210, 150, 490, Gold), 60); // "Song Complete!"
    EXPECT_EQ(CountRow(120, 150, 490, Gold), 0);
}

TEST_F(MusicLookTest, TwoPlayersEachHaveAHalf)
{
    Start(2);
    PressPlay();
    while (state_->songPosition < 1400)
        Frame();
    SaveFrame("music-two-players");
    // Each half's first string button, a green ring, and the highway's
    // shoulder below it in its own half only.
    for (int y : {157, 397})
        EXPECT_GT(CountRow(y, 245, 290, Green), 3) << y;
    EXPECT_EQ(CountRow(232, 245, 290, Green), 0);
}
} // namespace
