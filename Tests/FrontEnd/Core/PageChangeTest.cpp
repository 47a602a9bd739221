// Page changes with their fades, the history, the generic navigation of a
// page's items and the quit rules, on pages of a configuration of the test's own.
#include "FrontEnd/FrontEndFixture.h"

#include "Game/Pads/Pads.h"

#include <string>
#include <vector>

namespace
{
// A step of 1/64 s raises or lowers a fade by exactly 1/16.
constexpr float kStep = 1.0f / 64.0f;

// Page callbacks are plain function pointers and cannot capture the test, so they write to this
// shared list. It outlives each test, which is why the fixture clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// The callback is handed only a float pointer and not the page it is called for. The page number
// is therefore a template argument, which gives each page a function of its own.
template <int Page>
void Entered(float*)
{
    Log().push_back("enter " + std::to_string(Page));
}

template <int Page>
void Exited(float*)
{
    Log().push_back("exit " + std::to_string(Page));
}

// The third and fourth places are the enter and exit callbacks; the first two are load and unload,
// which stay empty here. As a variable at namespace scope each table lasts for the whole program,
// so its address stays good once registered.
template <int Page>
constexpr FrontEndPageCallbacks kLogged{nullptr, nullptr, Entered<Page>, Exited<Page>, nullptr, nullptr, nullptr};

// Records the order in which pages are entered and left. A test that expects an exact log depends
// on its pages being among those registered in SetUp, since other pages leave no entry.
class PageChangeTest : public test::FrontEndTest
{
protected:
    void SetUp() override
    {
        test::FrontEndTest::SetUp();
        Log().clear();
        FrontEnd_SetPageCallbacks(5, &kLogged<5>);
        FrontEnd_SetPageCallbacks(6, &kLogged<6>);
        FrontEnd_SetPageCallbacks(7, &kLogged<7>);
        FrontEnd_SetPageCallbacks(FRONTEND_PAGE_MAIN, &kLogged<FRONTEND_PAGE_MAIN>);
        // Page none gets callbacks too, so that an entry in the log would show up if it were ever
        // entered.
        FrontEnd_SetPageCallbacks(FRONTEND_PAGE_NONE, &kLogged<FRONTEND_PAGE_NONE>);
    }
    void TearDown() override
    {
        Log().clear();
        test::FrontEndTest::TearDown();
    }
};

TEST_F(PageChangeTest, APageChangeFadesToWhiteAndBackWhenEitherSideTakesPart)
{
    StartFrontEnd();
    // One FadeEntry, on either side, is enough for the whole fade out and in. Only when both are 0
    // do the pages change in the very first step.
    const struct
    {
        int from, to; // FadeEntry of the page left and of the page entered
        int switchFrame; // the step in which the pages change
        int settledFrame; // the step after which the new page's fade is 0
    } cases[] = {
        {1, 1, 21, 41}, {1, 0, 21, 41}, {0, 1, 21, 41}, {0, 0, 1, 1},
    };
    for (const auto& c : cases)
    {
        Show(5);
        data_->pages[5].fadeEntry = c.from;
        data_->pages[6].fadeEntry = c.to;
        // The same two pages serve all four cases, so the fade and the log of the case before have
        // to be cleared.
        data_->pages[6].fade = 0.0f;
        Log().clear();
        FrontEnd_GotoPage(6, 0, 0);
        int switched = 0, settled = 0;
        // Twenty steps of 1/16 bring the old page's fade to 1.25, and the change comes in step 21.
        // The new page then needs twenty steps down to 0, which makes 41. Counting from 1 lets 0
        // stand for "not yet".
        for (int frame = 1; frame <= 60 && !settled; ++frame)
        {
            Step(kStep);
            if (!switched && data_->currentPage == 6)
            {
                switched = frame;
                // The page left behind must not keep its fade, or it would still be white when
                // shown again.
                EXPECT_EQ(data_->pages[5].fade, 0.0f);
            }
            else if (!switched)
            {
                EXPECT_FLOAT_EQ(data_->pages[5].fade, frame / 16.0f) << frame;
            }
            // Tested after the switch in the same step, so a change without a fade counts as
            // switched and settled in step 1.
            if (switched && data_->pages[6].fade == 0.0f)
                settled = frame;
        }
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        EXPECT_EQ(switched, c.switchFrame); // 20 steps of 1/64 s: 0.3125 s out
        EXPECT_EQ(settled, c.settledFrame); // and as long in
        EXPECT_EQ(Log(), (std::vector<std::string>{"exit 5", "enter 6"}));
        EXPECT_EQ(data_->pages[6].chosenValue, -1);
    }
}

TEST_F(PageChangeTest, AFrameTimeAboveAFiftiethIsClampedAndARequestMidFadeReplacesThePage)
{
    StartFrontEnd();
    Show(5);
    data_->pages[5].fadeEntry = 1;
    FrontEnd_GotoPage(6, 0, 0);
    Step(0.5f);
    // A fade moves by 4 a second, so a step of 0.05 s gives 0.2; the full 0.5 s would have given
    // 2.
    EXPECT_FLOAT_EQ(data_->pages[5].fade, 0.2f); // 0.05 s, not 0.5 s
    FrontEnd_GotoPage(7, 0, 0);
    // Six more steps: the fade stands at 1.2 after the fifth of them and reaches its end in the
    // sixth. Page 5 is still current then, because the change waits for the step after.
    Run(0.3f, 0.05f); // the fade reaches 1.25
    EXPECT_EQ(data_->currentPage, 5);
    Step(0.05f);
    EXPECT_EQ(data_->currentPage, 7);
    // Page 6 was asked for first but appears nowhere, and page 5 is left only once: the later
    // request takes over the running fade instead of starting another.
    EXPECT_EQ(Log(), (std::vector<std::string>{"exit 5", "enter 7"}));
    // The page entered starts its time again.
    EXPECT_LT(data_->pages[7].timeInPage, 0.3f);
}

TEST_F(PageChangeTest, PageNoneLeavesNoPageCurrentAndDrawsOnlyTheScene)
{
    StartFrontEnd();
    Show(FRONTEND_PAGE_MAIN);
    FrontEnd_GotoPage(FRONTEND_PAGE_NONE, 0, 1);
    Run(1.0f);
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_NONE);
    EXPECT_EQ(Log(), (std::vector<std::string>{"exit 3"})); // page 0 is never entered
    // No item, title or info bar: the bottom rows are the backdrop's plaza, not the dark bar.
    const RwRGBA bar = Pixel(320, 440);
    EXPECT_GT(bar.red + bar.green + bar.blue, 60);
}

