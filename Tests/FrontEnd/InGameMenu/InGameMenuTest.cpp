// In-game menus from configuration on the started game, driven by player
// slot 0's pad (so that Start and Back are buttons of their own); the pause
// page's volumes; and a race-like fixture level whose mission screens stop
// it, restart it or end it.
#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Sound/SoundList.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "Game/Data/GameData.h"
#include "Game/Pads/Pads.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Sprite/Sprite.h"
#include "Support/VirtualInput.h"

#include <memory>

namespace
{
// Loads menus from configuration texts, feeds them pad presses one frame at a time and checks the
// cursor, page, history and result that follow. Load writes and reads a text, Open selects a page
// and activates the menu, and Update sets one frame's presses and runs it. The order matters,
// since an activated menu ignores its input until the opening buttons are up, and Open spends an
// update on that. The volume tests hold buttons on the sample pause page instead, and FixtureRace
// passes the menu's results on to a small race.
constexpr const char* kMenu = "Configs\\Test\\Menu.cfg";
// A raw index into the device's button states, so it goes to Update as a button and not as an
// action, which would be looked up in the bindings.
constexpr uint32_t kPadStart = 24;

// Two pages: the first with a title, three selectable items (the middle
// one the default), a link to the second, a result and a dead link; the
// second, which closes on Start, a back item and an item on action 5 only.
const char* const kMenuSource = R"(
SOUNDS {
    SoundList {
        moveFocus = SoundFX\FrontEnd\ui_move.wav
        back = SoundFX\FrontEnd\ui_back.wav
        select = SoundFX\FrontEnd\ui_select.wav
    }
}
MenuData {
    Main {
        Title {
            TextPosition = 320,100
        }
        First {
            MenuItem = TRUE
            MenuLink = Second
            TextPosition = 320,150
        }
        Middle {
            MenuItem = TRUE
            MenuItemInitSelected = TRUE
            MenuSelection = chosen
        }
        Gap {
            ImageColour = 10,20,30
        }
        Dead {
            MenuItem = TRUE
            MenuLink = Nowhere
        }
        Last {
            MenuItem = TRUE
            MenuItemSecondaryToSelect = FALSE
            MenuSelection = never
        }
    }
    Second {
        closeDownMenuOnPauseAction = TRUE
        Back {
            MenuItem = TRUE
            MenuItemBackup = TRUE
        }
        Extra {
            MenuItem = TRUE
            MenuItemSecondaryToSelect = TRUE
            MenuSelection = extra
        }
        Third {
            MenuItem = TRUE
            MenuItemTertiaryToSelect = TRUE
            MenuLink = Main
            MenuLinkAddToHistory = FALSE
        }
    }
}
)";

// Owns one menu, which TearDown frees, and one virtual pad that acts for player slot 0. Derived
// tests may fill menu_ themselves, but whatever it holds at the end is freed here.
class InGameMenuTest : public test::FrontEndTest
{
protected:
    void SetUp() override
    {
        // The pad exists before the base set-up starts the game, and TearDown removes it only
        // after the game has gone.
        test::VirtualInput_Init();
        pad_ = std::make_unique<test::VirtualPad>("Generic");
        test::FrontEndTest::SetUp();
        // No front-end process is created here, only its data is used. process_ stays null, so the
        // base fixture's Step, Run and Draw cannot be called from these tests.
        data_ = FrontEnd_GetData();
        data_->inputLock = -1;
        // Callbacks have to be registered before a menu is loaded, because loading resolves their
        // names and already runs a page's initialise callback.
        NamedCallbacks_Init();
        InGameMenu_RegisterCallbacks();
    }
    void TearDown() override
    {
        // The menu goes first, while the callbacks and the game it was loaded under are still
        // there.
        InGameMenu_Free(&menu_);
        NamedCallbacks_Shutdown();
        test::FrontEndTest::TearDown();
        pad_.reset();
    }

