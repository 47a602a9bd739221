// The menu input tests by player slot, with two pads (slots 0 and 1) and the
// keyboard shared by slots 2 and 3; and the pad sequences of the credits page.
#include "FrontEnd/FrontEndFixture.h"

#include "Game/Data/Progress.h"
#include "Game/Pads/Pads.h"
#include "Support/VirtualInput.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Fixture that plugs two virtual pads in before the front end is set up. With the keyboard, that
// gives the first four player slots a device each, so one test can press input for several slots
// and see which one answers.
class MenuInputTest : public test::FrontEndTest
{
protected:
    void SetUp() override
    {
        // The pads are made before the base SetUp runs, so both are already there when devices are
        // handed to the player slots.
        test::VirtualInput_Init();
        for (int i = 0; i < 2; ++i)
            pads_.push_back(std::make_unique<test::VirtualPad>("Generic"));
        test::FrontEndTest::SetUp();
        data_ = FrontEnd_GetData();
        data_->inputLock = -1; // as the front end starts it
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the base fixture is torn down while the virtual pads still
        // exist, and only then are they destroyed.
        test::FrontEndTest::TearDown();
        pads_.clear();
    }

    static InputDevice* Pad(uint32_t index) { return Input_GetDevice(INPUT_PAD, index); }

    // Owns the two pads for the length of one test. Pad() returns the input system's device for
    // them, not these objects.
    std::vector<std::unique_ptr<test::VirtualPad>> pads_;
};

TEST_F(MenuInputTest, SlotsHaveThePadOfTheirNumberOrShareTheKeyboard)
{
    // An assertion that ends the test, because the comparisons below mean nothing unless both pads
    // were found.
    ASSERT_EQ(Input_GetDeviceCount(INPUT_PAD), 2u);
    EXPECT_EQ(Pads_GetPlayerDevice(0), Pad(0));
    EXPECT_EQ(Pads_GetPlayerDevice(1), Pad(1));
    EXPECT_EQ(Pads_GetPlayerDevice(2), Keyboard());
    EXPECT_EQ(Pads_GetPlayerDevice(3), Keyboard());
    // The defaults stop at the fourth slot, so slot 4 has no device at all rather than a further
    // share of the keyboard.
    EXPECT_EQ(Pads_GetPlayerDevice(4), nullptr);
}