// The second argument of FrontEnd_GotoPage, when 1, puts the current page on the history.
// FrontEnd_GoBack takes the last one off and makes it the requested page.
TEST_F(PageChangeTest, TheHistoryHoldsFifteenPagesAndGoesBackThroughThemInTurn)
{
    StartFrontEnd();
    for (int32_t i = 0; i < 16; ++i)
    {
        // Set directly, since only the pushes matter here and no page change has to run between
        // them.
        data_->currentPage = 4 + i; // pages 4 to 19 in turn
        FrontEnd_GotoPage(20, 1, 0);
    }
    // Slots 0 to 14 hold pages 4 to 18. The last slot keeps its -1, so the list still has an end
    // mark when it is full.
    EXPECT_EQ(data_->history[15], -1);
    for (int32_t i = 14; i >= 0; --i)
    {
        FrontEnd_GoBack();
        EXPECT_EQ(data_->requestedPage, 4 + i);
    }
    // The sixteenth push was dropped, and back on the empty history changes nothing.
    data_->requestedPage = 30;
    // Page 30 was never pushed, so finding it unchanged shows that nothing was taken from the
    // history.
    FrontEnd_GoBack();
    EXPECT_EQ(data_->requestedPage, 30);
    EXPECT_EQ(data_->history[0], -1);
}

// Items: 0 Ignore, 1 a link with a value, 2 Ignore, 3 disabled, 4 a memory-card mode.
constexpr const char* kItemsPage = R"(FrontEnd_Options {
    Item0 {
        Style = Ignore
    }
    Item1 {
        Link = FrontEnd_Credits
        ReturnValue = 5
        Sound = FrontEnd_Sound_Back
    }
    Item2 {
        Style = Ignore
    }
    Item3 {
        Style = Disabled
        Link = FrontEnd_Credits
    }
    Item4 {
        Link = MemCardUIMode_Save
    }
}
FrontEnd_LoadSave {
    Item0 {
        Style = Ignore
    }
    Item1 {
        Style = Ignore
    }
}
)";