    // Meant for one call in a test: menu_ is overwritten without freeing an earlier menu.
    void Load(const char* source = kMenuSource)
    {
        test::WriteConfigFile(kMenu, source);
        menu_ = InGameMenu_Load(kMenu);
        ASSERT_NE(menu_, nullptr);
    }
    // Opens the menu on a page, as a game opens its pause menu, and lets the opening press go.
    void Open(const char* page)
    {
        // Selecting the page also places the cursor, on the item marked as initially selected if
        // there is one. The empty update at the end releases the input latch, so the very next
        // Update is acted on.
        ASSERT_EQ(InGameMenu_SelectByName(menu_, page, 1), 1);
        InGameMenu_SetActive(menu_, 1, 1);
        Update();
    }
    static InputDevice* Pad() { return Pads_GetPlayerDevice(0); }
    // One update with this frame's presses of slot 0's menu actions (or pad buttons).
    uint32_t Update(std::initializer_list<uint32_t> actions = {}, std::initializer_list<uint32_t> buttons = {})
    {
        // Wiping both states first makes every listed press a new one, so the same action in two
        // updates running counts as two presses. The return value is the chosen item's name hash,
        // or 0 for no result.
        ClearInput();
        for (uint32_t a : actions)
            Press(Pad(), Pads_GetBinding(0, a));
        for (uint32_t b : buttons)
            Press(Pad(), b);
        return InGameMenu_Update(menu_);
    }
    // An index over all items of the page, including those that cannot be selected. On Main the
    // cursor can therefore stand only at 1, 2, 4 and 5.
    uint32_t Cursor() const { return menu_->pages[menu_->currentPage].cursor; }
    uint32_t Playing() const
    {
        uint32_t n = 0;
        for (const Sound* s = Sound_GetModule().playing; s; s = s->next)
            ++n;
        return n;
    }

    std::unique_ptr<test::VirtualPad> pad_;
    InGameMenu* menu_ = nullptr;
};

// MenuItem alone gives an item the select trigger, and a link also keeps history unless told
// otherwise. Text and image are made only for items with keys that call for them, so most rows
// here have neither.
TEST_F(InGameMenuTest, LoadsPagesItemsAndTheirKeys)
{
    Load();
    ASSERT_EQ(menu_->pageCount, 2u);
    EXPECT_EQ(menu_->active, 0u);
    EXPECT_EQ(menu_->currentPage, 0u);
    EXPECT_EQ(menu_->player, kInGameMenuAllPlayers);
    const InGameMenuPage& main = menu_->pages[0];
    ASSERT_EQ(main.itemCount, 6u);
    EXPECT_EQ(main.flags & IGM_PAGE_CLOSE_ON_PAUSE, 0u);
    EXPECT_NE(menu_->pages[1].flags & IGM_PAGE_CLOSE_ON_PAUSE, 0u);
    const struct
    {
        uint32_t item;
        uint32_t flags;
        const char* target;
        bool text, image;
    } items[] = {
        {0, 0, nullptr, true, false},
        {1, IGM_ITEM_SELECTABLE | IGM_ITEM_ON_SELECT | IGM_ITEM_LINK | IGM_ITEM_ADD_TO_HISTORY, "Second", true, false},
        {2, IGM_ITEM_SELECTABLE | IGM_ITEM_ON_SELECT | IGM_ITEM_INIT_SELECTED | IGM_ITEM_RESULT, "chosen", false,
         false},
        {3, 0, nullptr, false, true}, // a colour without a picture: a blank sprite
        {4, IGM_ITEM_SELECTABLE | IGM_ITEM_ON_SELECT | IGM_ITEM_LINK | IGM_ITEM_ADD_TO_HISTORY, "Nowhere", false,
         false},
        {5, IGM_ITEM_SELECTABLE | IGM_ITEM_RESULT, "never", false, false}, // no trigger at all
    };
    for (const auto& c : items)
    {
        const InGameMenuItem& item = main.items[c.item];
        EXPECT_EQ(item.flags, c.flags) << c.item;
        // Targets are stored as hashes and compared through their names; a row without a target
        // has nothing to compare.
        if (c.target)
        {
            EXPECT_TRUE(InGameMenu_IsName(c.target, item.target)) << c.item;
        }
        EXPECT_EQ(item.text != nullptr, c.text) << c.item;
        EXPECT_EQ(item.image != nullptr, c.image) << c.item;
    }
    const InGameMenuImage* gap = main.items[3].image;
    EXPECT_EQ(gap->tint[0], 10);
    EXPECT_EQ(gap->tint[2], 30);
    // Three numbers give a colour of full alpha, and a size of -1 marks one that the configuration
    // does not give.
    EXPECT_EQ(gap->tint[3], 255);
    EXPECT_EQ(gap->size[0], -1.0f);
    // Turning the secondary trigger on replaces the select trigger, which is why the mask covers
    // all three. The next check does the same for action 6 and includes the history flag that the
    // item switches off.
    EXPECT_EQ(menu_->pages[1].items[1].flags & (IGM_ITEM_ON_SELECT | IGM_ITEM_ON_ACTION5 | IGM_ITEM_ON_ACTION6),
              IGM_ITEM_ON_ACTION5);
    EXPECT_EQ(menu_->pages[1].items[2].flags & (IGM_ITEM_ON_ACTION6 | IGM_ITEM_ADD_TO_HISTORY), IGM_ITEM_ON_ACTION6);
    EXPECT_NE(SoundList_Find(InGameMenu_HashName("moveFocus"), menu_->soundGroup, 0), nullptr);
}

