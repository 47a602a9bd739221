/*
 * Loads the controller configurations and the sample front end from the game's own data folder and
 * checks them as a player would meet them. The fixture points the base fixture at that folder, and
 * the tests leave what they create in its members, so TearDown releases it even after a failed
 * assertion. One test reads the loaded actions directly. The other binds a controller first, then
 * walks the pages by alternating Tap, which feeds one key press and release, with Settle, which
 * ticks until a page can take the next key.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Sound/SoundList.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiPage.h"
#include "InterfaceFixture.h"

namespace
{
constexpr uint32_t kReturn = 28, kBack = 14, kDown = 208;

class KiSampleDataTest : public test::InterfaceTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the folder is already chosen when the base
        // prepares its data.
        gameData_ = KILN_GAME_DIR;
        InterfaceTest::SetUp();
    }

    void TearDown() override
    {
        // The front end goes before the controllers. In the controller test it is still null at
        // this point.
        KiFrontEnd_Destroy(&fe_);
        // Taken by reference, so Destroy gets the address of the vector's own pointer and not of a
        // copy.
        for (KiController*& c : controllers_)
            KiController_Destroy(&c);
        InterfaceTest::TearDown();
    }

    // Ticks until the page is current and has its focus back.
    bool Settle(KiPage* page)
    {
        for (int i = 0; i < 60; ++i)
        {
            Frame();
            KiFrontEnd_Tick(fe_, kFrame);
            // Being current is not enough: the page must also have a focus and have flag bits 16
            // and 32 both clear. A key sent earlier could fall into the page change.
            if (KiFrontEnd_GetCurrentPage(fe_) == page && page->focus && !(page->flags & 48))
                return true;
        }
        return false;
    }

    // A key down for one frame, then up for one.
    void Tap(uint32_t key)
    {
        // Press and release each get a tick of their own, so the front end sees the key go down
        // and come up as two separate changes.
        Frame();
        Key(key, true);
        KiFrontEnd_Tick(fe_, kFrame);
        Frame();
        Key(key, false);
        KiFrontEnd_Tick(fe_, kFrame);
    }

    KiFrontEnd* fe_ = nullptr;
    std::vector<KiController*> controllers_;
};

TEST_F(KiSampleDataTest, EachPlayerHasTheMenuActionsARampAndACombo)
{
    // Players count from 1 in the file names but from 0 as device indices, so player 3 loads
    // ControllerPC_3.cfg and binds device 2.
    for (int player = 1; player <= 4; ++player)
    {
        const std::string path = "Configs\\Controller\\ControllerPC_" + std::to_string(player) + ".cfg";
        ASSERT_TRUE(KiController_HasConfig(path.c_str())) << path;
        KiController* c = KiController_Create();
        controllers_.push_back(c);
        KiController_BindDevices(c, uint32_t(player - 1));
        ASSERT_EQ(KiController_Load(c, path.c_str()), 1);
        for (const char* name : {"FeUp", "FeDown", "FeLeft", "FeRight", "FeAction", "FeBack"})
        {
            KiControllerAction* a = KiController_FindActionByName(c, name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_GE(a->code[1], 0) << name;
            EXPECT_GE(a->code[2], 0) << name;
        }
        // Checks both ways: player 1 must have the mouse action and players 2 to 4 must not.
        EXPECT_EQ(KiController_FindActionByName(c, "FeMouseX") != nullptr, player == 1);
        KiControllerAction* scroll = KiController_FindActionByName(c, "FeScrollUp");
        ASSERT_NE(scroll, nullptr);
        EXPECT_FLOAT_EQ(scroll->ramp[2], 0.5f);
        KiControllerAction* reset = KiController_FindActionByName(c, "FeScrollReset");
        ASSERT_NE(reset, nullptr);
        EXPECT_TRUE(reset->flags & KI_ACTION_COMBO);
    }
    // Player 3 selects with the right Alt key and goes back with B.
    EXPECT_EQ(KiController_FindActionByName(controllers_[2], "FeAction")->code[1], 184);
    EXPECT_EQ(KiController_FindActionByName(controllers_[2], "FeBack")->code[1], 48);
}

TEST_F(KiSampleDataTest, TheSampleFrontEndRunsItsThreePages)
{
    KiController* c = KiController_Create();
    controllers_.push_back(c);
    KiController_BindDevices(c, 0);
    ASSERT_EQ(KiController_Load(c, "Configs\\Controller\\ControllerPC_1.cfg"), 1);

    fe_ = KiFrontEnd_Create();
    ASSERT_EQ(KiFrontEnd_Load(fe_, "Configs\\Interface\\Sample.cfg"), 1);
    EXPECT_EQ(Pool_GetCount(fe_->pages), 3);
    EXPECT_NE(fe_->soundGroup, 0u);
    EXPECT_EQ(SoundList_CountVariants(Hash_String("Move", 1, 1), fe_->soundGroup), 1u);
    KiPage* main = KiFrontEnd_FindPageByName(fe_, "Main");
    KiPage* options = KiFrontEnd_FindPageByName(fe_, "Options");
    KiPage* play = KiFrontEnd_FindPageByName(fe_, "Play");
    ASSERT_TRUE(main && options && play);
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_Find(main->variables, "transitionInTime")), 0.3f);
    // The included footer comes before the page's own elements.
    KiElement* footer = KiPage_FindElement(main, Hash_String("Footer", 1, 1));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(KiElement_GetCurrentState(footer)->zDepth, -1);
    EXPECT_EQ(main->defaultElement, KiPage_FindElement(main, Hash_String("Play", 1, 1)));

    // Keys are only sent after the page has settled, since the first tap relies on Play having the
    // focus.
    ASSERT_TRUE(Settle(main));
    EXPECT_STREQ(KiElement_GetText(main->focus), "Play");
    EXPECT_STREQ(KiElement_GetText(footer), "Arrows move - Return selects - Backspace goes back");

    // Return on Play goes to the play page with history; Backspace comes back.
    Tap(kReturn);
    ASSERT_TRUE(Settle(play));
    // A page reached with history points back at its opener. Going back clears the link, as
    // checked below.
    EXPECT_EQ(play->previous, main);
    Tap(kBack);
    ASSERT_TRUE(Settle(main));
    EXPECT_EQ(play->previous, nullptr);

    // Down to Options opens it as a sub page over the main page.
    Tap(kDown);
    EXPECT_EQ(main->focus, KiPage_FindElement(main, Hash_String("Options", 1, 1)));
    Tap(kReturn);
    ASSERT_TRUE(Settle(options));
    EXPECT_TRUE(options->flags & KI_PAGE_SUB);
    EXPECT_EQ(options->parent, main);
    Tap(kBack);
    ASSERT_TRUE(Settle(main));
    // The focus is still on Options and not back on the default Play, so a single Down reaches
    // Music next.
    EXPECT_EQ(main->focus, KiPage_FindElement(main, Hash_String("Options", 1, 1)));

    // The music toggle starts the menu song and stops it again.
    Tap(kDown);
    KiElement* music = KiPage_FindElement(main, Hash_String("Music", 1, 1));
    ASSERT_EQ(main->focus, music);
    Tap(kReturn);
    EXPECT_EQ(music->state, uint32_t(KI_STATE_TOGGLED));
    EXPECT_NE(KiInterface_GetMusicStream(), nullptr);
    Tap(kReturn);
    // Toggling off leads to Highlighted, because the button still has the focus.
    EXPECT_EQ(music->state, uint32_t(KI_STATE_HIGHLIGHTED));
    EXPECT_EQ(KiInterface_GetMusicStream(), nullptr);
}
} // namespace