TEST_F(PageChangeTest, TheFocusSkipsIgnoredItemsAndStopsAtTheEnds)
{
    WriteFrontEndConfig(kItemsPage);
    StartFrontEnd();
    FrontEnd_GotoPage(5, 0, 0);
    Show(5);
    FrontEndPage& page = data_->pages[5];
    // Item 0 is ignored, so the focus starts on the first item that can take it.
    EXPECT_EQ(page.selectedItem, 1);
    // From item 1, Down passes over the ignored 2 and lands on 3, which is disabled but can still
    // be focused. At 4 another Down stays put. Up from 1 stays as well, because only the ignored
    // item 0 lies beyond it, and Right does nothing while the page is vertical.
    const struct
    {
        uint32_t action;
        int focus;
    } moves[] = {
        {PAD_ACTION_DOWN, 3}, {PAD_ACTION_DOWN, 4}, {PAD_ACTION_DOWN, 4}, {PAD_ACTION_UP, 3},
        {PAD_ACTION_UP, 1},   {PAD_ACTION_UP, 1},   {PAD_ACTION_RIGHT, 1},
    };
    for (const auto& m : moves)
    {
        PressAction(m.action);
        Step();
        EXPECT_EQ(page.selectedItem, m.focus) << "action " << m.action;
    }
    // Static leaves the focus where it is; Horizontal moves it with Left and Right.
    page.staticFocus = 1;
    PressAction(PAD_ACTION_DOWN);
    Step();
    EXPECT_EQ(page.selectedItem, 1);
    page.staticFocus = 0;
    page.horizontal = 1;
    PressAction(PAD_ACTION_DOWN);
    Step();
    EXPECT_EQ(page.selectedItem, 1);
    PressAction(PAD_ACTION_RIGHT);
    Step();
    EXPECT_EQ(page.selectedItem, 3);
    // A page still fading takes no moves.
    page.fade = 0.5f;
    PressAction(PAD_ACTION_RIGHT);
    // Updated with no time passing, so the fade is still 0.5 when the press is handled. Without
    // the fade this press would move the focus on to item 4.
    FrontEnd_Update(process_, 0.0f);
    EXPECT_EQ(page.selectedItem, 3);

    // Every item ignored: the focus stays on the first.
    FrontEnd_GotoPage(6, 0, 0);
    Show(6);
    // There is nowhere for the focus to go, so the search for the next item has to end by itself
    // in both directions.
    for (uint32_t action : {PAD_ACTION_DOWN, PAD_ACTION_UP, PAD_ACTION_DOWN})
    {
        PressAction(action);
        Step();
        EXPECT_EQ(data_->pages[6].selectedItem, 0);
    }
}

TEST_F(PageChangeTest, SelectFollowsALinkAsksForAMemoryCardModeOrRefusesADisabledItem)
{
    WriteFrontEndConfig(kItemsPage);
    StartFrontEnd();
    FrontEnd_GotoPage(5, 0, 0);
    Show(5);
    FrontEndPage& page = data_->pages[5];
    data_->currentPage = 5;

    // In turn: a link goes to page 7, hands over its return value of 5 and plays its own sound
    // along with the screen change; a disabled item only plays the refusal; a memory-card item
    // asks for its mode and stays on page 5; and with overrideSelect set the press has no effect
    // at all.
    const struct
    {
        int item;
        int overrideSelect;
        int32_t requested;
        int32_t chosen;
        int32_t mode;
        std::vector<int32_t> sounds;
    } cases[] = {
        {1, 0, 7, 5, MEMCARD_MODE_NONE, {FRONTEND_SOUND_BACK, FRONTEND_SOUND_SCREEN_CHANGE}},
        {3, 0, 5, -1, MEMCARD_MODE_NONE, {FRONTEND_SOUND_INVALID}},
        {4, 0, 5, -1, MEMCARD_MODE_SAVE, {FRONTEND_SOUND_SCREEN_CHANGE}},
        {1, 1, 5, -1, MEMCARD_MODE_NONE, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " override " << c.overrideSelect);
        Show(5);
        page.selectedItem = c.item;
        page.overrideSelect = c.overrideSelect;
        // The cases share one page, one history, one requested mode and one set of sounds, so each
        // is put back before the press. Otherwise a result of the case before could pass for this
        // one's.
        page.chosenValue = -1;
        data_->history[0] = -1;
        MemCardUi_RequestMode(MEMCARD_MODE_NONE);
        Sound_ReleaseAllInstances();
        PressAction(PAD_ACTION_SELECT);
        // A single update, so the request is read before any page change can carry it out.
        FrontEnd_Update(process_, kFrame);
        ClearInput();
        EXPECT_EQ(data_->requestedPage, c.requested);
        EXPECT_EQ(page.chosenValue, c.chosen);
        EXPECT_EQ(MemCardUi_GetRequestedMode(), c.mode);
        EXPECT_EQ(PlayingSlots(), c.sounds);
        // A link goes on with history.
        EXPECT_EQ(data_->history[0], c.requested == 7 ? 5 : -1);
    }
}