TEST_F(InGameMenuTest, TheOpeningPressChoosesNothingUntilAllAreReleased)
{
    Load();
    ASSERT_EQ(InGameMenu_SelectByName(menu_, "Main", 1), 1);
    EXPECT_EQ(Cursor(), 2u);
    InGameMenu_SetActive(menu_, 1, 1);
    EXPECT_NE(menu_->flags & IGM_MENU_INPUT_LATCH, 0u);
    EXPECT_EQ(Update({PAD_ACTION_SELECT}), 0u); // the press that opened it
    EXPECT_EQ(Update({PAD_ACTION_DOWN}, {kPadStart}), 0u);
    EXPECT_EQ(Cursor(), 2u);
    EXPECT_EQ(Update({PAD_ACTION_DOWN}), 0u); // all up: the latch is gone, but this frame still waits
    EXPECT_EQ(menu_->flags & IGM_MENU_INPUT_LATCH, 0u);
    Update({PAD_ACTION_DOWN});
    // The cursor went from 2 to 4, past the unselectable item 3. Had the press of the update
    // before counted as well, it would now be at 5.
    EXPECT_EQ(Cursor(), 4u);
}

// Starting from the default item 2, Up reaches 1 and stops there because the title above cannot be
// selected. Down passes over item 3 and ends at 5.
TEST_F(InGameMenuTest, TheCursorStopsAtTheEndsWithoutASound)
{
    Load();
    Open("Main");
    const struct
    {
        uint32_t action;
        uint32_t cursor;
        bool sound;
    } steps[] = {{PAD_ACTION_UP, 1, true}, {PAD_ACTION_UP, 1, false}, {PAD_ACTION_DOWN, 2, true},
                 {PAD_ACTION_DOWN, 4, true}, {PAD_ACTION_DOWN, 5, true}, {PAD_ACTION_DOWN, 5, false}};
    for (const auto& s : steps)
    {
        // A sound is recognised by the number of playing sounds growing across a single update.
        const uint32_t before = Playing();
        Update({s.action});
        EXPECT_EQ(Cursor(), s.cursor);
        EXPECT_EQ(Playing() > before, s.sound) << s.cursor;
    }
}

TEST_F(InGameMenuTest, AResultClosesTheMenuAndComesOnce)
{
    Load();
    Open("Main");
    // The update that returns the result also closes the menu and gives it back to all players, so
    // a caller has this one chance to act on it.
    const uint32_t result = Update({PAD_ACTION_SELECT});
    EXPECT_TRUE(InGameMenu_IsName("chosen", result));
    // A result of 0 means nothing was chosen and matches no name.
    EXPECT_FALSE(InGameMenu_IsName("CHOSEN ", 0));
    EXPECT_EQ(InGameMenu_IsActive(menu_), 0);
    EXPECT_EQ(menu_->player, kInGameMenuAllPlayers);
    EXPECT_EQ(Update({PAD_ACTION_SELECT}), 0u);
    EXPECT_EQ(Update(), 0u);
}