TEST_F(MenuInputTest, ATestAnswersForTheFirstSlotThatTakesPartAndPasses)
{
    // Slot 0's code is pressed on pad 1 as well in the cases below, which works because both pads
    // are made alike and have the same Select binding.
    const uint32_t padSelect = Pads_GetBinding(0, PAD_ACTION_SELECT); // Cross
    const uint32_t keySelect2 = Pads_GetBinding(2, PAD_ACTION_SELECT); // right Alt
    using Test = int (*)(uint8_t);
    // Each case arranges input, asks one test function about one slot or all of them, and gives
    // the answer and the slot recorded in lastInputSlot. Slots 2 and 3 share the keyboard but not
    // their keys, so slot 2's Select asked of slot 3 gives 0. A press needs a change since the
    // previous frame: Down at 1.0 in both current and previous is held, not pressed. The held
    // cases put the threshold between 0.75, which fails, and 0.8, which passes.
    const struct
    {
        const char* what;
        std::function<void()> arrange;
        Test test;
        uint8_t slot;
        int answer;
        // A test that answers 0 has to leave the recorded slot alone, which -2 stands for here.
        int32_t lastSlot; // -2: as before
    } cases[] = {
        {"pad 1's Select", [&] { Press(Pad(1), padSelect); }, FrontEnd_IsSelectPressed, kAllSlots, 1, 1},
        {"both pads: the lower slot", [&] { Press(Pad(1), padSelect), Press(Pad(0), padSelect); },
         FrontEnd_IsSelectPressed, kAllSlots, 1, 0},
        {"slot 2's key", [&] { PressKey(keySelect2); }, FrontEnd_IsSelectPressed, kAllSlots, 1, 2},
        {"slot 2's key, asked of slot 3", [&] { PressKey(keySelect2); }, FrontEnd_IsSelectPressed, 3, 0, -2},
        {"locked to slot 2, pad 0 presses", [&] { data_->inputLock = 2, Press(Pad(0), padSelect); },
         FrontEnd_IsSelectPressed, kAllSlots, 0, -2},
        {"locked to slot 2, slot 2 presses", [&] { data_->inputLock = 2, PressKey(keySelect2); },
         FrontEnd_IsSelectPressed, kAllSlots, 1, 2},
        {"masked idle slot, though locked to it",
         [&] { data_->inputLock = 2, data_->slotMasking = 1, data_->controllerIdle[2] = 1, PressKey(keySelect2); },
         FrontEnd_IsSelectPressed, kAllSlots, 0, -2},
        {"idle slot without masking", [&] { data_->controllerIdle[2] = 1, PressKey(keySelect2); },
         FrontEnd_IsSelectPressed, kAllSlots, 1, 2},
        {"input disabled", [&] { data_->inputDisabled = 1, Press(Pad(0), padSelect); }, FrontEnd_IsSelectPressed,
         kAllSlots, 0, -2},
        {"a slot without a device", [&] { Pads_SetPlayerDevice(1, nullptr), Press(Pad(1), padSelect); },
         FrontEnd_IsSelectPressed, kAllSlots, 0, -2},
        {"Escape is Back on a keyboard slot", [&] { PressKey(test::kKeyEscape); }, FrontEnd_IsBackPressed,
         kAllSlots, 1, 2},
        {"but not on a pad slot", [&] { PressKey(test::kKeyEscape); }, FrontEnd_IsBackPressed, 0, 0, -2},
        {"Escape is Start for a pad slot", [&] { PressKey(test::kKeyEscape); }, FrontEnd_IsStartPressed, 0, 1, 0},
        {"pad 1's Start", [&] { Press(Pad(1), PAD_START); }, FrontEnd_IsStartPressed, kAllSlots, 1, 1},
        {"pad 1's Start, asked of slot 0", [&] { Press(Pad(1), PAD_START); }, FrontEnd_IsStartPressed, 0, 0, -2},
        {"pad 0 Back (Triangle)", [&] { Press(Pad(0), Pads_GetBinding(0, PAD_ACTION_BACK)); },
         FrontEnd_IsBackPressed, kAllSlots, 1, 0},
        {"slot 3's keypad 4 is Left", [&] { PressKey(Pads_GetBinding(3, PAD_ACTION_LEFT)); },
         FrontEnd_IsLeftPressed, kAllSlots, 1, 3},
        {"right Shift is action 5 of no slot but 0",
         [&] { PressKey(54); }, FrontEnd_IsAction5Pressed, kAllSlots, 0, -2},
        {"slot 2's M is action 5", [&] { PressKey(Pads_GetBinding(2, PAD_ACTION_EXTRA1)); },
         FrontEnd_IsAction5Pressed, kAllSlots, 1, 2},
        {"slot 2's N is action 6", [&] { PressKey(Pads_GetBinding(2, PAD_ACTION_EXTRA2)); },
         FrontEnd_IsAction6Pressed, kAllSlots, 1, 2},
        {"held down, not pressed", [&] { Pad(0)->current[PAD_DOWN] = Pad(0)->previous[PAD_DOWN] = 1.0f; },
         FrontEnd_IsDownPressed, kAllSlots, 0, -2},
        {"held down at 0.8", [&] { Pad(0)->current[PAD_DOWN] = Pad(0)->previous[PAD_DOWN] = 0.8f; },
         FrontEnd_IsDownHeld, kAllSlots, 1, 0},
        {"held at 0.75 is not enough", [&] { Pad(0)->current[PAD_RIGHT] = 0.75f; }, FrontEnd_IsRightHeld,
         kAllSlots, 0, -2},
        {"held key", [&] { Keyboard()->current[Pads_GetBinding(2, PAD_ACTION_UP)] = 1.0f; }, FrontEnd_IsUpHeld,
         kAllSlots, 1, 2},
        {"held left key", [&] { Keyboard()->current[Pads_GetBinding(3, PAD_ACTION_LEFT)] = 1.0f; },
         FrontEnd_IsLeftHeld, kAllSlots, 1, 3},
    };
    // Each case changes shared state, so all of it is put back before the next one; otherwise a
    // lock or an idle slot would carry over and change later answers.
    for (const auto& c : cases)
    {
        data_->inputLock = -1;
        data_->slotMasking = 0;
        data_->inputDisabled = 0;
        data_->controllerIdle[2] = 0;
        // No slot has the number -5, so finding it afterwards proves that the test function wrote
        // nothing.
        data_->lastInputSlot = -5;
        // Gives slot 1 its pad back after the case that takes it away.
        Pads_AssignDefaults();
        // Clears the last case's presses before arrange() makes new ones. The other order would
        // wipe out the input under test.
        ClearInput();
        c.arrange();
        EXPECT_EQ(c.test(c.slot), c.answer) << c.what;
        EXPECT_EQ(data_->lastInputSlot, c.lastSlot == -2 ? -5 : c.lastSlot) << c.what;
    }
    // The last case leaves a key held, so input is cleared before the questions about disconnected
    // pads, which expect 0 with both pads present.
    ClearInput();
    data_->inputLock = -1;
    data_->controllerIdle[2] = 0;
    EXPECT_EQ(FrontEnd_IsPadDisconnected(kAllSlots), 0);
    EXPECT_EQ(FrontEnd_IsAnyPadDisconnected(0), 0);
}

