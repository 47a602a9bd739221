// The interface-layer main menu on the started game, over a copy of the
// built game data: the front ends its list names, quitting by keys, the save
// flow writing its block, and what it does without its files.
#include "FrontEnd/FrontEndFixture.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "FrontEnd/MainMenu/MainMenu.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Interface/KiSerialise.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
constexpr uint32_t kKeyBack = 14;

// A test holds the menu process itself and calls its create, init, update, render and shutdown
// steps directly. state_ is the menu's own userValue, not a copy, so it may be used only between
// Start and Stop.
class MainMenuTest : public test::FrontEndTest
{
protected:
    // The menu is shut down first, while what the base fixture set up still stands. This also
    // covers a test that a failed ASSERT ends early.
    void TearDown() override
    {
        Stop();
        test::FrontEndTest::TearDown();
    }
    void Start()
    {
        menu_ = MainMenu_Create(0);
        ASSERT_NE(menu_, nullptr);
        MainMenu_Init(menu_);
        state_ = static_cast<MainMenuState*>(menu_->userValue);
        ASSERT_NE(state_, nullptr);
    }
    // Safe to call again: clearing menu_ turns the Stop in TearDown into a no-op when a test has
    // already stopped the menu itself.
    void Stop()
    {
        if (!menu_)
            return;
        MainMenu_Shutdown(menu_);
        menu_ = nullptr;
        state_ = nullptr;
    }
    // One frame: update, then render between the two camera calls, then the input cleared so that
    // a key pressed before a Tick doesn't carry over to the next. Returns what the update gave:
    // menu_ while the menu goes on, null once it has quit.
    Process* Tick(float dt = kFrame)
    {
        Process* next = MainMenu_Update(menu_, dt);
        Camera_MainUpdate(1);
        MainMenu_Render(menu_);
        Camera_MainUpdate(0);
        ClearInput();
        return next;
    }
    // Rounds up to whole frames and drops what Tick returns, so a quit during a Run goes unnoticed
    // here.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Tick();
    }
    KiFrontEnd* FrontEnd() const { return state_->frontEnd; }
    bool On(const char* page) const
    {
        return KiFrontEnd_GetCurrentPage(FrontEnd()) == KiFrontEnd_FindPageByName(FrontEnd(), page);
    }
    void PressElement(const char* name)
    {
        KiElement* e = KiPage_FindElement(KiFrontEnd_GetCurrentPage(FrontEnd()), Hash_String(name, 1, 1));
        ASSERT_NE(e, nullptr) << name;
        // The event goes straight to the element, so neither keys nor focus take part. The name
        // must be on the page current at this moment.
        KiElement_FireEvent(e, KI_EVENT_PRESS_IN);
        Run(0.5f);
    }

    Process* menu_ = nullptr;
    MainMenuState* state_ = nullptr;
};

TEST_F(MainMenuTest, LoadsTheFrontEndsOfItsListWithAControllerForEachSlot)
{
    Start();
    EXPECT_EQ(state_->loaded, 1);
    ASSERT_NE(FrontEnd(), nullptr);
    for (const char* page : {"Main", "Options", "Play", "SaveMenu", "Serialisation_SelectCard"})
        EXPECT_NE(KiFrontEnd_FindPageByName(FrontEnd(), page), nullptr) << page;
    for (uint32_t slot = 0; slot < kMainMenuControllers; ++slot)
    {
        ASSERT_NE(state_->controllers[slot], nullptr);
        // A controller exists even when its file doesn't; finding an action in it is what shows
        // the file was read.
        EXPECT_NE(KiController_FindActionByName(state_->controllers[slot], "FeAction"), nullptr) << slot;
    }
    // The serialiser points at the menu's own buffer, which is why the save test can fill and
    // check state_->saveData directly.
    EXPECT_EQ(KiInterface_GetSerialiser()->data, state_->saveData);
    EXPECT_EQ(KiInterface_GetSerialiser()->dataSize, kMainMenuSaveSize);
    Tick();
    EXPECT_TRUE(On("Main"));
}