TEST_F(InGameMenuTest, ASecondaryTriggerSetOffNeverTriggers)
{
    Load();
    Open("Main");
    // From item 2 the presses lead to 4 and 5; the third meets the end of the page and changes
    // nothing.
    for (int i = 0; i < 3; ++i)
        Update({PAD_ACTION_DOWN});
    ASSERT_EQ(Cursor(), 5u);
    for (uint32_t action : {PAD_ACTION_SELECT, PAD_ACTION_EXTRA1, PAD_ACTION_EXTRA2})
    {
        EXPECT_EQ(Update({action}), 0u);
        Update();
    }
    EXPECT_EQ(InGameMenu_IsActive(menu_), 1);
}

TEST_F(InGameMenuTest, BackReturnsToThePageWithItsCursorAndALinkToNowhereStays)
{
    Load();
    Open("Main");
    Update({PAD_ACTION_DOWN});
    ASSERT_EQ(Cursor(), 4u);
    // A link whose page does not exist must leave the page and the history alone, or Back would
    // later return to a page that was never left.
    Update({PAD_ACTION_SELECT}); // the dead link
    EXPECT_EQ(menu_->currentPage, 0u);
    EXPECT_EQ(menu_->historyCount, 0u);
    Update({PAD_ACTION_UP});
    Update({PAD_ACTION_UP});
    ASSERT_EQ(Cursor(), 1u);
    Update({PAD_ACTION_SELECT});
    EXPECT_EQ(menu_->currentPage, 1u);
    ASSERT_EQ(menu_->historyCount, 1u);
    // Start on a page that closes on it does nothing while there is history.
    Update({}, {kPadStart});
    EXPECT_EQ(InGameMenu_IsActive(menu_), 1);
    Update({PAD_ACTION_BACK});
    EXPECT_EQ(menu_->currentPage, 0u);
    // Going back restores the cursor to the link at 1; a newly selected Main would put it on its
    // default, 2.
    EXPECT_EQ(Cursor(), 1u);
    EXPECT_EQ(menu_->historyCount, 0u);
    Update({PAD_ACTION_BACK}); // an empty history: nothing
    EXPECT_EQ(InGameMenu_IsActive(menu_), 1);
}

// Start closes the menu only on a page that asks for it and only while the history is empty. The
// back item follows the same history: with an entry it goes back, without one it closes. A closed
// menu can be opened again without being reloaded.
TEST_F(InGameMenuTest, StartClosesAPageOfNoHistoryAndABackItemWithoutOne)
{
    Load();
    Open("Second");
    EXPECT_EQ(menu_->historyCount, 0u);
    Update({}, {kPadStart});
    EXPECT_EQ(InGameMenu_IsActive(menu_), 0);
    EXPECT_EQ(menu_->historyCount, 0u);

    Open("Second");
    Update({PAD_ACTION_SELECT}); // the back item, no history: closed
    EXPECT_EQ(InGameMenu_IsActive(menu_), 0);

    Open("Main");
    Update({PAD_ACTION_UP});
    Update({PAD_ACTION_SELECT});
    ASSERT_EQ(menu_->currentPage, 1u);
    Update({PAD_ACTION_SELECT}); // the back item with history: back
    EXPECT_EQ(menu_->currentPage, 0u);
    EXPECT_EQ(InGameMenu_IsActive(menu_), 1);
}

TEST_F(InGameMenuTest, ActionFiveAndSixTriggerTheirItems)
{
    Load();
    Open("Second");
    Update({PAD_ACTION_DOWN});
    // Select does nothing on this item, since its trigger was moved to action 5. The menu stays
    // open for the next press.
    EXPECT_EQ(Update({PAD_ACTION_SELECT}), 0u);
    EXPECT_TRUE(InGameMenu_IsName("extra", Update({PAD_ACTION_EXTRA1})));
    // The result has just closed the menu, so it has to be opened again for the third item.
    Open("Second");
    Update({PAD_ACTION_DOWN});
    Update({PAD_ACTION_DOWN});
    Update({PAD_ACTION_EXTRA2}); // a link that keeps no history
    EXPECT_EQ(menu_->currentPage, 0u);
    EXPECT_EQ(menu_->historyCount, 0u);
    // A link arrives as a fresh selection, with the cursor on Main's default item.
    EXPECT_EQ(Cursor(), 2u);
}

