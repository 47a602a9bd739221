// The interface-layer page: its interface front end and controllers, the
// silence of the page table's input while it runs, and its three callbacks.
#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/Hybrid/HybridPage.h"
#include "Game/App/GameType.h"
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"
#include "Interface/KiElement.h"

#include <string>

namespace
{
// Sends key states into the running front end frame by frame and reads the outcome from its shared
// data, the race set-up and the game type. A test of the menu itself begins with EnterSongList,
// which starts the front end and waits until the page has settled, and then works the menu through
// Tap. The callback tests need only a started front end, because Call runs a callback directly
// from its text.
class HybridPageTest : public test::FrontEndTest
{
protected:
    // A power of two adds up without rounding, so Run(1.0f, kStep) takes exactly 64 frames.
    static constexpr float kStep = 1.0f / 64.0f;

    // From the main page to the song list, settled.
    void EnterSongList()
    {
        StartFrontEnd();
        // The main page is put in place without a transition, which makes it the page that Back
        // has to return to.
        Show(FRONTEND_PAGE_MAIN);
        FrontEnd_GotoPage(FRONTEND_PAGE_HYBRID1, 1, 0);
        Run(1.0f, kStep);
        ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_HYBRID1);
    }

    // A key held for a few frames and let go, as the interface's controllers see it.
    void Tap(uint32_t key)
    {

        // The first of the three frames is the press, with the key up before and down now; the
        // other two show it held.
        for (int i = 0; i < 3; ++i)
        {
            Keyboard()->previous[key] = i ? 1.0f : 0.0f;
            Keyboard()->current[key] = 1.0f;
            FrontEnd_Update(process_, kStep);
            Draw(kStep);
        }
        // The release is one frame of its own. Clearing the input afterwards keeps Run's first
        // step from seeing the same release again.
        Keyboard()->previous[key] = 1.0f;
        Keyboard()->current[key] = 0.0f;
        FrontEnd_Update(process_, kStep);
        ClearInput();
        Run(0.2f, kStep);
    }

    // Joins name and arguments with a comma, or uses the name alone when arguments is null, and
    // runs the callback that this text finds. The parsed argument list belongs to the caller, so
    // it is destroyed after the call.
    static uint32_t Call(const char* name, const char* arguments)
    {
        VariableList* args = nullptr;
        KiCallbackEntry* entry = KiCallback_FindText((std::string(name) + (arguments ? "," : "") +
                                                      (arguments ? arguments : "")).c_str(),
                                                     &args);
        const uint32_t result = KiCallback_Call(entry, args, nullptr, nullptr);
        VariableList_Destroy(&args);
        return result;
    }
};

TEST_F(HybridPageTest, ThePageRunsItsOwnMenuOnItsStartPageWithThePageTableSilent)
{
    EnterSongList();
    KiFrontEnd* menu = FrontEndHybrid_GetFrontEnd();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(KiFrontEnd_GetUserData(menu) != nullptr, true);
    for (const char* sound : {"Move", "Select"})
    {
        const SoundListEntry* entry = SoundList_Find(Hash_String(sound, 1, 1), menu->soundGroup, 0);
        EXPECT_TRUE(entry && entry->sound) << sound << " is not in the sample data";
    }
    KiPage* songs = KiFrontEnd_GetCurrentPage(menu);
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->nameHash, Hash_String("SongList", 1, 1));
    ASSERT_NE(KiPage_GetFocus(songs), nullptr);
    EXPECT_EQ(KiPage_GetFocus(songs)->nameHash, Hash_String("Cascade", 1, 1));
    EXPECT_EQ(KiController_GetCount(), 8);
    // Every menu input test is silent while the page runs.
    EXPECT_EQ(data_->inputDisabled, 1);
    EXPECT_EQ(data_->slotMasking, 1);
    // The press is set on the device and asked about with no update between, so the 0 comes from
    // the page's silence and not from a key already cleared.
    PressAction(PAD_ACTION_SELECT);
    EXPECT_EQ(FrontEnd_IsSelectPressed(kAllSlots), 0);
    ClearInput();
}

