/*
 * Checks which input device and key codes each player gets for a given number of controllers and
 * human limit. Every test goes through Start, then reads back what Pads_AssignDefaults dealt out.
 * Controllers go to the first players in order, and the keyboard is shared by the remaining humans
 * unless four controllers are attached.
 */
#include "../GameFixture.h"

#include "Engine/Core/App.h"
#include "Engine/Input/Input.h"
#include "Support/VirtualInput.h"

#include <memory>

namespace
{
// The game data's maximum humans over the given number of attached controllers.
class PadsTest : public test::GameSettingsTest
{
protected:
    void SetUp() override
    {
        test::VirtualInput_Init();
        App_InitGlobals();
        App_InitRecord();
        GameSettingsTest::SetUp();
    }
    void TearDown() override
    {
        // The pads are released before input shuts down, and the reset comes last so that the next
        // test starts from fresh input state.
        GameSettingsTest::TearDown();
        pads.clear();
        Input_Shutdown();
        Input_ResetForTests();
    }

    void Start(int controllers, uint32_t humans)
    {
        // The pads must be attached before Input_Init, as the device count is checked right after
        // it; the human limit must be loaded before the defaults are assigned.
        for (int i = 0; i < controllers; ++i)
            pads.push_back(std::make_unique<test::VirtualPad>(test::VirtualPad::GameController("Pad")));
        Input_Init();
        ASSERT_EQ(Input_GetDeviceCount(INPUT_PAD), static_cast<uint32_t>(controllers));
        LoadGameData("MaxHumans {\n MaxHumans = " + std::to_string(humans) + "\n}");
        Pads_AssignDefaults();
    }

    std::vector<std::unique_ptr<test::VirtualPad>> pads;
};

TEST_F(PadsTest, PlayersWithoutAControllerShareTheKeyboardWithTablesOfTheirOwn)
{
    Start(2, 4);
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    EXPECT_EQ(Pads_GetPlayerDevice(0), Input_GetDevice(INPUT_PAD, 0));
    EXPECT_EQ(Pads_GetPlayerDevice(1), Input_GetDevice(INPUT_PAD, 1));
    EXPECT_EQ(Pads_GetPlayerDevice(2), keyboard);
    EXPECT_EQ(Pads_GetPlayerDevice(3), keyboard);
    // Players 2 and 3 share one device, yet each looks up its own codes. The last row asks for one
    // action past the end and expects 0.
    const struct
    {
        uint32_t player;
        uint32_t action;
        uint32_t code;
    } cases[] = {{0, PAD_ACTION_UP, 2},     {1, PAD_ACTION_SELECT, 18}, {1, PAD_ACTION_BACK, 16},
                 {2, PAD_ACTION_UP, 23},    {2, PAD_ACTION_SELECT, 184}, {3, PAD_ACTION_PAUSE, 1},
                 {3, PAD_ACTION_13, 73},    {0, kPadActionCount, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Pads_GetBinding(c.player, c.action), c.code) << c.player << " " << c.action;
}

TEST_F(PadsTest, AStoredPresetIsKeptWhileTheFirstPresetAnswers)
{
    Start(0, 4);
    EXPECT_EQ(Pads_GetPlayerDevice(0), Input_GetDevice(INPUT_KEYBOARD, 0));
    Pads_ApplyPreset(0, 2);
    // The stored number reads back as 2, but the binding lookup still answers with the first
    // preset's key.
    EXPECT_EQ(Pads_GetPreset(0), 2);
    EXPECT_EQ(Pads_GetBinding(0, PAD_ACTION_SELECT), 28u); // preset 2 would give Backspace
    EXPECT_EQ(Pads_GetBinding(1, PAD_ACTION_SELECT), 57u);
    EXPECT_EQ(Pads_GetPreset(1), 0);
}

TEST_F(PadsTest, PlayersPastTheTablesGetNoKeys)
{
    Start(1, 6);
    EXPECT_EQ(Pads_GetPlayerDevice(0), Input_GetDevice(INPUT_PAD, 0));
    EXPECT_EQ(Pads_GetPlayerDevice(5), Input_GetDevice(INPUT_KEYBOARD, 0));
    EXPECT_EQ(Pads_GetBinding(3, PAD_ACTION_UP), 72u);
    // Players 4 and 5 still have the keyboard as their device, but no table of keys, so their
    // bindings read 0.
    EXPECT_EQ(Pads_GetBinding(4, PAD_ACTION_UP), 0u);
    EXPECT_EQ(Pads_GetBinding(5, PAD_ACTION_UP), 0u);
    EXPECT_EQ(Pads_GetPlayerDevice(6), nullptr);
    // More humans than the player table holds stop at its end.
    LoadGameData("MaxHumans {\n MaxHumans = 40\n}");
    Pads_AssignDefaults();
    EXPECT_EQ(Pads_GetPlayerDevice(kPadPlayers - 1), Input_GetDevice(INPUT_KEYBOARD, 0));
    EXPECT_EQ(Pads_GetPlayerDevice(kPadPlayers), nullptr);
}

TEST_F(PadsTest, FourControllersLeaveTheKeyboardOut)
{
    Start(4, 6);
    EXPECT_EQ(Pads_GetPlayerDevice(3), Input_GetDevice(INPUT_PAD, 3));
    // Six humans are allowed, yet player 4 gets no device here, whereas with one controller the
    // keyboard served players 1 to 5.
    EXPECT_EQ(Pads_GetPlayerDevice(4), nullptr);
    EXPECT_EQ(Pads_GetBinding(4, PAD_ACTION_UP), 0u);
    EXPECT_EQ(Pads_GetBinding(2, PAD_ACTION_RIGHT), 1u);
}

TEST_F(PadsTest, ControllerNamesComeFromTheLocalisedText)
{
    Start(0, 4);
    // Only index 0 has a text, LS_CONTROLLER_1, so index 1 gives an empty string.
    test::WriteFile("DATA/language/Pads.txt", "LS_CONTROLLER_1=First pad\n");
    LocalText_LoadFile("language\\Pads.txt");
    char name[32];
    EXPECT_STREQ(Pads_GetControllerName(0, name, sizeof name), "First pad");
    EXPECT_STREQ(Pads_GetControllerName(1, name, sizeof name), "");
}
} // namespace