TEST_F(InGameMenuTest, WhatCannotBeLoadedIsNoMenuAndEveryCallTakesNone)
{
    EXPECT_EQ(InGameMenu_Load("Configs\\Test\\Missing.cfg"), nullptr);
    EXPECT_EQ(InGameMenu_Load(nullptr), nullptr);
    InGameMenu_SetActive(nullptr, 1, 1);
    EXPECT_EQ(InGameMenu_IsActive(nullptr), 0);
    EXPECT_EQ(InGameMenu_Update(nullptr), 0u);
    EXPECT_EQ(InGameMenu_SelectByName(nullptr, "Main", 1), 0);
    InGameMenu_Render(nullptr);
    InGameMenu_Free(nullptr);
    // A readable file without menu data gives a menu of no pages, not null. Selecting fails, and
    // activating or updating it must not reach for a current page. Cursor() cannot be used here,
    // because it indexes the pages.
    Load("Other { a = b }\n");
    EXPECT_EQ(menu_->pageCount, 0u);
    EXPECT_EQ(InGameMenu_SelectIndex(menu_, 0, 1), 0);
    InGameMenu_SetActive(menu_, 1, 1);
    EXPECT_EQ(Update({PAD_ACTION_SELECT}), 0u);
}

// A bad value costs only its own key or part, and the rest of the page still loads. A position of
// three numbers makes no text and a missing picture makes no image, yet the item keeps its flags
// and values.
TEST_F(InGameMenuTest, MistypedKeysLoadWhatTheyCan)
{
    Load(R"(
MenuData {
    stray = value
    Page {
        updateCallback = NoSuchCallback
        initialiseCallback = InGameMenu_Callbacks_PauseMenuMainInit
        closeDownMenuOnPauseAction = perhaps
        loose = 3
        Item {
            MenuItem = TRUE
            MenuLinkAddToHistory = FALSE
            TextPosition = 1,2,3
            ImageFile = Textures\Missing.png
            ImageSize = wide
            FPVal1 = 2.5
            linkToMenuItemSel0 = Other
            linkToMenuItemSel2 = Skipped
        }
        Other {
            TextPosition = 10,20
            TextScale = big
            TextScaleToSelTime = -4
            TextColour = 1,2
            ImageAlpha = 0.5
        }
    }
}
)");
    ASSERT_EQ(menu_->pageCount, 1u);
    const InGameMenuPage& page = menu_->pages[0];
    // An unknown callback name leaves its slot empty.
    EXPECT_EQ(page.callbacks[IGM_CALLBACK_UPDATE], nullptr);
    EXPECT_NE(page.userData, nullptr); // made without a shutdown to free it: the menu does
    EXPECT_EQ(page.flags, 0u);
    ASSERT_EQ(page.itemCount, 2u);
    const InGameMenuItem& item = page.items[0];
    EXPECT_EQ(item.flags, IGM_ITEM_SELECTABLE | IGM_ITEM_ON_SELECT);
    EXPECT_EQ(item.text, nullptr);
    EXPECT_EQ(item.image, nullptr);
    ASSERT_NE(item.values, nullptr);
    // FPVal1 fills the second value, and the one before it stays 0.
    EXPECT_EQ(item.values[0], 0.0f);
    EXPECT_EQ(item.values[1], 2.5f);
    // Companions are numbered from 0 without gaps: with number 1 absent, number 2 is not read.
    ASSERT_EQ(item.companionCount, 1u);
    const InGameMenuItem& other = page.items[1];
    ASSERT_NE(other.text, nullptr);
    EXPECT_EQ(other.text->scale, 0.0f); // "big" reads as 0
    // A negative time gives a rate of 0, so the text does not change size.
    EXPECT_EQ(other.text->rateToSelected, 0.0f);
    EXPECT_EQ(other.text->colour[0], 255); // two numbers are no colour
    ASSERT_NE(other.image, nullptr);
    // An alpha alone is enough to make an image. Half of 255 is 127.5, cut to 127, and the colour
    // that was not given stays 0.
    EXPECT_EQ(other.image->tint[3], 127);
    EXPECT_EQ(other.image->tint[0], 0);
    Open("Page");
    InGameMenu_Render(menu_);
}