TEST_F(PageChangeTest, EscapeOnTheMainPageEndsTheGameOrGoesToAQuitPageWithItems)
{
    // Both configurations have a quit page section, but the first has no item in it. Such a page
    // does not count, and Escape on the main page then ends the game at once.
    for (const bool quitPage : {false, true})
    {
        SCOPED_TRACE(quitPage ? "with a quit page" : "without");
        WriteFrontEndConfig(quitPage ? "FrontEnd_QuitGame {\n Item0 {\n  Pos = 1, 2\n }\n}\n"
                                     : "FrontEnd_QuitGame {\n FadeEntry = TRUE\n}\n");
        StartFrontEnd();
        Show(FRONTEND_PAGE_MAIN);
        Game_SetState(GAME_STATE_FRONT_END);
        Sound_ReleaseAllInstances();
        test::FrontEndTest::PressKey(test::kKeyEscape);
        // Called directly for its return value: the process itself means carry on, null means the
        // front end is finished.
        Process* next = FrontEnd_Update(process_, kFrame);
        ClearInput();
        if (quitPage)
        {
            EXPECT_EQ(next, process_);
            EXPECT_EQ(data_->requestedPage, FRONTEND_PAGE_QUIT_GAME);
            EXPECT_EQ(data_->history[0], FRONTEND_PAGE_MAIN);
            EXPECT_EQ(PlayingSlots(), std::vector<int32_t>{});
            // Long enough for a fade out and in, which take 0.3125 s each.
            Run(1.0f);
            ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_QUIT_GAME);
            EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_FRONT_END});
            // On the quit page Escape ends the game.
            test::FrontEndTest::PressKey(test::kKeyEscape);
            // Stored in the same variable, so the checks after the block hold for both cases:
            // ended from the main page or from the quit page.
            next = FrontEnd_Update(process_, kFrame);
            ClearInput();
        }
        EXPECT_EQ(next, nullptr);
        EXPECT_EQ(Game_GetState(), uint32_t{GAME_STATE_END});
        StopFrontEnd();
    }
}
// A second list, for loads and unloads. A load is noted as the page number and an unload as its
// negative, so one list shows both the kind and the order.
std::vector<int32_t>& LoadsSeen()
{
    static std::vector<int32_t> seen;
    return seen;
}

// Notes the page that is current during the call and not a fixed number, which is what lets the
// test see whether the current page is switched for each load.
void NoteLoad(float*)
{
    LoadsSeen().push_back(FrontEnd_GetData()->currentPage);
}

void NoteUnload(float*)
{
    LoadsSeen().push_back(-FrontEnd_GetData()->currentPage);
}

TEST_F(PageChangeTest, TheTitleComesFirstThenTheMainPageAndAfterARaceThePodium)
{
    // Static because the front end is given its address, and the fixture's TearDown runs after the
    // locals of this body are gone.
    static constexpr FrontEndPageCallbacks kLoads{NoteLoad, NoteUnload, nullptr, nullptr, nullptr, nullptr, nullptr};
    LoadsSeen().clear();
    FrontEnd_SetPageCallbacks(12, &kLoads);
    FrontEnd_SetPageCallbacks(30, &kLoads);
    StartFrontEnd();
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_TITLE);
    EXPECT_EQ(data_->requestedPage, FRONTEND_PAGE_TITLE);
    EXPECT_EQ(data_->titleSeen, 1);
    // Each load runs with its own page current; the start page is never entered.
    EXPECT_EQ(LoadsSeen(), (std::vector<int32_t>{12, 30}));
    EXPECT_EQ(Log(), std::vector<std::string>{});
    data_->currentPage = 3;
    StopFrontEnd();
    // Unlike the loads, the unloads run with the current page left as it was. Both therefore
    // report the 3 set above and not 12 and 30.
    EXPECT_EQ(LoadsSeen(), (std::vector<int32_t>{12, 30, -3, -3}));

    StartFrontEnd();
    // The first start set titleSeen, so this one passes over the title.
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_MAIN);
    EXPECT_EQ(data_->requestedPage, FRONTEND_PAGE_MAIN);
    StopFrontEnd();

    // The flag is read during the start and put back right after it, so that it does not reach
    // later tests. The main page is current and the podium only requested, so the podium is
    // reached by an ordinary page change.
    RaceSetup_SetShowPodium(1);
    StartFrontEnd();
    RaceSetup_SetShowPodium(0);
    EXPECT_EQ(data_->currentPage, FRONTEND_PAGE_MAIN);
    EXPECT_EQ(data_->requestedPage, FRONTEND_PAGE_PODIUM);
    EXPECT_EQ(data_->history[0], -1);
    LoadsSeen().clear();
}

