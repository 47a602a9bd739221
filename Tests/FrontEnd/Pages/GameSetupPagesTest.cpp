// The game set-up pages: the game type turned into the game mode, the
// options' descriptions, the kart set-up's mirror and the taxi limits.
#include "PagesFixture.h"

#include "Game/Data/Progress.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"

namespace
{
using test::kKeyBackspace;
using test::kKeyDown;
using test::kKeyReturn;

using GameSetupPagesTest = test::PagesTest;

TEST_F(GameSetupPagesTest, TheGameTypeChosenSetsTheModeAsThePageIsLeft)
{
    StartAtMain();
    Enter(FRONTEND_PAGE_PLAY_GAME);
    const struct
    {
        int32_t type;
        uint32_t mode;
    } cases[] = {{0, GAME_MODE_CUP},    {1, GAME_MODE_TIME_TRIAL}, {2, GAME_MODE_SINGLE_RACE}, {3, GAME_MODE_GATHER},
                 {4, GAME_MODE_STUNTS}, {5, GAME_MODE_BATTLE},     {6, GAME_MODE_DEATH_RACE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // A mode that no case expects, so that a mode left by the round before cannot pass for one
        // set in this round.
        GameMode_Set(GAME_MODE_TAXI_PERFECT);
        Current().selectedItem = c.type;
        Tap(kKeyReturn);
        EXPECT_EQ(GameMode_Get(), GAME_MODE_TAXI_PERFECT); // still on the page, fading out
        RunUntilIn(FRONTEND_PAGE_VEHICLE_SETUP);
        EXPECT_EQ(GameMode_Get(), c.mode);
        // The kart set-up shows the chosen type's entry, whatever is pressed.
        EXPECT_EQ(Current().selectedItem, c.type);
        // The extra frame after the key gives a moved focus time to show before it is checked.
        Tap(kKeyDown);
        Step();
        EXPECT_EQ(Current().selectedItem, c.type);
        // Back to the page of types, where the next round starts.
        Tap(kKeyBackspace);
        RunUntilIn(FRONTEND_PAGE_PLAY_GAME);
    }
    // Leaving without a choice, or with a type the table does not know.
    for (const int32_t type : {-1, 7})
    {
        // The value is written straight into the page and no Select is pressed, so going back runs
        // the leaving code on it. -1 means no choice, and 7 is one past the last type in the table
        // above. The mode must stay as it was.
        SCOPED_TRACE(type);
        GameMode_Set(GAME_MODE_TAXI_PERFECT);
        Current().chosenValue = type;
        Tap(kKeyBackspace);
        RunUntilIn(FRONTEND_PAGE_MAIN);
        EXPECT_EQ(GameMode_Get(), GAME_MODE_TAXI_PERFECT);
        Enter(FRONTEND_PAGE_PLAY_GAME);
    }
}

TEST_F(GameSetupPagesTest, TheTextShownIsTheFocusedEntrysAndFirstTheEngineClasses)
{
    StartAtMain();
    Progress_SetEngineClassesUnlocked(3);
    // Enter is not used here, because it waits for the fade-in and the text of the first frame
    // would have been replaced by then. The loop stops on the frame the page becomes current.
    FrontEnd_GotoPage(FRONTEND_PAGE_PLAY_GAME, 1, 0);
    while (data_->currentPage != FRONTEND_PAGE_PLAY_GAME)
        Step();
    EXPECT_EQ(Current().textFile.currentSection, 2); // on entry: the classes unlocked, less one
    Step();
    EXPECT_EQ(Current().textFile.currentSection, 0); // then the focused entry's
    RunUntilIn(FRONTEND_PAGE_PLAY_GAME);
    Tap(kKeyBackspace);
    RunUntilIn(FRONTEND_PAGE_MAIN);

    Enter(FRONTEND_PAGE_OPTIONS);
    // The section follows the focus by index, entry 0 showing section 0 and so on, one step down
    // in each round.
    for (int32_t item = 0; item < 4; ++item)
    {
        EXPECT_EQ(Current().selectedItem, item);
        EXPECT_EQ(Current().textFile.currentSection, item);
        Tap(kKeyDown);
        Step();
    }
}

TEST_F(GameSetupPagesTest, TheTaxiPagesSetTheFocusedEntrysLimitOrTheirOwn)
{
    // Written before StartAtMain starts the front end on it. The three kinds of entry are covered:
    // a number in UserData0, no UserData0 at all, and one that is not a number.
    WriteFrontEndConfig("FrontEnd_Main {\n Item0 {\n  Pos = 0, 0\n }\n}\n"
                        "FrontEnd_TimeGame {\n Item0 {\n  UserData0 = 90\n }\n Item1 {\n  Pos = 0, 0\n }\n}\n"
                        "FrontEnd_MoneyGame {\n Item0 {\n  UserData0 = 25000\n }\n Item1 {\n  Pos = 0, 0\n }\n"
                        " Item2 {\n  UserData0 = lots\n }\n}\n");
    StartAtMain();
    // Without UserData0 the page's own limit applies, 6000 for the time and 10000 for the money. A
    // text that is no number counts as 0 and does not fall back to that limit.
    const struct
    {
        int32_t page;
        int32_t item;
        float limit;
        uint32_t mode;
    } cases[] = {
        {FRONTEND_PAGE_TIME_GAME, 0, 90.0f, GAME_MODE_TAXI_TIME_LIMIT},
        {FRONTEND_PAGE_TIME_GAME, 1, 6000.0f, GAME_MODE_TAXI_TIME_LIMIT},
        {FRONTEND_PAGE_MONEY_GAME, 0, 25000.0f, GAME_MODE_TAXI_MONEY_TARGET},
        {FRONTEND_PAGE_MONEY_GAME, 1, 10000.0f, GAME_MODE_TAXI_MONEY_TARGET},
        {FRONTEND_PAGE_MONEY_GAME, 2, 0.0f, GAME_MODE_TAXI_MONEY_TARGET},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.page << " item " << c.item);
        // No case expects -1 or the cup mode, so the values checked below must come from this
        // round's exit from the page.
        RaceSetup_SetTaxiTimeLimit(-1.0f);
        RaceSetup_SetTaxiMoneyTarget(-1.0f);
        GameMode_Set(GAME_MODE_CUP);
        Enter(c.page);
        Current().selectedItem = c.item;
        Tap(kKeyBackspace); // going back leaves the page too
        RunUntilIn(FRONTEND_PAGE_MAIN);
        EXPECT_EQ(GameMode_Get(), c.mode);
        // The limits are whole numbers that a float holds exactly, so they are compared without a
        // tolerance.
        EXPECT_EQ(c.page == FRONTEND_PAGE_TIME_GAME ? RaceSetup_GetTaxiTimeLimit() : RaceSetup_GetTaxiMoneyTarget(),
                  c.limit);
    }
}
} // namespace