// Images grow towards their highlighted size while the cursor is on their
// item or one of its companions, and back at their own rates.
TEST_F(InGameMenuTest, HighlightsGrowWithTheCursorAndItsCompanions)
{
    Load(R"(
MenuData {
    Page {
        A {
            MenuItem = TRUE
            ImageColour = 255,0,0
            ImagePosition = 10,10
            ImageSize = 100,20
            ImageSelSize = 200,40
            ImageSizeTimeToChangeToSel = 1,1
            ImageSizeTimeToChangeFromSel = 0.5,0.5
            TextPosition = 10,50
            TextScale = 0.5
            TextSelScale = 1.5
            TextScaleToSelTime = 2
            TextColour = 10,10,10
            TextSelColour = 200,200,200
        }
        Bar {
            linkToMenuItemSel0 = A
            ImageColour = 0,255,0
            ImageSize = 50,10
            ImageSelSize = 150,10
            ImageSizeTimeToChangeToSel = 0.001,0
        }
        B {
            MenuItem = TRUE
        }
    }
}
)");
    Open("Page");
    const InGameMenuItem* items = menu_->pages[0].items;
    // The text is written straight into the item's fixed buffer, whose size limits the copy.
    std::snprintf(items[0].text->buffer, kInGameMenuTextSize, "%s", "A");
    // Rendering takes its time step from the game and not from an argument, so a quarter of a
    // second passes in each render below.
    Game_SetFrameTime(0.25f);
    Camera_MainUpdate(1);
    InGameMenu_Render(menu_);
    Camera_MainUpdate(0);
    // The width has 100 to grow in 1 second, so a quarter of a second adds 25. The scale has 1 to
    // grow in 2 seconds and gains 0.125.
    EXPECT_FLOAT_EQ(items[0].image->currentSize[0], 125.0f); // 100 a second
    EXPECT_FLOAT_EQ(items[0].image->currentSize[1], 25.0f);
    EXPECT_FLOAT_EQ(items[0].text->currentScale, 0.625f); // half a unit a second
    // A time of 0.001 is raised to 0.01, a rate of 10000 a second. That would add 2500 in this
    // frame, so the growth stops at the highlighted 150.
    EXPECT_FLOAT_EQ(items[1].image->currentSize[0], 150.0f); // at least a hundredth of a second
    // The bar between the two is not selectable, so one press leads to item 2 and takes the
    // highlight from A and its companion.
    Update({PAD_ACTION_DOWN});
    ASSERT_EQ(Cursor(), 2u);
    Camera_MainUpdate(1);
    InGameMenu_Render(menu_);
    Camera_MainUpdate(0);
    // The way back would take off 50 and reach 75, but it stops at the normal size.
    EXPECT_FLOAT_EQ(items[0].image->currentSize[0], 100.0f); // 200 a second back
    EXPECT_FLOAT_EQ(items[1].image->currentSize[0], 50.0f);
    // The frame time belongs to the game and not to the menu, so it is put back for whatever runs
    // next.
    Game_SetFrameTime(0.0f);
}