TEST_F(MainMenuTest, TheQuitButtonPressedByKeysEndsTheGame)
{
    Start();
    Run(1.0f);
    ASSERT_TRUE(On("Main"));
    // A state other than GAME_STATE_END, so the last check can pass only if the quit changed it.
    Game_SetState(GAME_STATE_MAIN_MENU);
    PressKey(kKeyBack); // Back puts the focus on Quit
    EXPECT_EQ(Tick(), menu_);
    Tick();
    PressKey(test::kKeyReturn);
    Process* next = Tick();
    if (next)
        next = Tick(); // the press lands on the frame after the focus settled
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(KiInterface_GetQuitRequest(), 1u);
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_END));
}

TEST_F(MainMenuTest, TheSavePagesWriteTheMenusBlockAndReadItBack)
{
    Start();
    // Neighbouring bytes differ (1, 8, 15 and so on, wrapping at 256), so a shifted or cut block
    // would not compare equal.
    for (size_t i = 0; i < kMainMenuSaveSize; ++i)
        state_->saveData[i] = uint8_t(i * 7 + 1);
    KiFrontEnd_SetActivePage(FrontEnd(), KiFrontEnd_FindPageByName(FrontEnd(), "SaveMenu"), 0, 0);
    Run(1.0f);
    ASSERT_TRUE(On("SaveMenu"));
    PressElement("Save");
    Run(2.5f);
    PressElement("DriveA");
    Run(5.0f);
    ASSERT_TRUE(On("Serialisation_SelectFile"));
    PressElement("Slot2");
    Run(2.5f);
    ASSERT_TRUE(On("Serialisation_SaveSuccess"));

    char name[24], path[96];
    // Slot2 gives FILE_02, used for both the folder, after eight hex digits of its hash, and the
    // file inside it.
    std::snprintf(name, sizeof name, "FILE_%.2d", 2);
    std::snprintf(path, sizeof path, "SaveGame/%.8X-%s/%s", Hash_String(name, 0, 1), name, name);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Eight bytes come before the block in the file, so the comparison starts at offset 8.
    ASSERT_EQ(bytes.size(), kMainMenuSaveSize + 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, state_->saveData, kMainMenuSaveSize), 0);

    const std::vector<uint8_t> saved(state_->saveData, state_->saveData + kMainMenuSaveSize);
    // Zeroed so that the final match can come only from the load.
    std::memset(state_->saveData, 0, kMainMenuSaveSize);
    PressElement("Ok");
    PressElement("Load");
    Run(2.5f);
    PressElement("DriveA");
    Run(5.0f);
    PressElement("Slot2");
    Run(2.5f);
    PressElement("Yes");
    Run(2.5f);
    ASSERT_TRUE(On("Serialisation_LoadSuccess"));
    EXPECT_EQ(std::vector<uint8_t>(state_->saveData, state_->saveData + kMainMenuSaveSize), saved);
}

TEST_F(MainMenuTest, WithoutItsListOrControllerFilesItRunsEmpty)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator("DATA/[Cache]"))
        if (entry.is_regular_file())
        {
            // Every compiled controller file and the menu list go.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            // Files are picked by their contents, not by their names.
            if (bytes.find("MenuList") != std::string::npos || bytes.find("KiController") != std::string::npos)
                std::filesystem::remove(entry.path());
        }
    Start();
    EXPECT_EQ(state_->loaded, 0);
    EXPECT_EQ(FrontEnd(), nullptr);
    for (KiController* controller : state_->controllers)
    {
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(KiController_FindActionByName(controller, "FeAction"), nullptr);
    }
    PressKey(test::kKeyReturn);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Tick(), menu_);
}

TEST_F(MainMenuTest, ShutDownTwiceItLeavesNothingBehind)
{
    // Counts from before the menu starts are the baseline, as other controllers and front ends may
    // already exist.
    const int32_t controllers = KiController_GetCount();
    const int32_t frontEnds = Pool_GetCount(KiInterface_GetFrontEndPool());
    for (int run = 0; run < 2; ++run)
    {
        Start();
        Run(0.2f);
        EXPECT_EQ(KiController_GetCount(), controllers + int32_t(kMainMenuControllers));
        Stop();
        EXPECT_EQ(KiController_GetCount(), controllers) << run;
        EXPECT_EQ(Pool_GetCount(KiInterface_GetFrontEndPool()), frontEnds) << run;
        // The serialiser outlasts the menu, so a pointer left here would refer to the save buffer
        // of a menu that is gone.
        EXPECT_EQ(KiInterface_GetSerialiser()->data, nullptr);
        EXPECT_EQ(KiInterface_GetSerialiser()->dataSize, 0u);
    }
}
} // namespace