TEST_F(PageChangeTest, TheTitleLeadsOnWithSelectOrWithStartWhenHorizontal)
{
    // Return leads on from a vertical title. On a horizontal one it does nothing unless the
    // tutorial page is set up, in which case it goes there and puts the title on the history;
    // Escape leads to the main page instead.
    const struct
    {
        const char* source;
        uint32_t key;
        int32_t requested;
        int32_t history;
    } cases[] = {
        {"FrontEnd_Title {\n FadeEntry = TRUE\n}\n", test::kKeyReturn, FRONTEND_PAGE_MAIN, -1},
        {"FrontEnd_Title {\n Horizontal = TRUE\n}\n", test::kKeyReturn, FRONTEND_PAGE_TITLE, -1},
        {"FrontEnd_Title {\n Horizontal = TRUE\n}\n", test::kKeyEscape, FRONTEND_PAGE_MAIN, -1},
        {"FrontEnd_Title {\n Horizontal = TRUE\n}\nTutorial_Main {\n FadeEntry = TRUE\n}\n", test::kKeyReturn,
         FRONTEND_PAGE_TUTORIAL_MAIN, FRONTEND_PAGE_TITLE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        WriteFrontEndConfig(c.source);
        data_ = FrontEnd_GetData();
        // Cleared before the start, because the start of the case before set it and the front end
        // would otherwise open on the main page.
        data_->titleSeen = 0;
        StartFrontEnd();
        ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_TITLE);
        PressKey(c.key);
        Step();
        EXPECT_EQ(data_->requestedPage, c.requested);
        EXPECT_EQ(data_->history[0], c.history);
        StopFrontEnd();
    }
}

TEST_F(PageChangeTest, TheFocusedItemsHiSoundPlaysHalfASecondAfterItGainsTheFocus)
{
    WriteFrontEndConfig("FrontEnd_Options {\n Item0 {\n  SoundHi = FrontEnd_Sound_Generic\n }\n"
                        " Item1 {\n  SoundHi = FrontEnd_Sound_Back\n }\n}\n");
    StartFrontEnd();
    FrontEnd_GotoPage(5, 0, 0);
    Show(5);
    // Silences whatever opening the page played, so that the first slot found playing is the
    // item's own sound.
    Sound_ReleaseAllInstances();
    const int frames = 40; // 0.625 s
    int playedAt = 0;
    for (int frame = 1; frame <= frames; ++frame)
    {
        Step(kStep);
        if (!playedAt && !PlayingSlots().empty())
            playedAt = frame;
    }
    EXPECT_EQ(playedAt, 32); // 0.5 s
    EXPECT_EQ(PlayingSlots(), std::vector<int32_t>{FRONTEND_SOUND_GENERIC});
    // The timer rests at -1 once the sound has played, which keeps it from playing again while the
    // focus stays.
    EXPECT_EQ(data_->pages[5].items[0].hiSoundTimer, -1.0f);
    // Once each time the focus comes.
    Sound_ReleaseAllInstances();
    PressAction(PAD_ACTION_DOWN);
    // At 1/64 s a step this passes the 32 steps the second item's sound waits for. Moving the
    // focus started that wait afresh and played its own sound as well.
    Run(0.6f, kStep);
    EXPECT_EQ(PlayingSlots(), (std::vector<int32_t>{FRONTEND_SOUND_MOVE_FOCUS, FRONTEND_SOUND_BACK}));
}
} // namespace