// The pause page of the sample data: a sixteenth a step, every 0.1 s while held.
class VolumePageTest : public InGameMenuTest
{
protected:
    // The page's initialise callback makes its user data during loading, so that is checked here
    // too. A fatal failure in SetUp skips the test body, which lets the tests use page_ unchecked;
    // it points into menu_ and is valid as long as that is.
    void SetUp() override
    {
        InGameMenuTest::SetUp();
        menu_ = InGameMenu_Load("configs\\ingamemenu.cfg");
        ASSERT_NE(menu_, nullptr);
        Open("pauseMenuMain");
        page_ = InGameMenu_GetCurrentPage(menu_);
        ASSERT_NE(page_, nullptr);
        ASSERT_NE(page_->userData, nullptr);
    }
    void TearDown() override
    {
        Game_SetFrameTime(0.0f);
        InGameMenuTest::TearDown();
    }
    // Runs the menu for a number of frames with the action down, then for one frame with
    // everything up. That last update uses the same time step, so a call with 0 frames just lets
    // dt pass.
    void Hold(uint32_t action, int frames, float dt = 0.05f)
    {
        Game_SetFrameTime(dt);
        for (int i = 0; i < frames; ++i)
        {
            ClearInput();
            Pad()->current[Pads_GetBinding(0, action)] = 1.0f;
            // Down in the previous frame as well, so the page sees a held button and never a new
            // press.
            Pad()->previous[Pads_GetBinding(0, action)] = 1.0f;
            InGameMenu_Update(menu_);
        }
        Update();
    }
    // Sets the cursor directly, without the moves and sounds of getting there.
    void CursorTo(const char* item) { page_->cursor = InGameMenu_FindItemIndex(page_, item); }

    InGameMenuPage* page_ = nullptr;
};

// A volume off the grid snaps to it first: 0.7 is 11.2 sixteenths, taken as 11, so left gives
// 10/16 and right 12/16. At 0.05 seconds a frame the steps fall on frames 1, 3, 5 and so on. Ten
// frames therefore make five steps, from 0.5 to 0.1875. Twelve frames from 0.25 would make six
// steps, but the volume stops at 0 after four.
TEST_F(VolumePageTest, AStepIsASixteenthAndHoldingRepeatsEveryTenthOfASecond)
{
    CursorTo("sfxVolumeSelection");
    const struct
    {
        float from;
        uint32_t action;
        int frames;
        float to;
    } cases[] = {
        {0.6875f, PAD_ACTION_RIGHT, 1, 0.75f}, {0.6875f, PAD_ACTION_LEFT, 1, 0.625f},
        {0.7f, PAD_ACTION_LEFT, 1, 0.625f},    {0.7f, PAD_ACTION_RIGHT, 1, 0.75f},
        {0.0f, PAD_ACTION_LEFT, 3, 0.0f},      {1.0f, PAD_ACTION_RIGHT, 3, 1.0f},
        {0.5f, PAD_ACTION_LEFT, 2, 0.4375f},   {0.5f, PAD_ACTION_LEFT, 3, 0.375f},
        {0.5f, PAD_ACTION_LEFT, 10, 0.1875f},  {0.25f, PAD_ACTION_LEFT, 12, 0.0f},
    };
    for (const auto& c : cases)
    {
        data_->soundVolume = c.from;
        Hold(c.action, c.frames);
        EXPECT_FLOAT_EQ(data_->soundVolume, c.to) << c.from << " held " << c.frames << " frames";
        Hold(PAD_ACTION_UP, 0, 0.5f); // the repeat timer runs out
    }
}

TEST_F(VolumePageTest, TheSelectedRowChoosesTheVolumeAndTheKnobsFollow)
{
    data_->soundVolume = 0.5f;
    data_->musicVolume = 0.5f;
    CursorTo("musicVolumeSelection");
    Hold(PAD_ACTION_RIGHT, 1);
    EXPECT_FLOAT_EQ(data_->soundVolume, 0.5f);
    EXPECT_FLOAT_EQ(data_->musicVolume, 0.5625f);
    // Without this pause an unchanged volume on the next row could be the repeat timer still
    // waiting, rather than the row having no volume.
    Hold(PAD_ACTION_UP, 0, 0.5f);
    CursorTo("Continue");
    Hold(PAD_ACTION_LEFT, 1);
    EXPECT_FLOAT_EQ(data_->musicVolume, 0.5625f);
    EXPECT_FLOAT_EQ(data_->soundVolume, 0.5f);

    // The knobs lie along their bars by the volumes.
    const InGameMenuImage* sfx = InGameMenu_FindItem(page_, "sfxVolumeAdjuster")->image;
    const InGameMenuImage* music = InGameMenu_FindItem(page_, "musicVolumeAdjuster")->image;
    const InGameMenuImage* bar = InGameMenu_FindItem(page_, "sfxVolumeBar")->image;
    data_->soundVolume = 0.0f;
    data_->musicVolume = 1.0f;
    // The knobs are placed by the page's update, so their positions are read only after one.
    Update();
    const float start = sfx->x;
    EXPECT_NEAR(start, bar->x, 1.0f);
    // The full travel is 156 units, and both knobs start from the same x. A quarter of the volume
    // is then 39 units.
    EXPECT_FLOAT_EQ(music->x, start + 156.0f);
    data_->soundVolume = 0.25f;
    Update();
    EXPECT_FLOAT_EQ(sfx->x, start + 39.0f);
}