TEST_F(MenuInputTest, SelectByHumansAsksTheFirstFourSlots)
{
    const uint32_t padSelect = Pads_GetBinding(0, PAD_ACTION_SELECT);
    Press(Pad(1), padSelect);
    EXPECT_EQ(FrontEnd_IsSelectPressedByHumans(), 1);
    EXPECT_EQ(data_->lastInputSlot, 1);
    ClearInput();
    // Pad 1 now serves slots 1 and 5. Once slot 1 loses it below, its press can reach slot 5
    // alone, so an answer of 0 shows that slot 5 is not asked.
    Pads_SetPlayerDevice(5, Pad(1));
    Press(Pad(1), PAD_CROSS);
    Pads_SetPlayerDevice(1, nullptr);
    EXPECT_EQ(FrontEnd_IsSelectPressedByHumans(), 0); // slot 5 is not one of them
}

// Types letter sequences with slot 0's own bindings, using the base fixture's input rather than
// the virtual pads above.
class PadSequenceTest : public test::FrontEndTest
{
protected:
    // One letter's press on slot 0's keys, then the gap before the next.
    void Type(const char* letters, float gap)
    {
        // The press is stepped once so that the front end sees it, and then the gap runs. The gap
        // also follows the last letter, so it adds to any wait the caller makes next.
        for (const char* l = letters; *l; ++l)
        {
            // B has no branch of its own: it and any other letter not listed become
            // PAD_ACTION_EXTRA1.
            const uint32_t action = *l == 'U'   ? PAD_ACTION_UP
                                    : *l == 'D' ? PAD_ACTION_DOWN
                                    : *l == 'L' ? PAD_ACTION_LEFT
                                    : *l == 'R' ? PAD_ACTION_RIGHT
                                    : *l == 'A' ? PAD_ACTION_SELECT
                                                : PAD_ACTION_EXTRA1;
            PressAction(action);
            Step();
            Run(gap, 0.05f);
        }
    }

    // A failed ASSERT leaves only this helper, not the test that called it.
    void ShowCredits()
    {
        FrontEnd_GotoPage(FRONTEND_PAGE_CREDITS, 0, 0);
        Run(0.7f);
        ASSERT_EQ(data_->currentPage, FRONTEND_PAGE_CREDITS);
    }
};

TEST_F(PadSequenceTest, EachSequenceTypedOnTheCreditsPageHasItsEffect)
{
    StartFrontEnd();
    ShowCredits();
    // Every sequence has twelve letters. Two of them have the same effect, filling the stars to
    // the maximum.
    const struct
    {
        const char* letters;
        std::function<bool()> done;
    } sequences[] = {
        {"RBLAUUABLRDD", [] { return Progress_GetStars() == 1000; }},
        {"DDLLAUBURRBA", [] { return Progress_GetStars() == kProgressMaxStars; }},
        {"ALBRDUALBRDU", [] { return Progress_GetStars() == kProgressMaxStars; }},
        {"BRBRDLDLAUUA", [this] { return std::string(data_->starCountOverride) == Cheat_GetDebugText(); }},
        {"LLBBRRAADUUD", [] { return Cheat_IsSkipWaypointEnabled() == 1; }},
    };
    for (const auto& s : sequences)
    {
        // Stars and override text are cleared before each sequence, so a result left by the one
        // before cannot satisfy this check.
        Progress_SetStars(0);
        data_->starCountOverride[0] = '\0';
        Type(s.letters, 0.5f);
        EXPECT_TRUE(s.done()) << s.letters;
        const std::vector<int32_t> sounds = PlayingSlots();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), FRONTEND_SOUND_CHEAT), sounds.end()) << s.letters;
        // Stops the cheat sound of this sequence, so the next one has to start its own to pass.
        Sound_ReleaseAllInstances();
        Run(0.2f);
    }
}

TEST_F(PadSequenceTest, PressesMoreThanASecondApartOrOffTheCreditsPageMakeNoSequence)
{
    StartFrontEnd();
    ShowCredits();
    Type("RBLAUU", 0.5f);
    Run(0.6f); // 1.1 s between these two presses
    // The two halves together spell the 1000-star sequence, so the long pause between them is the
    // only reason for the stars to stay at 0.
    Type("ABLRDD", 0.2f);
    EXPECT_EQ(Progress_GetStars(), 0u);

    // Typed whole, it adds its stars once: the entry starts again after a match.
    Type("RBLAUUABLRDD", 0.1f);
    EXPECT_EQ(Progress_GetStars(), 1000u);
    // One more D straight after the match must not count as a second completion.
    Type("D", 0.1f);
    EXPECT_EQ(Progress_GetStars(), 1000u);

    FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 0);
    Run(1.0f);
    // The 1000 stars from before are the baseline here: had the main page accepted the sequence,
    // the total would have moved.
    Type("RBLAUUABLRDD", 0.1f);
    EXPECT_EQ(Progress_GetStars(), 1000u);
}
} // namespace