// Each round is a whole life of the front end, from creation to shutdown. StopFrontEnd must end it
// because EnterSongList creates the next one.
TEST_F(HybridPageTest, EachButtonLaunchesItsLevelOfItsGameType)
{
    const struct
    {
        int downs;
        const char* level;
        uint32_t type;
    } buttons[] = {{0, "Configs\\Levels\\M01_Cascade.cfg", 1}, {1, "Configs\\Levels\\Circuit01.cfg", 0}};
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.level);
        RaceSetup_Reset();
        // Starts from the type the button does not want, so the later match can only come from the
        // launch.
        GameType_SetCurrent(b.type == 1 ? 0 : 1);
        Game_SetState(GAME_STATE_FRONT_END);
        EnterSongList();
        for (int i = 0; i < b.downs; ++i)
            Tap(test::kKeyDown);
        Tap(test::kKeyReturn);
        EXPECT_STREQ(RaceSetup_GetLevel(0), b.level);
        EXPECT_STREQ(RaceSetup_GetLevel(1), "NONE");
        EXPECT_EQ(GameType_GetCurrent(), b.type);
        EXPECT_EQ(data_->inputLock, 0);
        Process* next = process_;
        // The update returns its own process for as long as the front end goes on. The limit of
        // 400 frames, 6.25 seconds, turns a page that never leaves into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 400 && next == process_; ++i)
            next = Step(kStep);
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_GAME_TYPE});
        // Leaving page 41 gave the menu tests back; only the lock to slot 0 stays.
        EXPECT_EQ(data_->inputDisabled, 0);
        EXPECT_EQ(data_->slotMasking, 0);
        EXPECT_EQ(data_->inputLock, 0);
        StopFrontEnd();
    }
}

TEST_F(HybridPageTest, BackReturnsToTheFrontEndsLastPage)
{
    EnterSongList();
    Tap(test::kKeyEscape);
    // The request is there once Tap returns, while the current page is checked only after another
    // second of frames.
    EXPECT_EQ(data_->requestedPage, FRONTEND_PAGE_MAIN);
    Run(1.0f, kStep);
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_MAIN);
    EXPECT_EQ(data_->inputDisabled, 0);
    EXPECT_EQ(data_->history[0], -1);
}

// A launch needs a level as text and a type after it, given as a hash or as a plain name. An
// unknown type still launches, as type 0, and a third argument does no harm.
TEST_F(HybridPageTest, TheLaunchCallbackNeedsALevelAndAcceptsAnyCaseOfTheTypesName)
{
    StartFrontEnd();
    const struct
    {
        const char* arguments;
        bool launches;
        uint32_t type;
    } cases[] = {
        {nullptr, false, 0},
        {"Configs\\Levels\\A.cfg", false, 0},
        {"(HASH)MUSICGAME|(HASH)MUSICGAME", false, 0},
        {"Configs\\Levels\\A.cfg|(HASH)music Game", true, 1},
        {"Configs\\Levels\\A.cfg|(HASH)TRUCKMAIN", true, 0},
        {"Configs\\Levels\\A.cfg|(HASH)NOSUCHTYPE|more", true, 0},
        {"Configs\\Levels\\A.cfg|GAME_TYPE_MUSICGAME", true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments ? c.arguments : "(none)");
        Show(FRONTEND_PAGE_MAIN);
        // Type 0 and a level of NONE are the baseline that a refused call has to leave alone.
        GameType_SetCurrent(0);
        RaceSetup_Reset();
        EXPECT_EQ(Call("FrontEndHybrid_Callback_LaunchLevel", c.arguments), 0u);
        EXPECT_EQ(data_->requestedPage, c.launches ? FRONTEND_PAGE_LAUNCH : FRONTEND_PAGE_MAIN);
        EXPECT_STREQ(RaceSetup_GetLevel(0), c.launches ? "Configs\\Levels\\A.cfg" : "NONE");
        EXPECT_EQ(GameType_GetCurrent(), c.type);
    }
}

// The copy needs exactly two hashed names that both exist; everything else leaves Laps at 3. The
// rows share one variable without a reset, so the row that succeeds comes last.
TEST_F(HybridPageTest, AGameVariableTakesTheValueOfAnother)
{
    StartFrontEnd();
    VariableList* variables = GameData_GetVariables();
    Variable_Parse(variables, "Laps", "(S32)3");
    Variable* laps = VariableList_Find(variables, "Laps");
    Variable* spacing = VariableList_Find(variables, "GridSpacing");
    ASSERT_NE(laps, nullptr);
    ASSERT_NE(spacing, nullptr);
    const struct
    {
        const char* arguments;
        int32_t laps;
    } cases[] = {
        {"(HASH)Laps|(HASH)NoSuchVariable", 3},
        {"(HASH)Laps", 3},
        {"Laps|GridSpacing", 3},
        {"(HASH)Laps|(HASH)GridSpacing|(HASH)GridSpacing", 3},
        {"(HASH)laps|(HASH)GRIDSPACING", 4}, // 4.5, truncated
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Call("FrontEndHybrid_Callback_SetGlobalVariableValue", c.arguments), 0u);
        EXPECT_EQ(Variable_GetS32(laps), c.laps) << c.arguments;
    }
    // The source keeps its fraction; only the whole-number target drops it.
    EXPECT_FLOAT_EQ(Variable_GetFloat(spacing), 4.5f);
}
} // namespace