// A level of a race-like fixture process: its mission screens load with the
// level and, while open, the race stands still; "replayLevel" restarts it and
// "quitToFrontend" ends it, as the race acts on them.
struct FixtureRace
{
    // Nothing here frees the screens at the end; only loading another level does. Whoever uses the
    // race has to take them over.
    InGameMenu* screens = nullptr;
    float clock = 0.0f;
    int restarts = 0;
    bool quit = false;

    void Load(const char* level)
    {
        ConfigEntry* config = Config_Load(level);
        ASSERT_NE(config, nullptr);
        Config_SetSection(config, "TrackConfig");
        InGameMenu_Free(&screens);
        // The configuration is released only after the path read from it has been used.
        screens = InGameMenu_Load(Config_GetValue(config, "MissionScreens"));
        Config_Release(config);
    }
    void Frame(float dt)
    {
        // The clock is settled before the menu runs, so the frame that closes the screens adds no
        // time and a restart leaves the clock at exactly 0.
        if (!InGameMenu_IsActive(screens))
            clock += dt;
        const uint32_t result = InGameMenu_Update(screens);
        if (InGameMenu_IsName("replayLevel", result))
        {
            clock = 0.0f;
            ++restarts;
        }
        else if (InGameMenu_IsName("quitToFrontend", result))
            quit = true;
    }
};

TEST_F(InGameMenuTest, MissionScreensStopTheRaceRestartItOrEndIt)
{
    test::WriteConfigFile("Configs\\Test\\Mission.cfg", R"(
MenuData {
    missionFailed {
        Retry {
            MenuItem = TRUE
            MenuSelection = replayLevel
        }
        Leave {
            MenuItem = TRUE
            MenuSelection = quitToFrontend
        }
    }
}
)");
    test::WriteConfigFile("Configs\\Test\\Level.cfg", "TrackConfig {\n MissionScreens = Configs\\Test\\Mission.cfg\n}\n");
    FixtureRace race;
    race.Load("Configs\\Test\\Level.cfg");
    ASSERT_NE(race.screens, nullptr);
    // From here two pointers share one menu. Loading another level into the race would free it and
    // leave menu_ dangling.
    menu_ = race.screens; // freed by the fixture
    // The screens are loaded but not yet open, so ten frames of 0.1 seconds pass on the clock. The
    // ten after opening add nothing.
    for (int i = 0; i < 10; ++i)
        race.Frame(0.1f);
    EXPECT_NEAR(race.clock, 1.0f, 1e-5f);
    Open("missionFailed");
    for (int i = 0; i < 10; ++i)
        race.Frame(0.1f);
    EXPECT_NEAR(race.clock, 1.0f, 1e-5f);
    ClearInput();
    // The press is set by hand because Update would run the menu itself and take the one-time
    // result before the race could see it.
    Press(Pad(), Pads_GetBinding(0, PAD_ACTION_SELECT));
    race.Frame(0.1f);
    EXPECT_EQ(race.restarts, 1);
    EXPECT_EQ(race.clock, 0.0f);
    // The press is still down on the pad, but the menu is closed, so this frame only moves the
    // clock.
    race.Frame(0.1f);
    EXPECT_NEAR(race.clock, 0.1f, 1e-5f);

    Open("missionFailed");
    // Update will do for this press, since moving the cursor gives no result that the race would
    // miss.
    Update({PAD_ACTION_DOWN});
    ClearInput();
    Press(Pad(), Pads_GetBinding(0, PAD_ACTION_SELECT));
    race.Frame(0.1f);
    EXPECT_TRUE(race.quit);
    EXPECT_EQ(race.restarts, 1);
}
} // namespace
